// The tovira-backoffice executable as the demo and out-of-process tests start it.
#include "backoffice/backOfficeTestClient.h"
#include "backoffice/pictureCheck.h"
#include "settings/settings.h"
#include "support/testMain.h"

#include <QProcess>
#include <QTest>

using namespace tovira::backoffice::test;

// Starts the real executable as a child process and judges it from outside, by its output, its
// HTTP answers and its exit code. The main test reads the address from the first output line, then
// signs in, loads the catalogue, fetches a picture and arms a failure at that address. The other
// test passes arguments that must stop the program before it serves anything.
class TestBackOfficeProcess : public QObject {
    Q_OBJECT

    static QString executable() { return QStringLiteral(TOVIRA_BACKOFFICE_EXE); }

private slots:
    void servesTheSettingsDemoAccount() {
        QProcess office;
        // Errors of the child go to the test's own error output, which leaves standard output for
        // the address line that is parsed below.
        office.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 avoids a clash with a running office, and ":memory:" keeps the run from leaving a
        // database file.
        office.start(executable(), {"--port", "0", "--db", ":memory:", "--products", "50"});
        QVERIFY(office.waitForStarted());
        // The program prints its address once it listens, so this wait also keeps the test from
        // connecting too early.
        QVERIFY(office.waitForReadyRead(10000));
        const QByteArray line = office.readLine().trimmed();
        QVERIFY2(line.startsWith("listening on http://127.0.0.1:"), line.constData());
        const QUrl base(QString::fromLatin1(line.mid(line.indexOf("http://"))));

        // The compiled settings (TOVIRA_SETTINGS is empty under CTest) give the secret and the demo account.
        const tovira::Settings settings = tovira::Settings::compiledDefaults();
        TestTill till(base, settings.secret);
        QVERIFY(till.obtainKey());
        QVERIFY(till.login(settings.demoEmail, settings.demoPassword).isOk());
        QVERIFY(till.user().isOk());

        // --products adds that many generated goods to the demo shop.
        const HttpResult catalogue = till.call(QStringLiteral("catalog/catalog"), boost::json::object());
        QVERIFY(catalogue.isOk());
        const boost::json::value answer = catalogue.json();
        const auto &goods = answer.at("data").as_array();
        // Generated goods are recognised by ", партія " in the name, so the count depends on that
        // wording.
        const auto generated = std::count_if(goods.begin(), goods.end(), [](const boost::json::value &good) {
            return QString::fromUtf8(good.at("name").as_string().c_str())
                .contains(QStringLiteral(", партія "));
        });
        QCOMPARE(generated, 50);
        // The 50 generated goods come on top of the shop's own, of which there must be at least
        // 60.
        QVERIFY(goods.size() >= 110);

        // The executable draws the initials on product pictures, which takes a GUI application.
        const QString image = QString::fromUtf8(goods.front().at("image").as_string().c_str());
        const HttpResult picture =
            httpGet(till.network(), base.resolved(QUrl(QLatin1Char('/') + image + "/200")));
        QCOMPARE(picture.contentType, QByteArray("image/png"));
        const QImage tile = QImage::fromData(picture.body, "PNG");
        QCOMPARE(tile.size(), QSize(200, 200));
        // White pixels are the drawn initials; a plain coloured tile would have the right size but
        // fail here.
        QVERIFY(whitePixels(tile) > 200);

        // The control page arms failures in the running process.
        const HttpResult armed = httpGet(
            till.network(),
            base.resolved(QUrl(QStringLiteral("/control/fail?op=users/get_user_by_token&mode=http500"))));
        QCOMPARE(armed.status, 200);
        // One answer is armed by default: the first call gets 500, the next one succeeds.
        QCOMPARE(till.user().status, 500);
        QVERIFY(till.user().isOk());

        office.terminate();
        QVERIFY(office.waitForFinished());
    }

    void rejectsBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("port not a number") << QStringList{"--port", "not-a-port"} << QByteArray("--port");
        QTest::newRow("negative products") << QStringList{"--products", "-5"} << QByteArray("--products");
        QTest::newRow("products not a number")
            << QStringList{"--products", "many"} << QByteArray("--products");
    }
    // A bad argument must end the program by itself with code 2, and its error output must name
    // the option at fault.
    void rejectsBadArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, named);
        QProcess office;
        office.start(executable(), arguments);
        QVERIFY(office.waitForFinished());
        QCOMPARE(office.exitCode(), 2);
        QVERIFY(office.readAllStandardError().contains(named));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestBackOfficeProcess)
#include "tst_backofficeProcess.moc"
