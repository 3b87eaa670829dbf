// "Пристрої": what the shop types is checked field by field, saved only whole, used at once, and the
// terminal's link tried without a purchase. Every peer is on loopback.
#include "devices/devicesActivityState.h"
#include "fixtures/tillFixture.h"
#include "settings/deviceSettings.h"
#include "support/testMain.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

// The profile names handed to checkDevices() as the ones a form may choose. goodForm() must name
// one of them, and the "unknown profile" row must name one that is not here, or those cases stop
// testing what they say.
const QStringList profiles{QStringLiteral("epson-80"), QStringLiteral("generic-58")};

// A form that passes every check, so a test that changes one field knows a refusal comes from that
// field alone. The device and file paths stay empty because a network link is reached by host and
// port only.
DeviceForm goodForm() {
    return DeviceForm{.printerKind = PrinterLinkKind::Network,
                      .printerHost = QStringLiteral("127.0.0.1"),
                      .printerPort = QStringLiteral("9100"),
                      .printerDevice = QString(),
                      .printerFile = QString(),
                      .printerProfile = QStringLiteral("epson-80"),
                      .terminalHost = QStringLiteral("127.0.0.1"),
                      .terminalPort = QStringLiteral("2000"),
                      .bridgePort = QStringLiteral("5004")};
}

