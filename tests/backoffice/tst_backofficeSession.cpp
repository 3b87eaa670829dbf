// Session operations of the local back office, exercised over real HTTP on a loopback port.
#include "backoffice/backOfficeServer.h"
#include "backoffice/backOfficeTestClient.h"
#include "models/account.h"
#include "support/testMain.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

// Shared by testOptions() and each till of these tests. TokenFault::OtherSecret signs with a
// different one to be refused.
const QByteArray kSecret = "k3d8ipi5ydk3gfcbvlg6pgfeu8ylf2";
const QString kCashier = QStringLiteral("cashier@test.shop");
const QString kNoCash = QStringLiteral("nocash@test.shop");
// Holds Cyrillic letters, so signing in also proves that text beyond ASCII survives the token and
// the password check. It has to contain letters for the row that changes its case.
const QString kPassword = QStringLiteral("пароль-1234");

// The default database lives in memory and vanishes with its server. Tests that reopen the data or
// read it from outside pass a file path.
BackOfficeOptions testOptions(const QString &databasePath = QStringLiteral(":memory:")) {
    BackOfficeOptions options;
    options.databasePath = databasePath;
    options.secret = kSecret;
    options.demo = {kCashier, kNoCash, kPassword};
    return options;
}

// The value must be a JSON string; a number or null is not converted.
QString text(const boost::json::value &value) {
    return QString::fromUtf8(value.as_string().c_str());
}

// Every leaf of the record must be a text or null: the till rejects a record holding a number.
bool onlyTexts(const boost::json::value &value) {
    // Goes down through objects and arrays to the leaves. {"a":["1",null]} passes and {"a":1} does
    // not; an empty object or array passes, as it holds no wrong leaf.
    if (const auto *object = value.if_object())
        return std::all_of(object->begin(), object->end(),
                           [](const auto &member) { return onlyTexts(member.value()); });
    if (const auto *array = value.if_array())
        return std::all_of(array->begin(), array->end(), onlyTexts);
    return value.is_string() || value.is_null();
}

// Each value is one way to spoil a request. A new one needs a case in faultyUrl() and a row with
// the expected message in refusedTokens_data().
enum class TokenFault {
    OtherSecret,
    Expired,
    IssuedInFuture,
    LongLived,
    TwoParts,
    NotBase64,
    AlgNone,
    MissingClaim,
    ExtraClaim,
    NumberKey,
    UnknownKey,
    NoKey,
    NoToken,
    WrongClient,
};

} // namespace

// Drives key, sign-in, user and sign-out requests through a TestTill against a server that init()
// starts for every data row. A till first obtains a key, and the server then ties the signed-in
// account to that key, so most tests follow this order. Refusals within the API come as HTTP 200
// with status "error" and a message, while requests outside it get a plain HTTP error. Tests about
// stored data start their own servers on a temporary file.
class TestBackOfficeSession : public QObject {
    Q_OBJECT

    std::unique_ptr<BackOfficeServer> m_server;
    std::unique_ptr<TestTill> m_till;

    QUrl faultyUrl(TokenFault fault) const;

private slots:
    // No key is obtained here, unlike the server's start, so each test that calls an operation has
    // to do it first.
    void init() {
        m_server = std::make_unique<BackOfficeServer>(testOptions());
        QVERIFY(m_server->listen(0) != 0);
        m_till = std::make_unique<TestTill>(m_server->baseUrl(), kSecret);
    }
    // The till goes first, since it holds the address and connections of the server.
    void cleanup() {
        m_till.reset();
        m_server.reset();
    }

