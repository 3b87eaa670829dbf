/*
 * Runs the client's login, getUser and logout against a scripted server and checks both what they
 * return and what they sent. Each test builds its own ApiFixture and queues the answers before the
 * call, because the call is waited for to its end. Afterwards it reads the recorded paths and
 * token claims, the stored preferences or the console. The helpers at the top build the JSON
 * answers that the tests share.
 */
#include "api/apiFixture.h"
#include "platform/preferences.h"
#include "support/consoleCapture.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira;
using namespace tovira::test;

// QtTest keeps column values in QVariant, so the types used in addColumn and QFETCH have to be
// known to the meta-type system.
Q_DECLARE_METATYPE(tovira::test::ScriptedResponse)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A u8 literal is made of char8_t, which does not convert to const char *; the cast keeps its
// UTF-8 bytes as they are.
QByteArray utf8(const char8_t *text) {
    return QByteArray(reinterpret_cast<const char *>(text));
}

// The argument is spliced in as raw JSON, so it must be a complete value with its own quotes:
// null, "" in quotes, or an object. That lets a row change the terminal and leave the rest of the
// user readable.
QByteArray userObject(const QByteArray &currentTerminal) {
    return utf8(u8R"({"id":"5","email":"kasa@shop.ua","org_id":"3","name":"Олена","sname":"Коваль",)"
                u8R"("cashiername":"","tin":"1234567890","current_terminal":)") +
           currentTerminal +
           utf8(
               u8R"(,"org":{"paytypes":[{"id":"cash","label":"Готівка","fiscal":"0","code":"0","module":""}]},)"
               u8R"("units":{"7":{"units_code":"1","units_name":"шт"}},"tax_groups":{}})");
}

// The id (9) and the terminal number (17) differ, so a test that expects "17" notices when the
// wrong one is read.
const QByteArray terminal17 =
    utf8(u8R"({"id":"9","terminal_no":"17","label":"Каса 1","num_fiscal":"","fiscal_mode":"0",)"
         u8R"("address":{"label":"вул. Сонячна, 1","phone":""}})");

ScriptedResponse userAnswer(const QByteArray &currentTerminal = terminal17) {
    return ScriptedResponse::json(R"({"status":"ok","data":)" + userObject(currentTerminal) + "}");
}

ScriptedResponse reply(const QByteArray &body, int status = 200) {
    return ScriptedResponse::json(body, status);
}

// The number 1 as data is what login takes for an accepted sign-in; the rows below show that the
// text "1" and the number 0 are not.
const ScriptedResponse signedIn = reply(R"({"status":"ok","data":1})");
// The trailing space is part of the prefix; the reason follows it directly.
const QString connectPrefix = QStringLiteral("Не вдалось підключитись. ");
const QString email = QStringLiteral("kasa@shop.ua");

} // namespace