// Nothing listens there.
quint16 closedPort() {
    // Port 0 lets the system pick a free port. The number is read before the probe goes out of
    // scope, and its destructor then stops listening, so a connection to that port is refused
    // unless another program takes it in between.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Each `_data` slot fills the table that Qt Test feeds, row by row, to the slot of the same name,
// so every row starts from its own fresh form, screen and fixture.
class TestDevices : public QObject {
    Q_OBJECT
private slots:
    // Each wrong field is refused with words that name it; the first wrong one is said.
    void badInputIsRefused_data() {
        // The field column holds the name of a DeviceForm member, which badInputIsRefused() looks
        // up in its own table. A row for a field missing there would change nothing, leave the
        // form good and fail on the first check.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("printer address") << "printerHost"
                                         << "192.168.0."
                                         << "Адреса принтера «192.168.0.» — не адреса.";
        QTest::newRow("printer address with a space") << "printerHost"
                                                      << "my printer"
                                                      << "Адреса принтера «my printer» — не адреса.";
        // Zero parses as a number but lies just under the range 1 to 65535; the next row, 70000,
        // lies above it.
        QTest::newRow("printer port zero") << "printerPort"
                                           << "0"
                                           << "Порт принтера має бути числом від 1 до 65535.";
        QTest::newRow("printer port too big") << "printerPort"
                                              << "70000"
                                              << "Порт принтера має бути числом від 1 до 65535.";
        // The last two characters are letters O, not zeros, so a parser that stopped at the first
        // bad character and kept 91 would wrongly accept it.
        QTest::newRow("printer port not a number") << "printerPort"
                                                   << "91OO"
                                                   << "Порт принтера має бути числом від 1 до 65535.";
        QTest::newRow("unknown profile") << "printerProfile"
                                         << "epson-81"
                                         << "Оберіть профіль принтера.";
        QTest::newRow("terminal address") << "terminalHost"
                                          << ""
                                          << "Адреса термінала «» — не адреса.";
        // Four groups of digits must not slip through as a host name: 300 is over 255, so it is no
        // IPv4 address either, although names with dots such as printer-1.shop are accepted.
        QTest::newRow("terminal address of digits") << "terminalHost"
                                                    << "300.1.1.1"
                                                    << "Адреса термінала «300.1.1.1» — не адреса.";
        QTest::newRow("terminal port") << "terminalPort"
                                       << "-1"
                                       << "Порт термінала має бути числом від 1 до 65535.";
        // The bridge has a higher lower bound than the other two ports: 80 would do for the
        // printer or the terminal, but here anything under 1024 is refused.
        QTest::newRow("bridge port of the system") << "bridgePort"
                                                   << "80"
                                                   << "Порт мосту має бути числом від 1024 до 65535.";
    }
    void badInputIsRefused() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        DeviceForm form = goodForm();
        // Pairs each name with a pointer to the member, so one loop can write the row's value into
        // whichever field it names.
        const std::pair<const char *, QString DeviceForm::*> fields[] = {
            {"printerHost", &DeviceForm::printerHost},       {"printerPort", &DeviceForm::printerPort},
            {"printerProfile", &DeviceForm::printerProfile}, {"terminalHost", &DeviceForm::terminalHost},
            {"terminalPort", &DeviceForm::terminalPort},     {"bridgePort", &DeviceForm::bridgePort},
        };
        for (const auto &[name, member] : fields)
            if (field == QLatin1String(name))
                form.*member = value;
        const CheckedDevices checked = checkDevices(form, profiles);
        // A refused form yields no devices at all, not a partly filled set; the problem text then
        // says why.
        QVERIFY(!checked.devices);
        QCOMPARE(checked.problem, problem);
    }

    // The printer's link as the printer code reads it, for each way of reaching it. Only read: no
    // address of this table is ever dialled (the terminal check below dials loopback only).
    void printerTargets_data() {
        // The link kind travels through the table as an int and is cast back to PrinterLinkKind in
        // printerTargets().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("target"); // "" with `problem`
        QTest::addColumn<QString>("problem");
        // Having no printer is a valid choice: no problem and an empty target. A refused form is
        // also compared as an empty target, so the problem column is what tells the two apart.
        QTest::newRow("none") << int(PrinterLinkKind::None) << ""
                              << ""
                              << "";
        QTest::newRow("IPv4") << int(PrinterLinkKind::Network) << "10.0.0.7"
                              << "tcp://10.0.0.7:9100"
                              << "";
        // The address goes in square brackets, since otherwise its own colons would run into the
        // one before the port.
        QTest::newRow("IPv6") << int(PrinterLinkKind::Network) << "::1"
                              << "tcp://[::1]:9100"
                              << "";
        QTest::newRow("host name") << int(PrinterLinkKind::Network) << "printer-1.shop"
                                   << "tcp://printer-1.shop:9100"
                                   << "";
        // The path has the right shape but no such device is expected on the machine, so the words
        // differ from those for a path that is no USB printer at all, as in the next row.
        QTest::newRow("USB device not present") << int(PrinterLinkKind::Usb) << "/dev/usb/lp97"
                                                << ""
                                                << "Пристрою /dev/usb/lp97 немає.";
        QTest::newRow("not a USB printer") << int(PrinterLinkKind::Usb) << "/etc/passwd"
                                           << ""
                                           << "Оберіть принтер USB зі списку (/dev/usb/lp0, ...).";
        // Both texts are empty because printerTargets() recognises this row by its tag and checks
        // it apart; renaming the row means changing the tag there too.
        QTest::newRow("file in a folder that is not there")
            << int(PrinterLinkKind::File) << "/nonexistent/folder/receipts.txt"
            << ""
            << "";
        QTest::newRow("relative file") << int(PrinterLinkKind::File) << "receipts.txt"
                                       << ""
                                       << "Вкажіть повний шлях до файла, наприклад /home/kasa/receipts.txt.";
    }
    void printerTargets() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, target);
        QFETCH(QString, problem);
        DeviceForm form = goodForm();
        form.printerKind = PrinterLinkKind(kind);
        // The same value goes into all three fields and the kind decides which one is read. In the
        // USB rows, for instance, the host is a device path too, yet the only complaint is about
        // the device.
        form.printerHost = form.printerDevice = form.printerFile = value;
        const CheckedDevices checked = checkDevices(form, profiles);
        if (QTest::currentDataTag() == QByteArray("file in a folder that is not there")) {
            QVERIFY(!checked.devices);
            // Only the start of the message is fixed here; what follows it is printed if the check
            // fails but is not compared.
            QVERIFY2(
                checked.problem.startsWith("/nonexistent/folder/receipts.txt не відкривається для запису"),
                qPrintable(checked.problem));
            return;
        }
        QCOMPARE(checked.problem, problem);
        QCOMPARE(checked.devices ? checked.devices->printer : QString(), target);
    }

    // Saved from the screen: kept in the store, told to whoever uses the devices, shown again at the
    // next opening; a form with a wrong field saves nothing.
    void screenSavesOnlyAWholeRightForm() {
        QTemporaryDir folder;
        const QString file = folder.filePath("devices.ini");
        DeviceSettingsStore store(file);
        QSignalSpy told(&store, &DeviceSettingsStore::changed);
        TillFixture till(QUrl("http://127.0.0.1:9"));
        till.context.devices = &store;
        DevicesActivityState screen(till.context);
        // The folder exists, so unlike the missing folder in printerTargets_data() this file can
        // be opened for writing.
        const QString printed = folder.filePath("receipts.txt");
        screen.set("printerKind", "file");
        screen.set("printerFile", printed);
        screen.set("printerProfile", "epson-80");
        screen.set("terminalHost", "127.0.0.1");
        screen.set("terminalPort", "20000");
        // The one wrong field, above 65535. Everything else is already right, so the refused save
        // shows that good fields are not stored on their own.
        screen.set("bridgePort", "99999");

        screen.save();
        QCOMPARE(till.dialogs.shown.size(), 1);
        QCOMPARE(till.dialogs.shown[0].message, "Порт мосту має бути числом від 1024 до 65535.");
        QVERIFY(!store.load());
        QCOMPARE(told.size(), 0);

        // Only the wrong field is typed again: the other values must have survived the refusal for
        // this second save to pass.
        screen.set("bridgePort", "5014");
        screen.save();
        // The count is for both saves: the first dialog told the refusal and the second follows
        // the successful save.
        QCOMPARE(till.dialogs.shown.size(), 2);
        QCOMPARE(told.size(), 1);
        // A second store over the same file reads what really reached the disk, not what the first
        // store may still hold in memory.
        const std::optional<DeviceSettings> saved = DeviceSettingsStore(file).load();
        QVERIFY(saved);
        QCOMPARE(saved->printer, QUrl::fromLocalFile(printed).toString());
        QCOMPARE(saved->terminalPort, 20000);
        QCOMPARE(saved->bridgePort, 5014);
        // What the shop set wins over the build's and the settings file's values.
        Settings base = Settings::compiledDefaults();
        // A printer that differs from the saved one, so the comparison below can only pass if the
        // shop's choice replaced it. The API address is not a device setting and must come through
        // unchanged.
        base.printer = QStringLiteral("tcp://127.0.0.1:9100");
        const Settings used = saved->appliedTo(base);
        QCOMPARE(used.printer, saved->printer);
        QCOMPARE(used.terminalHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(used.apiBase, base.apiBase);
        // The way back: the file URL in the settings becomes the plain path the form shows at the
        // next opening.
        QCOMPARE(DeviceSettings::of(used).form().printerFile, printed);
    }

    void terminalCheckSaysWhatHappened_data() {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("said");
        QTest::newRow("terminal answers") << true << "на зв'язку. Оплату не проводили.";
        QTest::newRow("nothing listens") << false << "не відповідає";
    }
    void terminalCheckSaysWhatHappened() {
        QFETCH(bool, listening);
        QFETCH(QString, said);
        QTcpServer terminal;
        // The server listens in both rows; when nothing should answer, the screen is simply given
        // another port, from closedPort().
        QVERIFY(terminal.listen(QHostAddress::LocalHost, 0));
        const quint16 port = listening ? terminal.serverPort() : closedPort();
        TillFixture till(QUrl("http://127.0.0.1:9"));
        DevicesActivityState screen(till.context);
        screen.set("terminalHost", "127.0.0.1");
        screen.set("terminalPort", QString::number(port));
        // Runs the event loop until the check has finished, so the dialog is already recorded on
        // the next line.
        QCoro::waitFor(screen.checkTerminalLink());
        QCOMPARE(till.dialogs.shown.size(), 1);
        QCOMPARE(till.dialogs.shown[0].title, "Перевірити зв'язок");
        QVERIFY2(till.dialogs.shown[0].message.contains(said), qPrintable(till.dialogs.shown[0].message));
        QVERIFY(!screen.busy());
        if (listening) {
            // The connection may have been taken in while the check ran; waiting would then only
            // look for a further one, so an already pending one counts too.
            QVERIFY(terminal.waitForNewConnection(1000) || terminal.hasPendingConnections());
            // Nothing was asked of the terminal: no purchase.
            QTcpSocket *peer = terminal.nextPendingConnection();
            QVERIFY(peer);
            // Gives any bytes sent after connecting time to arrive; without the wait, an empty
            // buffer would prove little.
            QTest::qWait(50);
            QCOMPARE(peer->bytesAvailable(), 0);
        }
    }
};

TOVIRA_TEST_MAIN(TestDevices)
#include "tst_devices.moc"
