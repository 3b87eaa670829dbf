// The text preview, the file backend, the factory that reads the settings, and the recording double.
#include "platform/printer/escPosPrinter.h"
#include "platform/printer/printerFactory.h"
#include "platform/printer/textPreviewPrinter.h"
#include "printer/escPosTestDecoder.h"
#include "settings/settings.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;
using printertest::TestDecoder;

// Covers the other ways a receipt can leave the program and how the settings choose between them.
// One sample receipt is sent through the ReceiptPrinter interface to the text preview, which is
// compared as drawn paper, and to a file, whose bytes are decoded again. The factory tests pass
// setting strings in and check the resulting printer, link, drawer pin or error text. The last
// test checks the recording double, which keeps the calls made to it and can be told to fail. The
// declaration here lets an optional drawer pin be a column of a test table.
Q_DECLARE_METATYPE(std::optional<tovira::DrawerPin>)

namespace {

// Runs the event loop until the task finishes, so tests can be written as plain sequential code.
// The task is moved because it cannot be copied. The reason of a failure is dropped here; a test
// that needs it calls waitFor itself.
bool ok(QCoro::Task<PrintResult> task) {
    return QCoro::waitFor(std::move(task)).ok();
}

PrinterProfile profileNamed(const QString &name) {
    // An unknown name gives a default profile instead of reading an empty optional, so a misspelt
    // name shows up as wrong output rather than as a crash.
    return findPrinterProfile(name).value_or(PrinterProfile{});
}

// A short receipt through any printer.
void printSample(ReceiptPrinter &printer) {
    QVERIFY(ok(printer.initialise()));
    QVERIFY(ok(printer.beginTransaction()));
    QVERIFY(ok(printer.setAlignment(PrintAlignment::Centre)));
    QVERIFY(ok(printer.printText(QStringLiteral("Касовий чек ПРОДАЖ"))));
    QVERIFY(ok(printer.printText(QStringLiteral("Кава"))));
    QVERIFY(ok(printer.separatorLine()));
    QVERIFY(ok(printer.printRow({{QStringLiteral("2 X 10.00"), 17, PrintAlignment::Left},
                                 {QStringLiteral("20.00 А"), 13, PrintAlignment::Right}})));
    // Alignment has to be set again, because the text printed earlier has already put it back to
    // the left.
    QVERIFY(ok(printer.setAlignment(PrintAlignment::Centre)));
    QVERIFY(ok(printer.printQrCode(QStringLiteral("https://cabinet.example/c/1"))));
    QVERIFY(ok(printer.lineWrap(1)));
    QVERIFY(ok(printer.cut()));
    QVERIFY(ok(printer.endTransaction()));
}

} // namespace

class TestPrinterBackends : public QObject {
    Q_OBJECT
private slots:
    // Text of a print resets the alignment, as on the printer, so "Кава" is back on the left.
    void previewShowsThePaper() {
        TextPreviewPrinter preview(profileNamed("epson-58"));
        printSample(preview);
        // The paper is 32 columns wide and centring halves the free space, rounding down: the
        // 18-character title gets (32 - 18) / 2 = 7 spaces and the 27-character link gets 2. The
        // row is split into 18 + 14 columns, and lineWrap(1) makes the empty line before the cut.
        const QString expected = QStringLiteral("       Касовий чек ПРОДАЖ\n"
                                                "Кава\n"
                                                "-------------------------------\n"
                                                "2 X 10.00                20.00 А\n"
                                                "              [QR]\n"
                                                "  https://cabinet.example/c/1\n"
                                                "             [/QR]\n"
                                                "\n"
                                                "~~~~~~~~~~~~~ cut ~~~~~~~~~~~~~\n");
        QCOMPARE(preview.paper(), expected);
    }

    void previewShowsNothingOfAnUnfinishedJob() {
        TextPreviewPrinter preview(profileNamed("epson-80"));
        QVERIFY(ok(preview.beginTransaction()));
        QVERIFY(ok(preview.printText(QStringLiteral("чернетка"))));
        QVERIFY(preview.paper().isEmpty());
        QVERIFY(ok(preview.printText(QStringLiteral("ще")))); // still inside the job
        // Beginning again drops both drafts, so the end that follows closes an empty job and the
        // paper stays blank.
        QVERIFY(ok(preview.beginTransaction()));
        QVERIFY(ok(preview.endTransaction()));
        QVERIFY(preview.paper().isEmpty());
        // Outside a transaction a text is a complete job and appears at once.
        QVERIFY(ok(preview.printText(QStringLiteral("одразу"))));
        QCOMPARE(preview.paper(), QStringLiteral("одразу\n"));
    }