// QtTest runs a slot once for each row that the slot of the same name ending in _data adds, and
// the columns are fetched by the names given there.
class TestSessionApi : public QObject {
    Q_OBJECT
private slots:
    // Each row queues one answer per expected request, so the answers and the paths have equal
    // length. The path list also shows where login stops: a refused sign-in ends after
    // account_login, with no request for the user.
    void login_data() {
        QTest::addColumn<std::optional<QString>>("storedKey");
        QTest::addColumn<QList<ScriptedResponse>>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("paths");

        using Key = std::optional<QString>;
        // An engaged optional means a key is already stored, so login goes straight to
        // account_login.
        const Key key(QStringLiteral("K-1"));
        const QString incert = QStringLiteral("/1.0/users/incert_users");
        const QString account = QStringLiteral("/1.0/users/account_login");
        const QString user = QStringLiteral("/1.0/users/get_user_by_token");
        const QStringList signInPaths{account, user};
        const QString noUser = QStringLiteral("Помилка отримання даних користувача.");
        const QString noRegister = QStringLiteral("Нема доступу до жодної каси");
        const QString wrongLogin = QStringLiteral("Не вірний логін чи пароль");
        const QString noKey = QStringLiteral("Не вдалось підключитись ключ авторизації");

        QTest::newRow("success") << key << QList{signedIn, userAnswer()} << "1" << signInPaths;
        QTest::newRow("data 1.0 is the number 1")
            << key << QList{reply(R"({"status":"ok","data":1.0})"), userAnswer()} << "1" << signInPaths;
        // Key() is an empty optional, so a key is requested first and takes the first of the three
        // answers.
        QTest::newRow("key fetched first")
            << Key() << QList{reply(R"({"status":"ok","data":"K-2"})"), signedIn, userAnswer()} << "1"
            << QStringList{incert, account, user};
        // The optional is engaged although its text is empty. Only an absent key triggers the
        // request for a new one.
        QTest::newRow("empty stored key is used")
            << Key(QString()) << QList{signedIn, userAnswer()} << "1" << signInPaths;
        QTest::newRow("no key issued") << Key() << QList{reply("{}", 500)} << noKey << QStringList{incert};
        QTest::newRow("key issued as null")
            << Key() << QList{reply(R"({"status":"ok","data":null})")} << noKey << QStringList{incert};
        // The body alone would be a success; the HTTP status 500 decides, and the result is the
        // wrong-login text.
        QTest::newRow("sign-in answered 500")
            << key << QList{reply(R"({"status":"ok","data":1})", 500)} << wrongLogin << QStringList{account};
        // The server's own message "bad" is not shown here, unlike in the rows where the status is
        // "ok" but the data is not 1.
        QTest::newRow("sign-in refused") << key << QList{reply(R"({"status":"error","message":"bad"})")}
                                         << wrongLogin << QStringList{account};
        QTest::newRow("sign-in not JSON")
            << key << QList{reply("<html/>")} << wrongLogin << QStringList{account};
        // The type counts, not just the look of the value: a text "1" is a refusal, and the result
        // is "err" joined to the server's message.
        QTest::newRow("data is the text 1")
            << key << QList{reply(utf8(u8R"({"status":"ok","data":"1","message":"Невірний пароль"})"))}
            << QStringLiteral("errНевірний пароль") << QStringList{account};
        QTest::newRow("data 0") << key << QList{reply(R"({"status":"ok","data":0,"message":"blocked"})")}
                                << "errblocked" << QStringList{account};
        QTest::newRow("user cannot be loaded")
            << key << QList{signedIn, reply("{}", 500)} << noUser << signInPaths;
        // The id is a number where a text is expected, so the user cannot be read even though the
        // status is "ok".
        QTest::newRow("user unreadable")
            << key << QList{signedIn, reply(R"({"status":"ok","data":{"id":5}})")} << noUser << signInPaths;
        QTest::newRow("user data missing")
            << key << QList{signedIn, reply(R"({"status":"ok"})")} << noUser << signInPaths;
        // Sign-in and the user both load here; it is the terminal that gives nothing to work with.
        // This row and the next two cover null, an empty text and an object with an empty number.
        QTest::newRow("terminal missing")
            << key << QList{signedIn, userAnswer("null")} << noRegister << signInPaths;
        QTest::newRow("terminal empty text")
            << key << QList{signedIn, userAnswer(R"("")")} << noRegister << signInPaths;
        QTest::newRow("terminal number empty")
            << key << QList{signedIn, userAnswer(R"({"terminal_no":""})")} << noRegister << signInPaths;
    }
    void login() {
        QFETCH(std::optional<QString>, storedKey);
        QFETCH(QList<ScriptedResponse>, answers);
        QFETCH(QString, result);
        QFETCH(QStringList, paths);

        ApiFixture f;
        MemoryPreferences prefs;
        // Assigned even when empty: an empty optional is what makes login ask for a key.
        f.client.authKey = storedKey;
        for (const ScriptedResponse &answer : answers)
            f.server.enqueue(answer);
        QCOMPARE(QCoro::waitFor(f.client.login(prefs, email, QStringLiteral("s3cret"))), result);

        QCOMPARE(f.sentPaths(), paths);
        // The username is stored only after a full success. On any other result, even one after an
        // accepted sign-in, the preference must stay unset.
        QCOMPARE(prefs.getString(QStringLiteral("username")),
                 result == QLatin1String("1") ? std::optional(email) : std::nullopt);
        // The paths were just found equal to the recorded ones, so this index also picks the
        // request: 0 with a stored key, 1 when a key was fetched first, -1 when login stopped
        // before signing in.
        const qsizetype loginAt = paths.indexOf(QStringLiteral("/1.0/users/account_login"));
        if (loginAt >= 0)
            QVERIFY(f.sentClaims(loginAt).endsWith(R"("q":{"email":"kasa@shop.ua","password":"s3cret"}})"));
    }

    // These answers leave no server text to show: the connection drops, or data is not 1 and the
    // message is absent or not a text. The result is then the connection prefix with a reason.
    void loginFailuresSayWhy_data() {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::newRow("host unreachable") << ScriptedResponse::hangUp();
        QTest::newRow("refusal without message") << reply(R"({"status":"ok","data":0})");
        QTest::newRow("message not a text") << reply(R"({"status":"ok","data":2,"message":7})");
    }
    void loginFailuresSayWhy() {
        QFETCH(ScriptedResponse, answer);
        ApiFixture f;
        MemoryPreferences prefs;
        f.client.authKey = QStringLiteral("K");
        f.server.enqueue(answer);
        // Created before the call so that what login logs is captured.
        ConsoleCapture console;
        const QString result = QCoro::waitFor(f.client.login(prefs, email, QStringLiteral("s3cret")));

        // The size check demands some text after the prefix, whose wording is left open.
        QVERIFY2(result.startsWith(connectPrefix) && result.size() > connectPrefix.size(),
                 qPrintable(result));
        QVERIFY(console.anyContains(QStringLiteral("login() error")));
        // The password must not reach the log, even when the failure is reported there.
        QVERIFY(!console.anyContains(QStringLiteral("s3cret")));
        QVERIFY(!prefs.getString(QStringLiteral("username")));
    }

