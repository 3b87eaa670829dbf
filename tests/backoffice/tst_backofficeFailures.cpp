// Failure switches of the local back office, armed through the C++ interface and the control page.
#include "backoffice/backOfficeServer.h"
#include "backoffice/backOfficeTestClient.h"
#include "backoffice/saleDesk.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

// Given to the server's options and to TestTill alike in init(), because a token is accepted only
// under the secret it was signed with. Tests that build a Stage sign with kDeskSecret instead.
const QByteArray kSecret = "k3r8boz2ikh9qcchkvx0lepvw1tkm29";
const QString kEmail = QStringLiteral("cashier@test.shop");
const QString kPassword = QStringLiteral("5678");
const QString kLogin = QStringLiteral("users/account_login");

// The two routes by which arm() sets a failure. The data-driven tests run the same expectations
// through both, so the routes cannot drift apart unnoticed.
enum class Arming { Api, ControlPage };

// Stage::sale() sells 1.000 of this product and pays exactly 39.90, so the price noted here, the
// quantity and the payment have to change together.
const QString kMilk = QStringLiteral("Молоко «Галичина» 2,5% 900 мл"); // 39.90
const QString kPrivat = QStringLiteral("nfc_privat_acquiring");
const QString kMono = QStringLiteral("nfc_mono_acquiring");

// The operations of checks, shifts and acquiring.
const QStringList kCheckOperations = {kSale,           kChecks,           kCheck,
                                      kShift,          kDeposit,          kWithdrawal,
                                      kClose,          kPrivat + "/sale", kPrivat + "/check",
                                      kMono + "/sale", kMono + "/check",  kMono + "/bind"};

// A desk with an open shift holding cash, one sale and a paid invoice of each acquiring module, so that
// every operation has something to work on.
struct Stage {
    SaleDesk desk;
    QString saleGuid;
    QHash<QString, QString> paidInvoices; // module -> token

    // Makes the sale, the two paid invoices and the deposit in that order, and returns false if
    // one of them did not come about. Tests have to check the result before they take a snapshot
    // or arm a failure.
    bool prepare() {
        saleGuid = member(dataOf(desk.sell(sale(QString()))), "guid");
        // The modules return the invoice token under different names, "jwt" for kPrivat and
        // "token" for kMono. Both go into one map, since the later "/check" query passes either as
        // "invoiceId".
        for (const auto &[module, key] : {std::pair{kPrivat, "jwt"}, std::pair{kMono, "token"}}) {
            const QString token = member(dataOf(desk.call(module + "/sale", saleQuery(sale(module)))), key);
            paidInvoices.insert(module, token);
            // The invoice is marked as paid through the control page, standing in for the
            // customer. Without this the "/check" operations would meet an unpaid invoice.
            if (desk.control("/control/acquiring/paid?token=" + token).status != 200)
                return false;
        }
        // The chain stops at the first false, so the deposit is sent only once the desk is ready.
        // Its 100 leaves more cash in the shift than the 10 that query() withdraws. An empty guid
        // means that the first sale failed.
        return desk.ready() && desk.call(kDeposit, boost::json::object{{"depositing_sum", "100"}}).isOk() &&
               !saleGuid.isEmpty();
    }
    // Only builds a sale and sends nothing. An empty module means payment in cash, any other a
    // card payment through that module.
    TillSale sale(const QString &module) {
        const TillLine milk = desk.line(desk.product(kMilk), "1.000");
        return TillSale({milk}, {module.isEmpty() ? desk.cash("39.90") : desk.card("39.90", module)});
    }
    // A "q" the operation carries out.
    boost::json::value query(const QString &operation) {
        // For "nfc_privat_acquiring/sale" this gives "nfc_privat_acquiring", which is both the
        // payment module and the key in paidInvoices.
        const QString module = operation.section(u'/', 0, 0);
        // kSale is told apart from the acquiring sales by comparing the whole name, so that its
        // own prefix is not taken for a payment module.
        if (operation == kSale || operation.endsWith(QLatin1String("/sale")))
            return saleQuery(sale(operation == kSale ? QString() : module));
        if (operation.endsWith(QLatin1String("/check")))
            return boost::json::object{{"invoiceId", utf8(paidInvoices.value(module))}};
        if (operation == kCheck)
            return boost::json::object{{"guid", utf8(saleGuid)}};
        if (operation == kDeposit)
            return boost::json::object{{"depositing_sum", "10"}};
        if (operation == kWithdrawal)
            return boost::json::object{{"withdrawal_sum", "10"}};
        if (operation.endsWith(QLatin1String("/bind")))
            return boost::json::object{{"merchant_device_id", "TX-1"}};
        // Reached by kChecks, kShift and kClose, which all get the same paging query.
        return boost::json::object{{"limit", "1"}, {"offset", "1"}};
    }
    // The address of one request of the operation, signed once, to be sent as often as wanted.
    QUrl signedRequest(const QString &operation) {
        // The claims carry the time of signing, so calling this again may give another token. A
        // test that wants to repeat a request has to keep the returned address.
        return operationUrl(desk.server().baseUrl(), operation,
                            tokenFor(claimsNow(desk.till().key(), query(operation)), kDeskSecret));
    }
    // What the till can see of the office's state.
    QByteArray state() {
        // Joins the day's checks, the shift and the milk's stock into one byte string. Comparing
        // two snapshots thus shows a new document, a changed shift or moved stock without naming
        // which one it was.
        return jsonBytes(desk.dayChecks()) + jsonBytes(desk.shift()) +
               desk.product(kMilk).cur_adr_ostatok.toUtf8();
    }
};

} // namespace