    void fileBackendAppendsEveryJob() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receipts.bin"));
        PrinterSetup setup = makeReceiptPrinter(QStringLiteral("file:") + path, QStringLiteral("epson-58"));
        QVERIFY2(setup.printer, qPrintable(setup.error));
        printSample(*setup.printer);
        // The second receipt goes through the same printer object; the counts of two below would
        // be one if a job replaced the file's earlier content.
        printSample(*setup.printer);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is read while the printer still exists, so a job's bytes must have reached it
        // by the time endTransaction reports success. Both jobs are decoded as one continuous
        // stream.
        const printertest::DecodedJob both = TestDecoder::decode(file.readAll());
        QVERIFY2(both.error.isEmpty(), qPrintable(both.error));
        QCOMPARE(both.events.count(QStringLiteral("line Касовий чек ПРОДАЖ")), 2);
        QCOMPARE(both.events.count(QStringLiteral("cut")), 2);
        QCOMPARE(both.qrPayloads.size(), 2);
    }

    void fileBackendReportsWhatItCannotWrite() {
        QTemporaryDir dir;
        PrinterSetup setup =
            makeReceiptPrinter(QStringLiteral("file:") + dir.path(), QStringLiteral("epson-80"));
        QVERIFY(setup.printer);
        QVERIFY(ok(setup.printer->beginTransaction()));
        const PrintResult result = QCoro::waitFor(setup.printer->endTransaction());
        QVERIFY(!result.ok());
        QVERIFY2(result.reason().contains(dir.path()), qPrintable(result.reason()));
    }

    void factoryReadsTheSetting_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("link");  // what the made printer sends to; empty when none
        QTest::addColumn<QString>("error"); // a part of the error text; empty when none
        QTest::newRow("no printer") << ""
                                    << "epson-80"
                                    << ""
                                    << "";
        // With a blank target the profile name is not looked at, so even an unknown one gives no
        // error.
        QTest::newRow("blank is no printer") << "  "
                                             << "no-such"
                                             << ""
                                             << "";
        QTest::newRow("network") << "tcp://127.0.0.1:9100"
                                 << "epson-80"
                                 << "tcp://127.0.0.1:9100"
                                 << "";
        QTest::newRow("network, IPv6") << "tcp://[::1]:9100"
                                       << "generic-58"
                                       << "tcp://[::1]:9100"
                                       << "";
        QTest::newRow("device") << "/dev/usb/lp0"
                                << "epson-58"
                                << "/dev/usb/lp0"
                                << "";
        QTest::newRow("file") << "file:/tmp/receipts.bin"
                              << "epson-80"
                              << "file:/tmp/receipts.bin"
                              << "";
        QTest::newRow("network without a port") << "tcp://127.0.0.1"
                                                << "epson-80"
                                                << ""
                                                << "tcp://host:port";
        QTest::newRow("network with a path") << "tcp://127.0.0.1:9100/x"
                                             << "epson-80"
                                             << ""
                                             << "tcp://host:port";
        QTest::newRow("a relative name") << "lp0"
                                         << "epson-80"
                                         << ""
                                         << "device path";
        QTest::newRow("another scheme") << "http://127.0.0.1:9100"
                                        << "epson-80"
                                        << ""
                                        << "device path";
        // The target is valid here, so the error comes from the profile alone, and it must list
        // the names that would be accepted.
        QTest::newRow("unknown profile") << "/dev/usb/lp0"
                                         << "tm-u220"
                                         << ""
                                         << "epson-80, epson-80-cp1125";
    }
    void factoryReadsTheSetting() {
        QFETCH(QString, target);
        QFETCH(QString, profile);
        QFETCH(QString, link);
        QFETCH(QString, error);
        const PrinterSetup setup = makeReceiptPrinter(target, profile);
        // An empty string is contained in every text, so contains alone would let an unexpected
        // error pass. The second condition requires an error exactly where the table names one.
        QVERIFY2(setup.error.contains(error) && setup.error.isEmpty() == error.isEmpty(),
                 qPrintable(setup.error));
        // The cast gives null both when no printer was made and when it is of another type. In
        // either case the comparison below uses an empty description, which matches just the rows
        // that expect no link.
        const auto *made = dynamic_cast<const EscPosPrinter *>(setup.printer.get());
        QCOMPARE(made ? made->link().describe() : QString(), link);
        if (made)
            QCOMPARE(made->profile().name, profile);
    }

    void factoryReadsTheDrawer_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("drawer");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<std::optional<DrawerPin>>("made");
        QTest::addColumn<QString>("error");
        const QString tcp = QStringLiteral("tcp://127.0.0.1:9100");
        QTest::newRow("off") << tcp << "off"
                             << "2" << std::optional<DrawerPin>() << "";
        QTest::newRow("on, pin 2") << tcp << "on"
                                   << "2" << std::optional(DrawerPin::Pin2) << "";
        // The spaces around "on" are deliberate: the value is trimmed before it is compared.
        QTest::newRow("on, pin 5") << tcp << " on "
                                   << "5" << std::optional(DrawerPin::Pin5) << "";
        QTest::newRow("neither on nor off")
            << tcp << "yes"
            << "2" << std::optional<DrawerPin>() << "must be on or off, not yes";
        QTest::newRow("no such pin") << tcp << "on"
                                     << "3" << std::optional<DrawerPin>() << "must be 2 or 5, not 3";
        QTest::newRow("on without a printer") << ""
                                              << "on"
                                              << "2" << std::optional<DrawerPin>() << "names no printer";
        // With the drawer off, neither the missing printer nor the impossible pin 9 is reported;
        // the pin matters only once the drawer is on.
        QTest::newRow("off without a printer") << ""
                                               << "off"
                                               << "9" << std::optional<DrawerPin>() << "";
    }
    // A drawer setting that names no drawer the till can kick stops the program, saying what it takes.
    void factoryReadsTheDrawer() {
        QFETCH(QString, printer);
        QFETCH(QString, drawer);
        QFETCH(QString, pin);
        QFETCH(std::optional<DrawerPin>, made);
        QFETCH(QString, error);
        // Starting from the compiled defaults keeps the result independent of the machine's own
        // configuration, and the profile stays at its default.
        Settings settings = Settings::compiledDefaults();
        settings.printer = printer;
        settings.cashDrawer = drawer;
        settings.cashDrawerPin = pin;
        const PrinterSetup setup = makeReceiptPrinter(settings);
        QVERIFY2(setup.error.contains(error) && setup.error.isEmpty() == error.isEmpty(),
                 qPrintable(setup.error));
        QCOMPARE(setup.drawer, made);
        // An error anywhere, even in the drawer settings alone, leaves no printer behind, so a
        // caller cannot go on with half a setup. A blank printer setting gives none either,
        // without an error.
        QCOMPARE(setup.printer != nullptr, error.isEmpty() && !printer.isEmpty());
    }

    void recordingDoubleKeepsCallsAndFailsOnRequest() {
        RecordingReceiptPrinter recording;
        // The failure is tied to one kind of operation, so the calls before the end still succeed
        // and the text given here comes back as the reason.
        recording.failures.insert(PrinterOperation::EndTransaction, QStringLiteral("paper jam"));
        QVERIFY(ok(recording.beginTransaction()));
        QVERIFY(ok(recording.printRow({{QStringLiteral("Решта:"), 20, PrintAlignment::Left},
                                       {QStringLiteral("180.00"), 10, PrintAlignment::Right}})));
        QVERIFY(ok(recording.lineWrap(4)));
        const PrintResult end = QCoro::waitFor(recording.endTransaction());
        QCOMPARE(end.reason(), QStringLiteral("paper jam"));
        // The failed end is in the list too: a call is recorded whether or not it succeeds. Row
        // widths appear as the shares passed in, not scaled to any paper.
        QCOMPARE(recording.described(),
                 (QStringList{"begin", "row [20 left \"Решта:\"] [10 right \"180.00\"]", "wrap 4", "end"}));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestPrinterBackends)
#include "tst_printerBackends.moc"