    // Follows one session from key to sign-out, and reads the user record twice: as raw JSON for
    // its form, then through the till's own reader for its meaning.
    void signInLoadUserAndSignOut() {
        QVERIFY(m_till->obtainKey());
        QVERIFY(m_till->key()->size() >= 32);

        const HttpResult login = m_till->login(kCashier, kPassword);
        QCOMPARE(login.status, 200);
        QVERIFY(login.contentType.contains("charset=utf-8"));
        // Compared as bytes, so the order of the members and the number 1, not a text "1", are
        // part of what is checked.
        QCOMPARE(login.body, QByteArray(R"({"status":"ok","data":1})"));

        const HttpResult user = m_till->user();
        QVERIFY2(user.isOk(), user.body.constData());
        const boost::json::value json = user.json();
        const auto &data = json.at("data");
        QVERIFY2(onlyTexts(data), user.body.constData());
        QCOMPARE(text(data.at("email")), kCashier);
        QCOMPARE(text(data.at("cashiername")), QStringLiteral("Олена Коваль"));
        const auto &terminal = data.at("current_terminal");
        QVERIFY(!text(terminal.at("terminal_no")).isEmpty());
        QVERIFY(!text(terminal.at("label")).isEmpty());
        QVERIFY(!text(terminal.at("address").at("label")).isEmpty());

        // The till's own reader takes the record as it is.
        QString error;
        // An empty result means that the reader refused the record; error then says why and is
        // shown by the check below.
        const auto read = tovira::User::fromJson(data.as_object(), &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->paytypes.first().label, QStringLiteral("Готівка"));
        QCOMPARE(read->paytypes.first().module, QString());
        QStringList modules;
        for (const auto &type : read->paytypes)
            modules << type.module;
        // The order counts as well as the content. The first and last payment types have no
        // module, so an empty module alone does not identify cash.
        QCOMPARE(modules,
                 QStringList({"", "pos_terminal_privat", "nfc_privat_acquiring", "nfc_mono_acquiring", ""}));
        QCOMPARE(read->units.size(), 2);
        QCOMPARE(read->units[0].units_name, QStringLiteral("шт"));
        QCOMPARE(read->units[1].units_name, QStringLiteral("кг"));
        QCOMPARE(read->tax_groups.size(), 2);
        // The first tax group carries no excise and the second does, so both kinds are there for
        // the till to work with.
        QCOMPARE(read->tax_groups[0].excise_prc.toDouble(), 0.0);
        QVERIFY(read->tax_groups[1].excise_prc.toDouble() > 0);

        const HttpResult logout = m_till->logout();
        QVERIFY2(logout.isOk(), logout.body.constData());
        // The till still sends the same valid key. The refusal therefore comes from the ended
        // session and not from the token.
        const HttpResult afterLogout = m_till->user();
        QVERIFY(!afterLogout.isOk());
        QVERIFY(!afterLogout.message().isEmpty());
    }

    // Signs two tills in to one server with different accounts, then reads both users back. A
    // session kept per server instead of per key would show the same e-mail twice.
    void eachKeyHasItsOwnSession() {
        QVERIFY(m_till->obtainKey());
        TestTill other(m_server->baseUrl(), kSecret);
        QVERIFY(other.obtainKey());
        QVERIFY(m_till->key() != other.key());
        QVERIFY(m_till->login(kCashier, kPassword).isOk());
        // The other till has a valid key of its own, but the first till's sign-in must not count
        // for it.
        QVERIFY(!other.user().isOk());
        QVERIFY(other.login(kNoCash, kPassword).isOk());
        QCOMPARE(text(m_till->user().json().at("data").at("email")), kCashier);
        QCOMPARE(text(other.user().json().at("data").at("email")), kNoCash);
    }

    // An account without a cash register signs in normally and its record stays readable. The
    // terminal number and cashier name are merely empty, while the name and the five payment types
    // are present.
    void accountWithoutCashRegister() {
        QVERIFY(m_till->obtainKey());
        QCOMPARE(m_till->login(kNoCash, kPassword).json().at("data"), boost::json::value(1));
        const HttpResult user = m_till->user();
        QVERIFY(user.isOk());
        const auto read = tovira::User::fromJson(user.json().at("data").as_object());
        QVERIFY(read);
        QCOMPARE(read->currentTerminal.terminalNo, QString());
        QCOMPARE(read->cashiername, QString());
        QCOMPARE(read->name, QStringLiteral("Іван"));
        QCOMPARE(read->paytypes.size(), 5);
    }

