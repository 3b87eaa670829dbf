/*
 * Checks the functions through which a screen reaches the world outside: the connection check,
 * opening an address, dialling and dialogs. Each is handed a fake that is set up first and asked
 * afterwards what it received. The coroutines are run with QCoro::waitFor, so the checks after
 * them see a finished call.
 */
#include "support/testMain.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QCoroTask>
#include <QTest>

using namespace tovira;

Q_DECLARE_METATYPE(tovira::ConnectionType)

class TestOutsideLinks : public QObject {
    Q_OBJECT
private slots:
    // Only None counts as offline. Unknown gives true, so a device that cannot tell its connection
    // type is not treated as cut off.
    void checkInternet_data() {
        QTest::addColumn<ConnectionType>("type");
        QTest::addColumn<bool>("connected");
        QTest::newRow("none") << ConnectionType::None << false;
        QTest::newRow("mobile") << ConnectionType::Mobile << true;
        QTest::newRow("wifi, back office unreachable or not") << ConnectionType::Wifi << true;
        QTest::newRow("ethernet") << ConnectionType::Ethernet << true;
        QTest::newRow("vpn") << ConnectionType::Vpn << true;
        QTest::newRow("bluetooth") << ConnectionType::Bluetooth << true;
        QTest::newRow("other") << ConnectionType::Other << true;
        QTest::newRow("unknown is not none") << ConnectionType::Unknown << true;
    }
    void checkInternet() {
        QFETCH(ConnectionType, type);
        QFETCH(bool, connected);
        FakeConnectivity connectivity;
        connectivity.type = type;
        // The slot has the same name and hides the free function inside the class, so the
        // namespace must be spelled out.
        QCOMPARE(QCoro::waitFor(tovira::checkInternet(connectivity)), connected);
        QCOMPARE(connectivity.asked, 1);
    }

    // An address is opened when its scheme is http, https or tel and the launcher reports that it
    // can open it. The rows with a refused scheme keep launchable true, so that the scheme alone
    // explains the refusal.
    void launchURLOpensWebAndPhoneAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("launchable");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web cabinet") << "https://cabinet.example.ua/#signin-modal" << true << true;
        QTest::newRow("plain http") << "http://127.0.0.1:8765/reports" << true << true;
        // QUrl turns the scheme into lower case, so this passes the scheme check and equals the
        // launched address.
        QTest::newRow("upper-case scheme") << "HTTPS://cabinet.example.ua/paytypes" << true << true;
        QTest::newRow("phone") << "tel:+380671234567" << true << true;
        QTest::newRow("nothing can open it") << "https://cabinet.example.ua/" << false << false;
        QTest::newRow("local file") << "file:///etc/passwd" << true << false;
        QTest::newRow("custom handler") << "steam://run/1" << true << false;
        QTest::newRow("script") << "javascript:alert(1)" << true << false;
        QTest::newRow("no scheme") << "cabinet.example.ua" << true << false;
        QTest::newRow("empty") << "" << true << false;
    }
    void launchURLOpensWebAndPhoneAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, launchable);
        QFETCH(bool, opened);
        RecordingUrlLauncher launcher;
        launcher.launchable = launchable;
        QCoro::waitFor(launchURL(launcher, address));
        QCOMPARE(launcher.launched.size(), opened ? 1 : 0);
        // The list is empty when nothing was opened, and first must not be called on an empty
        // list.
        if (opened)
            QCOMPARE(launcher.launched.first(), QUrl(address));
    }

    void makeCallDialsTheNumberAsGiven_data() {
        QTest::addColumn<QString>("number");
        QTest::newRow("international") << "+380671234567";
        QTest::newRow("spaces and brackets kept") << "067 (123) 45-67";
        QTest::newRow("no number") << "";
    }
    // The number is not tidied or checked: even an empty one leads to one launch, of "tel:".
    void makeCallDialsTheNumberAsGiven() {
        QFETCH(QString, number);
        RecordingUrlLauncher launcher;
        QCoro::waitFor(makeCall(launcher, number));
        QCOMPARE(launcher.launched.size(), 1);
        QCOMPARE(launcher.launched.first().toString(), "tel:" + number);
    }

    void dialogsPassTitleMessageAndAnswer() {
        RecordingDialogs dialogs;
        QObject screen;
        oneButtonDialog(dialogs, &screen, "Помилка мережі", "");
        // Answers are used up in order. The third question finds none left and counts as a no, and
        // the one-button dialog before them took none, which makes four dialogs shown.
        dialogs.answers = {true, false};
        QVERIFY(QCoro::waitFor(twoButtonDialog(dialogs, &screen, "Видалити?", "Товар буде видалено")));
        QVERIFY(!QCoro::waitFor(twoButtonDialog(dialogs, &screen, "Видалити?", "")));
        QVERIFY(!QCoro::waitFor(twoButtonDialog(dialogs, &screen, "Закрито без відповіді", "")));
        QCOMPARE(dialogs.shown.size(), 4);
        QCOMPARE(dialogs.shown[0].title, QString("Помилка мережі"));
        QVERIFY(!dialogs.shown[0].twoButtons);
        QCOMPARE(dialogs.shown[1].message, QString("Товар буде видалено"));
        QVERIFY(dialogs.shown[1].twoButtons);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestOutsideLinks)
#include "tst_outsideLinks.moc"