// Arms a failure for an operation, sends that operation, and checks both what the client received
// and what the office did. The tests of sign-in use the server and till that init() makes anew for
// each data row. The tests of sales, shifts and acquiring build a Stage with its own desk and
// server, and compare its state() before and after. Most then repeat the call to show that the
// switch is used up or cleared, so the number of requests between arming and checking matters.
class TestBackOfficeFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<BackOfficeServer> m_server;
    // Talks to the address of m_server, so it is created after the server and destroyed before it.
    std::unique_ptr<TestTill> m_till;

    // Control pages are plain GET requests without a token; the till lends only its network
    // manager.
    HttpResult control(const QString &pathAndQuery) {
        return httpGet(m_till->network(), m_server->baseUrl().resolved(QUrl(pathAndQuery)));
    }

    // mode and failure have to describe the same failure, because only one of them is used: the
    // control page gets the text, the C++ interface gets the object. times is the number of coming
    // sign-ins to fail.
    void arm(Arming arming, const QString &mode, Failure failure, int times) {
        if (arming == Arming::Api) {
            m_server->failNext(kLogin, failure, times);
            return;
        }
        // For the delay test this becomes "op=users/account_login&mode=delay&ms=800&times=2". ms
        // is sent for every mode and is simply the failure's own delayMs where no delay is meant.
        const HttpResult armed = control(QStringLiteral("/control/fail?op=%1&mode=%2&ms=%3&times=%4")
                                             .arg(kLogin, mode)
                                             .arg(failure.delayMs)
                                             .arg(times));
        QCOMPARE(armed.status, 200);
    }