    // No key is set, so the first answer issues "K-9" and the second refuses the sign-in. The key
    // must survive that refusal both in the client and in the preferences.
    void keyStaysWhenSignInFails() {
        ApiFixture f;
        MemoryPreferences prefs;
        f.server.enqueueJson(R"({"status":"ok","data":"K-9"})");
        f.server.enqueueJson(R"({"status":"error","message":"no"})");
        QCoro::waitFor(f.client.login(prefs, email, QStringLiteral("x")));
        QCOMPARE(f.client.authKey, std::optional(QStringLiteral("K-9")));
        QCOMPARE(prefs.getString(QStringLiteral("authKey")), std::optional(QStringLiteral("K-9")));
        // Request 0 fetched the key; request 1 is the sign-in, which must already carry it.
        QVERIFY(f.sentClaims(1).startsWith(R"({"auth_key":"K-9",)"));
    }

    // Both server answers are good and the key is preset, so the failing preference write is what
    // keeps the result from being "1".
    void failedUsernameWriteIsNotSuccess() {
        ApiFixture f;
        MemoryPreferences prefs;
        prefs.failWrites = true;
        f.client.authKey = QStringLiteral("K");
        f.server.enqueue(signedIn);
        f.server.enqueue(userAnswer());
        const QString result = QCoro::waitFor(f.client.login(prefs, email, QStringLiteral("x")));
        QVERIFY(result != QLatin1String("1"));
        QVERIFY(!result.isEmpty());
    }

    void getUserReadsTheSignedInUser() {
        ApiFixture f;
        f.client.authKey = QStringLiteral("K");
        f.server.enqueue(userAnswer());
        const Outcome<User> user = QCoro::waitFor(f.client.getUser());
        // Must come first: the lines below dereference the outcome, which holds a user only on
        // success.
        QVERIFY(user);
        QCOMPARE(user->id, QStringLiteral("5"));
        QCOMPARE(user->currentTerminal.terminalNo, QStringLiteral("17"));
        QCOMPARE(user->currentTerminal.address.label, QStringLiteral("вул. Сонячна, 1"));
        QCOMPARE(user->paytypes.size(), 1);
        QCOMPARE(user->units.size(), 1);
        QCOMPARE(f.sentPaths(), QStringList{QStringLiteral("/1.0/users/get_user_by_token")});
        // With no parameters the "q" claim is an empty object, whereas logout sends an empty text.
        QVERIFY(f.sentClaims(0).endsWith(R"(,"q":{}})"));
    }

    // The reason is "api: " plus the server's message for a refusal, "no response" for the 502
    // answer, and empty for unreadable data or a dropped connection. A refusal without a message
    // gives "api: null".
    void getUserGivesNothingOnFailure_data() {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no data") << reply(R"({"status":"ok"})") << "";
        QTest::newRow("data null") << reply(R"({"status":"ok","data":null})") << "";
        QTest::newRow("data an array") << reply(R"({"status":"ok","data":[]})") << "";
        QTest::newRow("no org") << reply(R"({"status":"ok","data":{"id":"1"}})") << "";
        QTest::newRow("id a number") << reply(R"({"status":"ok","data":{"id":5,"org":{}}})") << "";
        QTest::newRow("refused") << reply(R"({"status":"error","message":"сесія минула"})")
                                 << "api: сесія минула";
        QTest::newRow("refused without a message") << reply(R"({"status":"error"})") << "api: null";
        QTest::newRow("server error") << reply("{}", 502) << "no response";
        QTest::newRow("unreachable") << ScriptedResponse::hangUp() << "";
    }
    void getUserGivesNothingOnFailure() {
        QFETCH(ScriptedResponse, answer);
        QFETCH(QString, reason);
        ApiFixture f;
        f.server.enqueue(answer);
        const Outcome<User> user = QCoro::waitFor(f.client.getUser());
        QVERIFY(!user);
        // The outcome and the client's err() must report the same reason.
        QCOMPARE(user.reason, reason);
        QCOMPARE(f.client.err(), reason);
    }

    // The request must look the same whatever the answer is, so the rows differ only in how the
    // server reacts.
    void logoutSendsAnEmptyText_data() {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::newRow("accepted") << reply(R"({"status":"ok","data":1})");
        QTest::newRow("refused") << reply(R"({"status":"error"})");
        QTest::newRow("unreachable") << ScriptedResponse::hangUp();
    }
    void logoutSendsAnEmptyText() {
        QFETCH(ScriptedResponse, answer);
        ApiFixture f;
        f.client.authKey = QStringLiteral("K-5");
        f.server.enqueue(answer);
        QCoro::waitFor(f.client.logout());
        QCOMPARE(f.sentPaths(), QStringList{QStringLiteral("/1.0/users/account_logout")});
        QVERIFY(f.sentClaims(0).startsWith(R"({"auth_key":"K-5",)"));
        // An empty text, not an empty object; the last brace closes the claims.
        QVERIFY(f.sentClaims(0).endsWith(R"(,"q":""})"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
TOVIRA_TEST_GUILESS_MAIN(TestSessionApi)
#include "tst_sessionApi.moc"