    // Each row spoils one thing only. The upper-case row would pass if passwords were compared
    // without regard to case.
    void wrongCredentials_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << kCashier << QStringLiteral("1234");
        QTest::newRow("password of other case") << kCashier << kPassword.toUpper();
        QTest::newRow("empty password") << kCashier << QString();
        QTest::newRow("unknown e-mail") << QStringLiteral("nobody@test.shop") << kPassword;
    }
    // All rows expect the same message, so the answer does not tell whether the e-mail exists. The
    // HTTP status stays 200; the refusal is in the body.
    void wrongCredentials() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QVERIFY(m_till->obtainKey());
        const HttpResult login = m_till->login(email, password);
        QCOMPARE(login.status, 200);
        QCOMPARE(text(login.json().at("status")), QStringLiteral("error"));
        QCOMPARE(login.message(), QStringLiteral("Невірний e-mail або пароль"));
        QVERIFY(!m_till->user().isOk());
    }

    // q is kept as JSON text, so R"("")" is an empty JSON string and not a missing value. Which
    // form is wrong depends on the operation: sign-out refuses an object, loading the user refuses
    // a text.
    void badParameters_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("q");
        QTest::newRow("login without password")
            << "users/account_login" << QByteArray(R"({"email":"a@b.c"})");
        QTest::newRow("login with number password")
            << "users/account_login" << QByteArray(R"({"email":"a@b.c","password":1234})");
        QTest::newRow("login with text q") << "users/account_login" << QByteArray(R"("")");
        QTest::newRow("logout with object q") << "users/account_logout" << QByteArray("{}");
        QTest::newRow("user with text q") << "users/get_user_by_token" << QByteArray(R"("")");
        QTest::newRow("key with null q") << "users/incert_users" << QByteArray("null");
    }
    void badParameters() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, q);
        QVERIFY(m_till->obtainKey());
        // No one is signed in here, only a key is obtained. The message must name the operation,
        // which ties the refusal to its parameters.
        const HttpResult answer = m_till->call(operation, boost::json::parse(q.toStdString()));
        QVERIFY(!answer.isOk());
        QVERIFY2(answer.message().contains(operation), qPrintable(answer.message()));
    }

    // The messages are compared in full, so each fault must be caught by its own check and not by
    // an earlier or more general one.
    void refusedTokens_data() {
        QTest::addColumn<TokenFault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("other secret")
            << TokenFault::OtherSecret << "bad token signature (signed with another secret?)";
        QTest::newRow("expired") << TokenFault::Expired << "token expired";
        QTest::newRow("issued in the future")
            << TokenFault::IssuedInFuture << "token issued in the future (check the clock)";
        QTest::newRow("long-lived") << TokenFault::LongLived << "token lifetime too long or negative";
        QTest::newRow("two parts") << TokenFault::TwoParts
                                   << "malformed token: expected three Base64url parts separated by dots";
        QTest::newRow("not base64url")
            << TokenFault::NotBase64 << "malformed token: expected three Base64url parts separated by dots";
        QTest::newRow("alg none") << TokenFault::AlgNone
                                  << R"(unsupported token header: expected {"alg":"HS256","typ":"JWT"})";
        QTest::newRow("missing iat") << TokenFault::MissingClaim
                                     << R"(malformed token: claim "iat" is missing)";
        QTest::newRow("extra claim") << TokenFault::ExtraClaim
                                     << "malformed token: unexpected claims beside auth_key, exp, iat and q";
        QTest::newRow("number key") << TokenFault::NumberKey
                                    << R"(malformed token: "auth_key" must be a text or null)";
        QTest::newRow("unknown key") << TokenFault::UnknownKey << "unknown authorisation key";
        QTest::newRow("no key") << TokenFault::NoKey << "this operation needs an authorisation key";
        QTest::newRow("no token") << TokenFault::NoToken << R"(missing token: query "j" is empty)";
        QTest::newRow("wrong client")
            << TokenFault::WrongClient << R"(unknown client: query "k" must be "app")";
    }
    // Signs in first, so that the same request with a sound token would succeed. The spoiled part
    // is then the only reason for a refusal.
    void refusedTokens() {
        QFETCH(TokenFault, fault);
        QFETCH(QString, message);
        QVERIFY(m_till->obtainKey());
        QVERIFY(m_till->login(kCashier, kPassword).isOk());
        const HttpResult answer = httpGet(m_till->network(), faultyUrl(fault));
        QCOMPARE(answer.status, 200);
        QCOMPARE(text(answer.json().at("status")), QStringLiteral("error"));
        QCOMPARE(answer.message(), message);
    }

    void unknownOperation() {
        QVERIFY(m_till->obtainKey());
        const HttpResult answer = m_till->call(QStringLiteral("users/account_delete"), boost::json::object());
        QCOMPARE(answer.body, QByteArray(R"({"status":"error","message":"unknown operation"})"));
    }

    // These requests never reach an operation, so they are answered by HTTP status: 405 for a
    // wrong verb on a known path, 404 for a path outside the API.
    void requestsOutsideTheApi_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("post") << QByteArray("POST") << "/1.0/users/incert_users" << 405;
        QTest::newRow("other version") << QByteArray("GET") << "/2.0/users/incert_users" << 404;
        QTest::newRow("root") << QByteArray("GET") << "/" << 404;
    }
    void requestsOutsideTheApi() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(int, status);
        QNetworkRequest request(m_server->baseUrl().resolved(QUrl(path)));
        // sendCustomRequest() takes the verb as data, which lets one test send both GET and POST.
        // The caller owns the reply, hence the unique_ptr.
        std::unique_ptr<QNetworkReply> reply(
            m_till->network().sendCustomRequest(request, verb, QByteArray("{}")));
        // The reply finishes only once the event loop runs, which happens in wait(), so a spy set
        // up here cannot miss the signal.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    }

    void passwordsAndKeysAreNotStoredInTheClear() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.sqlite"));
        // Replaces the server from init() by one on a file that a second connection can read.
        // m_till still points to the old address, which is why the test makes its own till.
        m_server = std::make_unique<BackOfficeServer>(testOptions(path));
        QVERIFY(m_server->listen(0) != 0);
        TestTill till(m_server->baseUrl(), kSecret);
        QVERIFY(till.obtainKey());
        QVERIFY(till.login(kCashier, kPassword).isOk());

        // A named connection keeps this reader apart from the default connection and from those of
        // the server in the same process.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QStringList stored;
        QSqlQuery passwords(QStringLiteral("SELECT password FROM accounts"), db);
        while (passwords.next())
            stored << passwords.value(0).toString();
        QCOMPARE(stored.size(), 2);
        for (const QString &password : stored) {
            QVERIFY(!password.contains(kPassword));
            // The prefix names the method of derivation, so a stored form without it would be
            // something other than a derived password.
            QVERIFY(password.startsWith(QLatin1String("pbkdf2-sha256$")));
        }
        // Both accounts share the password; a salt per account keeps the stored forms apart.
        QVERIFY(stored[0] != stored[1]);

        QSqlQuery keys(QStringLiteral("SELECT key_digest, account_id FROM auth_keys"), db);
        QVERIFY(keys.next());
        // The column must hold something other than the key the till sends. The account beside it
        // is set because the till has signed in.
        QVERIFY(keys.value(0).toString() != *till.key());
        QVERIFY(!keys.value(1).isNull());
        keys.finish();
        db.close();
        // removeDatabase() expects that nothing still uses the connection, so the query is
        // finished and the handle emptied before it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    // Opens one database file with two servers in turn and carries only the key from the first to
    // the second.
    void databaseFileKeepsSessionsAcrossRestarts() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.sqlite"));
        std::optional<QString> key;
        {
            // The block ends the first server and its till before the second opens the file, as a
            // real restart would.
            BackOfficeServer first(testOptions(path));
            QVERIFY(first.listen(0) != 0);
            TestTill till(first.baseUrl(), kSecret);
            QVERIFY(till.obtainKey());
            QVERIFY(till.login(kCashier, kPassword).isOk());
            key = till.key();
        }
        BackOfficeServer second(testOptions(path));
        QVERIFY(second.listen(0) != 0);
        TestTill till(second.baseUrl(), kSecret);
        // The second till neither obtains a key nor signs in. That user() succeeds can only come
        // from what the file kept.
        till.setKey(key);
        const HttpResult user = till.user();
        QVERIFY2(user.isOk(), user.body.constData());
        // Not seeded twice: still exactly one cash payment type.
        QCOMPARE(user.json().at("data").at("org").at("paytypes").as_array().size(), std::size_t(5));
    }

    // The constructor itself must throw, before any port is opened, so a server that lacks a
    // secret never comes into being.
    void refusesToStartWithoutSecret() {
        BackOfficeOptions options = testOptions();
        options.secret.clear();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BackOfficeServer{options});
    }
};