private slots:
    // Runs before every data row, so a failure left armed by one row cannot reach the next. The
    // till needs a key before it can sign in, hence obtainKey() here.
    void init() {
        BackOfficeOptions options;
        options.secret = kSecret;
        options.demo = {kEmail, QStringLiteral("nocash@test.shop"), kPassword};
        m_server = std::make_unique<BackOfficeServer>(options);
        // Port 0 lets the system pick a free port, so parallel test runs do not collide. A result
        // of 0 means that listening failed.
        QVERIFY(m_server->listen(0) != 0);
        m_till = std::make_unique<TestTill>(m_server->baseUrl(), kSecret);
        QVERIFY(m_till->obtainKey());
    }
    void cleanup() {
        m_till.reset();
        m_server.reset();
    }

    // Four modes through two routes give eight rows. Each row holds the mode twice, as the control
    // page's word and as the Failure object, and these have to match.
    void failingAnswers_data() {
        QTest::addColumn<Arming>("arming");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // empty: only checked for not being JSON
        const std::pair<Arming, const char *> armings[] = {{Arming::Api, "api"},
                                                           {Arming::ControlPage, "control"}};
        for (const auto &[arming, name] : armings) {
            // The body still says "ok", so only the HTTP status tells of the failure. A client
            // that reads just the body would take this for a success.
            QTest::addRow("%s: http 500", name) << arming << "http500" << Failure{Failure::Kind::HttpError}
                                                << 500 << QByteArray(R"({"status":"ok"})");
            QTest::addRow("%s: error", name)
                << arming << "error" << Failure{Failure::Kind::ErrorWithMessage} << 200
                << QByteArray(
                       R"json({"status":"error","message":"Тимчасова помилка сервера (перевірка)"})json");
            QTest::addRow("%s: error without message", name)
                << arming << "error-no-message" << Failure{Failure::Kind::ErrorWithoutMessage} << 200
                << QByteArray(R"({"status":"error"})");
            QTest::addRow("%s: not json", name)
                << arming << "not-json" << Failure{Failure::Kind::NotJson} << 200 << QByteArray();
        }
    }
    // Arms two failures and signs in three times: the first two attempts fail as the row says, the
    // third succeeds. This proves that the count is kept exactly and ends by itself.
    void failingAnswers() {
        QFETCH(Arming, arming);
        QFETCH(QString, mode);
        QFETCH(Failure, failure);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        arm(arming, mode, failure, 2);

        for (int attempt = 0; attempt < 2; ++attempt) {
            const HttpResult answer = m_till->login(kEmail, kPassword);
            QCOMPARE(answer.status, status);
            // An empty expected body marks the not-json rows. There the answer must hold some
            // bytes, so that an empty answer does not pass for unreadable JSON.
            if (body.isEmpty())
                QVERIFY(answer.json().is_null() && !answer.body.isEmpty());
            else
                QCOMPARE(answer.body, body);
            // A failed answer did nothing: nobody is signed in.
            QVERIFY(!m_till->user().isOk());
        }
        // The two armed answers are used up, so the same request now gets the normal body with
        // nothing cleared by hand.
        QCOMPARE(m_till->login(kEmail, kPassword).body, QByteArray(R"({"status":"ok","data":1})"));
        QVERIFY(m_till->user().isOk());
    }

    // Three failures in a row stand for "without end"; the switch has no count to run out, and
    // only clearFailures() ends it.
    void failAlwaysUntilCleared() {
        m_server->failAlways(kLogin, Failure{Failure::Kind::HttpError});
        for (int attempt = 0; attempt < 3; ++attempt)
            QCOMPARE(m_till->login(kEmail, kPassword).status, 500);
        // Other operations answer as usual.
        QCOMPARE(m_till->user().status, 200);
        m_server->clearFailures();
        QVERIFY(m_till->login(kEmail, kPassword).isOk());
    }

    // The counterpart of failAlwaysUntilCleared() over HTTP: "times=all" replaces a count, and
    // /control/clear replaces clearFailures().
    void controlPageArmsForAllAndClears() {
        QCOMPARE(control(QStringLiteral("/control/fail?op=users/account_login&mode=error&times=all")).status,
                 200);
        for (int attempt = 0; attempt < 3; ++attempt)
            QVERIFY(!m_till->login(kEmail, kPassword).isOk());
        QCOMPARE(control(QStringLiteral("/control/clear")).status, 200);
        QVERIFY(m_till->login(kEmail, kPassword).isOk());
    }

    void delayedAnswer_data() {
        QTest::addColumn<Arming>("arming");
        QTest::newRow("api") << Arming::Api;
        QTest::newRow("control") << Arming::ControlPage;
    }
    void delayedAnswer() {
        QFETCH(Arming, arming);
        // Two delays are armed, one for the client that gives up and one for the client that
        // waits.
        arm(arming, QStringLiteral("delay"), Failure::delay(800), 2);
        // A client that gives up first sees no answer; the server survives writing to nobody.
        const HttpResult abandoned = m_till->login(kEmail, kPassword, 50);
        // The client's limit of 50 ms ends long before the 800 ms delay, and Qt reports the
        // aborted request with this error.
        QCOMPARE(abandoned.error, QNetworkReply::OperationCanceledError);
        // Waits past the 800 ms, so that the server's late answer falls due while its client is
        // already gone. Only then does the next sign-in prove that the server is still running.
        QTest::qWait(1000);
        // A patient client gets the normal answer.
        const HttpResult patient = m_till->login(kEmail, kPassword);
        QCOMPARE(patient.body, QByteArray(R"({"status":"ok","data":1})"));
        QVERIFY(m_till->user().isOk());
    }

    // Every operation of checks, shifts and acquiring fails as the switch says, and changes nothing.
    void checkOperationsFailAndChangeNothing_data() {
        // Twelve operations in four modes give 48 rows, each with a freshly prepared Stage. A new
        // entry in kCheckOperations is covered here by itself, but needs a fitting query in
        // Stage::query().
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // empty: only checked for not being JSON
        const std::tuple<const char *, int, QByteArray> modes[] = {
            {"http500", 500, R"({"status":"ok"})"},
            {"error", 200, R"json({"status":"error","message":"Тимчасова помилка сервера (перевірка)"})json"},
            {"error-no-message", 200, R"({"status":"error"})"},
            {"not-json", 200, QByteArray()}};
        for (const QString &operation : kCheckOperations)
            for (const auto &[mode, status, body] : modes)
                QTest::addRow("%s %s", qPrintable(operation), mode) << operation << mode << status << body;
    }
    void checkOperationsFailAndChangeNothing() {
        QFETCH(QString, operation);
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Stage stage;
        QVERIFY(stage.prepare());
        // Taken before arming, and the tested call follows the arming directly, so no other
        // request can use up the single armed failure.
        const QByteArray before = stage.state();
        // No "times" is given, which arms one answer only.
        QCOMPARE(
            stage.desk.control(QStringLiteral("/control/fail?op=%1&mode=%2").arg(operation, mode)).status,
            200);

        const HttpResult failed = stage.desk.call(operation, stage.query(operation));
        QCOMPARE(failed.status, status);
        if (body.isEmpty())
            QVERIFY(failed.json().is_null() && !failed.body.isEmpty());
        else
            QCOMPARE(failed.body, body);
        QCOMPARE(stage.state(), before);
        // Armed for one answer: the next is carried out.
        const HttpResult done = stage.desk.call(operation, stage.query(operation));
        // The same operation now succeeds. For kClose this also shows that the failed attempt left
        // the shift open.
        QVERIFY2(done.isOk(), done.body.constData());
    }

    // "drop-after" carries the operation out and closes the connection unanswered: the till learns the
    // outcome from the day's documents.
    void dropAfterCarriesOutUnanswered_data() {
        // newDocuments is how many entries the operation adds to the day's checks although its
        // answer is lost.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("newDocuments");
        QTest::newRow("sale") << kSale << 1;
        QTest::newRow("deposit") << kDeposit << 1;
        QTest::newRow("withdrawal") << kWithdrawal << 1;
        // Checking a paid invoice is what makes its document, so even this query changes the
        // office's state.
        QTest::newRow("PrivatBank check") << kPrivat + "/check" << 1;
        // Closing adds no entry to the day's checks; its effect shows only in the comparison of
        // state().
        QTest::newRow("close") << kClose << 0;
    }
    void dropAfterCarriesOutUnanswered() {
        QFETCH(QString, operation);
        QFETCH(int, newDocuments);
        Stage stage;
        QVERIFY(stage.prepare());
        const std::size_t documents = stage.desk.dayChecks().size();
        const QByteArray before = stage.state();
        QCOMPARE(stage.desk.control("/control/fail?mode=drop-after&op=" + operation).status, 200);

        // rawHttpGet() returns the bytes as they came, status line included, so an empty result
        // means that the connection closed before any answer began.
        QCOMPARE(rawHttpGet(stage.signedRequest(operation)), QByteArray());
        QCOMPARE(stage.desk.dayChecks().size(), documents + std::size_t(newDocuments));
        QVERIFY(stage.state() != before);
    }

    // A request sent again as it was, after its answer was lost, gets that answer; it is not carried out
    // twice. Once an answer got through, the same request is carried out anew.
    void requestSentAgainGetsTheLostAnswer() {
        Stage stage;
        QVERIFY(stage.prepare());
        const std::size_t documents = stage.desk.dayChecks().size();
        QCOMPARE(stage.desk.control("/control/fail?mode=drop-after&op=" + kSale).status, 200);
        // Signed once and sent three times, so the requests are identical. With N documents at the
        // start, the first send makes N+1 unanswered, the second still finds N+1, and the third
        // makes N+2.
        const QUrl sale = stage.signedRequest(kSale);
        QCOMPARE(rawHttpGet(sale), QByteArray());

        const QByteArray again = rawHttpGet(sale);
        QVERIFY2(again.startsWith("HTTP/1.1 200"), again.constData());
        const boost::json::array listed = stage.desk.dayChecks();
        QCOMPARE(listed.size(), documents + 1);
        // The newest document is listed first. Finding its guid in the repeated answer proves that
        // the answer belongs to the sale made by the lost request.
        QVERIFY(again.contains(member(listed.front(), "guid").toUtf8()));

        // The second send was answered, so the third counts as a new sale and its answer must not
        // name the earlier guid.
        QVERIFY(!rawHttpGet(sale).contains(member(listed.front(), "guid").toUtf8()));
        QCOMPARE(stage.desk.dayChecks().size(), documents + 2);
    }

    // "slow-issue" answers nothing: the operation is carried out only after the client gave up on it,
    // and its connection is then closed unanswered.
    void slowIssueCarriesOutAfterTheClientGaveUp() {
        Stage stage;
        QVERIFY(stage.prepare());
        const std::size_t documents = stage.desk.dayChecks().size();
        QCOMPARE(stage.desk.control("/control/fail?mode=slow-issue&ms=800&times=2&op=" + kSale).status, 200);
        // The client gives up after 300 ms, before the 800 ms are over, so the sale must not be in
        // the list yet.
        const HttpResult abandoned = stage.desk.till().call(kSale, stage.query(kSale), 300);
        QCOMPARE(abandoned.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(stage.desk.dayChecks().size(), documents);
        // The sale appears at a moment the test cannot know exactly, so the list is polled for up
        // to five seconds instead of waiting a fixed time.
        QVERIFY(QTest::qWaitFor([&] { return stage.desk.dayChecks().size() == documents + 1; }, 5000));

        // Uses the second of the two armed answers. This client waits for the end and sees the
        // connection close without a byte, by which time its sale is already listed.
        QCOMPARE(rawHttpGet(stage.signedRequest(kSale)), QByteArray());
        QCOMPARE(stage.desk.dayChecks().size(), documents + 2);
    }

    // "hang" answers nothing and does nothing until the switches are cleared.
    void hangHoldsUntilCleared() {
        Stage stage;
        QVERIFY(stage.prepare());
        const QByteArray before = stage.state();
        QCOMPARE(stage.desk.control("/control/fail?mode=hang&times=all&op=" + kSale).status, 200);
        // The client's limit of 300 ms ends the wait; the hanging operation itself has no time
        // limit.
        const HttpResult held = stage.desk.till().call(kSale, stage.query(kSale), 300);
        QCOMPARE(held.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(stage.state(), before);
        // Other operations answer meanwhile.
        QVERIFY(stage.desk.call(kShift, boost::json::object()).isOk());

        QCOMPARE(stage.desk.control(QStringLiteral("/control/clear")).status, 200);
        // Clearing lets go of the held request without carrying it out late, so the state is still
        // the one from before the hang.
        QCOMPARE(stage.state(), before);
        QVERIFY(stage.desk.call(kSale, stage.query(kSale)).isOk());
    }

    // Faulty arguments on the known page give 400, an unknown page gives 404. "delay" and
    // "slow-issue" are refused without "ms", and a count must be at least 1 or the word "all".
    void controlPageRejectsBadRequests_data() {
        QTest::addColumn<QString>("pathAndQuery");
        QTest::addColumn<int>("status");
        QTest::newRow("no operation") << "/control/fail?mode=error" << 400;
        QTest::newRow("unknown mode") << "/control/fail?op=users/account_login&mode=explode" << 400;
        QTest::newRow("delay without ms") << "/control/fail?op=users/account_login&mode=delay" << 400;
        QTest::newRow("slow issue without ms") << "/control/fail?op=rro/sale&mode=slow-issue" << 400;
        QTest::newRow("zero times") << "/control/fail?op=users/account_login&mode=error&times=0" << 400;
        QTest::newRow("bad times") << "/control/fail?op=users/account_login&mode=error&times=many" << 400;
        QTest::newRow("unknown page") << "/control/explode" << 404;
    }
    // The sign-in afterwards shows that a refused request armed nothing, not even in part. That is
    // why most rows name the sign-in operation.
    void controlPageRejectsBadRequests() {
        QFETCH(QString, pathAndQuery);
        QFETCH(int, status);
        QCOMPARE(control(pathAndQuery).status, status);
        QVERIFY(m_till->login(kEmail, kPassword).isOk());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
TOVIRA_TEST_GUILESS_MAIN(TestBackOfficeFailures)
#include "tst_backofficeFailures.moc"
