// Failure switches of the local back office, armed through the C++ interface and the control page.
#include "backOfficeServer.h"
#include "backOfficeTestClient.h"

#include <QTest>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

const QByteArray kSecret = "k3y0for0the0failure0tests0abc12";
const QString kEmail = QStringLiteral("cashier@test.shop");
const QString kPassword = QStringLiteral("5678");
const QString kLogin = QStringLiteral("users/account_login");

enum class Arming { Api, ControlPage };

} // namespace

class TestBackOfficeFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<BackOfficeServer> m_server;
    std::unique_ptr<TestTill> m_till;

    HttpResult control(const QString &pathAndQuery) {
        return httpGet(m_till->network(), m_server->baseUrl().resolved(QUrl(pathAndQuery)));
    }

    void arm(Arming arming, const QString &mode, Failure failure, int times) {
        if (arming == Arming::Api) {
            m_server->failNext(kLogin, failure, times);
            return;
        }
        const HttpResult armed = control(QStringLiteral("/control/fail?op=%1&mode=%2&ms=%3&times=%4")
                                             .arg(kLogin, mode)
                                             .arg(failure.delayMs)
                                             .arg(times));
        QCOMPARE(armed.status, 200);
    }

private slots:
    void init() {
        BackOfficeOptions options;
        options.secret = kSecret;
        options.demo = {kEmail, QStringLiteral("nocash@test.shop"), kPassword};
        m_server = std::make_unique<BackOfficeServer>(options);
        QVERIFY(m_server->listen(0) != 0);
        m_till = std::make_unique<TestTill>(m_server->baseUrl(), kSecret);
        QVERIFY(m_till->obtainKey());
    }
    void cleanup() {
        m_till.reset();
        m_server.reset();
    }

    void failingAnswers_data() {
        QTest::addColumn<Arming>("arming");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // empty: only checked for not being JSON
        const std::pair<Arming, const char *> armings[] = {{Arming::Api, "api"},
                                                           {Arming::ControlPage, "control"}};
        for (const auto &[arming, name] : armings) {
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
            if (body.isEmpty())
                QVERIFY(answer.json().is_null() && !answer.body.isEmpty());
            else
                QCOMPARE(answer.body, body);
            // A failed answer did nothing: nobody is signed in.
            QVERIFY(!m_till->user().isOk());
        }
        QCOMPARE(m_till->login(kEmail, kPassword).body, QByteArray(R"({"status":"ok","data":1})"));
        QVERIFY(m_till->user().isOk());
    }

    void failAlwaysUntilCleared() {
        m_server->failAlways(kLogin, Failure{Failure::Kind::HttpError});
        for (int attempt = 0; attempt < 3; ++attempt)
            QCOMPARE(m_till->login(kEmail, kPassword).status, 500);
        // Other operations answer as usual.
        QCOMPARE(m_till->user().status, 200);
        m_server->clearFailures();
        QVERIFY(m_till->login(kEmail, kPassword).isOk());
    }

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
        arm(arming, QStringLiteral("delay"), Failure::delay(800), 2);
        // A client that gives up first sees no answer; the server survives writing to nobody.
        const HttpResult abandoned = m_till->login(kEmail, kPassword, 50);
        QCOMPARE(abandoned.error, QNetworkReply::OperationCanceledError);
        QTest::qWait(1000);
        // A patient client gets the normal answer.
        const HttpResult patient = m_till->login(kEmail, kPassword);
        QCOMPARE(patient.body, QByteArray(R"({"status":"ok","data":1})"));
        QVERIFY(m_till->user().isOk());
    }

    void controlPageRejectsBadRequests_data() {
        QTest::addColumn<QString>("pathAndQuery");
        QTest::addColumn<int>("status");
        QTest::newRow("no operation") << "/control/fail?mode=error" << 400;
        QTest::newRow("unknown mode") << "/control/fail?op=users/account_login&mode=explode" << 400;
        QTest::newRow("delay without ms") << "/control/fail?op=users/account_login&mode=delay" << 400;
        QTest::newRow("zero times") << "/control/fail?op=users/account_login&mode=error&times=0" << 400;
        QTest::newRow("bad times") << "/control/fail?op=users/account_login&mode=error&times=many" << 400;
        QTest::newRow("unknown page") << "/control/explode" << 404;
    }
    void controlPageRejectsBadRequests() {
        QFETCH(QString, pathAndQuery);
        QFETCH(int, status);
        QCOMPARE(control(pathAndQuery).status, status);
        QVERIFY(m_till->login(kEmail, kPassword).isOk());
    }
};

QTEST_GUILESS_MAIN(TestBackOfficeFailures)
#include "tst_backofficeFailures.moc"