// Builds a request that is right in all but one respect. Edited claims are signed after the edit,
// so their signature matches and the server gets as far as the check that is meant.
QUrl TestBackOfficeSession::faultyUrl(TokenFault fault) const {
    const QUrl base = m_server->baseUrl();
    const QString operation = QStringLiteral("users/get_user_by_token");
    const auto key = m_till->key();
    // shift moves the claims in time: valid(-1000) looks as if signed 1000 seconds ago,
    // valid(1000) as if signed 1000 seconds ahead.
    const auto valid = [&](qint64 shift = 0) { return claimsNow(key, boost::json::object(), shift); };
    const auto signedClaims = [&](const boost::json::object &claims) { return tokenFor(claims, kSecret); };
    switch (fault) {
    case TokenFault::OtherSecret:
        return operationUrl(base, operation, tokenFor(valid(), "anzkxbo3iirwzh8fb4ccdsvw4dswxk"));
    case TokenFault::Expired:
        // Works only while a token's normal lifetime is well below 1000 seconds; with a longer one
        // the shifted token would still be valid.
        return operationUrl(base, operation, signedClaims(valid(-1000)));
    case TokenFault::IssuedInFuture:
        return operationUrl(base, operation, signedClaims(valid(1000)));
    case TokenFault::LongLived: {
        auto claims = valid();
        // Stretches the lifetime to a whole day, 86400 seconds from "iat". The token is neither
        // expired nor from the future, so only the limit on the lifetime can refuse it.
        claims["exp"] = claims["iat"].as_int64() + 86400;
        return operationUrl(base, operation, signedClaims(claims));
    }
    case TokenFault::TwoParts: {
        const QByteArray token = signedClaims(valid());
        // Cuts at the last dot, so "header.claims.signature" becomes "header.claims".
        return operationUrl(base, operation, token.left(token.lastIndexOf('.')));
    }
    case TokenFault::NotBase64:
        // The token still has three parts, but "+", "/" and "=" do not belong to unpadded
        // Base64url, so decoding the last part must fail.
        return operationUrl(base, operation, signedClaims(valid()) + "+/=");
    case TokenFault::AlgNone:
        // The signature is made with the right secret over this very header, which leaves the
        // header as the only fault.
        return operationUrl(base, operation,
                            signToken(R"({"alg":"none","typ":"JWT"})", jsonBytes(valid()), kSecret));
    case TokenFault::MissingClaim: {
        auto claims = valid();
        claims.erase("iat");
        return operationUrl(base, operation, signedClaims(claims));
    }
    case TokenFault::ExtraClaim: {
        auto claims = valid();
        claims["sub"] = "admin";
        return operationUrl(base, operation, signedClaims(claims));
    }
    case TokenFault::NumberKey: {
        auto claims = valid();
        // A number in place of the text; null would be an allowed form, as the NoKey case uses it.
        claims["auth_key"] = 5;
        return operationUrl(base, operation, signedClaims(claims));
    }
    case TokenFault::UnknownKey:
        // Well formed and properly signed, but this key was never given out by the server, so only
        // the lookup can refuse it.
        return operationUrl(base, operation,
                            signedClaims(claimsNow(QStringLiteral("made-up-key"), boost::json::object())));
    case TokenFault::NoKey:
        // A token without a key is valid in itself, since a till has none before it obtains one.
        // It is refused here because loading the user needs a session.
        return operationUrl(base, operation, signedClaims(claimsNow(std::nullopt, boost::json::object())));
    case TokenFault::NoToken:
        return operationUrl(base, operation, QByteArray());
    case TokenFault::WrongClient:
        // The token is sound; only the client name in the query differs from "app".
        return operationUrl(base, operation, signedClaims(valid()), QStringLiteral("web"));
    }
    // Every fault returns within the switch, so this is reached only by a value outside the
    // enumeration.
    return {};
}

TOVIRA_TEST_GUILESS_MAIN(TestBackOfficeSession)
#include "tst_backofficeSession.moc"
