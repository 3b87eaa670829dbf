// The tovira-backoffice executable as the demo and out-of-process tests start it.
#include "backOfficeTestClient.h"
#include "settings.h"

#include <QProcess>
#include <QTest>

using namespace tovira::backoffice::test;

class TestBackOfficeProcess : public QObject {
    Q_OBJECT

    static QString executable() { return QStringLiteral(TOVIRA_BACKOFFICE_EXE); }

private slots:
    void servesTheSettingsDemoAccount() {
        QProcess office;
        office.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        office.start(executable(), {"--port", "0", "--db", ":memory:", "--products", "50"});
        QVERIFY(office.waitForStarted());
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

        // The control page arms failures in the running process.
        const HttpResult armed = httpGet(
            till.network(),
            base.resolved(QUrl(QStringLiteral("/control/fail?op=users/get_user_by_token&mode=http500"))));
        QCOMPARE(armed.status, 200);
        QCOMPARE(till.user().status, 500);
        QVERIFY(till.user().isOk());

        office.terminate();
        QVERIFY(office.waitForFinished());
    }

    void rejectsBadArguments() {
        QProcess office;
        office.start(executable(), {"--port", "not-a-port"});
        QVERIFY(office.waitForFinished());
        QCOMPARE(office.exitCode(), 2);
        QVERIFY(office.readAllStandardError().contains("--port"));
    }
};

QTEST_GUILESS_MAIN(TestBackOfficeProcess)
#include "tst_backofficeProcess.moc"
