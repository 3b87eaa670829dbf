// The till's receipt printing as main.cpp builds it: the printer named by the settings, the footer from
// the settings, a failed run told to the cashier, and one run at a time on the printer.
#include "common/printerReceiptPrinting.h"
#include "platform/dialogs.h"
#include "platform/printer/printerFactory.h"
#include "printer/simulatorProcess.h"
#include "receipt/receipt.h"
#include "settings/settings.h"
#include "support/receiptSamples.h"
#include "support/testMain.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QTest>

using namespace tovira;

namespace {

const QString footer = QStringLiteral("tovira.example/till");

Settings printerSettings(quint16 port) {
    Settings settings = Settings::compiledDefaults();
    settings.printer = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    settings.printerProfile = QStringLiteral("epson-80");
    settings.receiptFooter = footer;
    return settings;
}

// The paper's lines without the bold mark and the frame.
QStringList paperLines(const QByteArray &output) {
    QStringList lines;
    for (const QString &line : QString::fromUtf8(output).split(QLatin1Char('\n')))
        lines << line.mid(1).remove(QLatin1Char('|')).trimmed();
    return lines;
}

// Records every call, but holds each job at its end until the test lets it go, as a printer on a
// slow network does.
class HeldPrinter final : public QObject, public ReceiptPrinter {
    Q_OBJECT
public:
    QCoro::Task<PrintResult> initialise() override { return recorder.initialise(); }
    QCoro::Task<PrintResult> beginTransaction() override { return recorder.beginTransaction(); }
    QCoro::Task<PrintResult> endTransaction() override {
        ++held;
        co_await qCoro(this, &HeldPrinter::released);
        co_return co_await recorder.endTransaction();
    }
    QCoro::Task<PrintResult> setAlignment(PrintAlignment alignment) override {
        return recorder.setAlignment(alignment);
    }
    QCoro::Task<PrintResult> printText(QString text) override { return recorder.printText(std::move(text)); }
    QCoro::Task<PrintResult> printRow(QList<PrintColumn> columns) override {
        return recorder.printRow(std::move(columns));
    }
    QCoro::Task<PrintResult> printQrCode(QString payload) override {
        return recorder.printQrCode(std::move(payload));
    }
    QCoro::Task<PrintResult> separatorLine() override { return recorder.separatorLine(); }
    QCoro::Task<PrintResult> lineWrap(int lines) override { return recorder.lineWrap(lines); }
    QCoro::Task<PrintResult> boldOn() override { return recorder.boldOn(); }
    QCoro::Task<PrintResult> boldOff() override { return recorder.boldOff(); }
    QCoro::Task<PrintResult> cut() override { return recorder.cut(); }
    QCoro::Task<PrintResult> openDrawer(DrawerPin pin) override { return recorder.openDrawer(pin); }

    RecordingReceiptPrinter recorder;
    int held = 0;

signals:
    void released();
};

QStringList describedReceipt(const Check &check) {
    QStringList described;
    for (const PrinterCall &call : receiptOperations(check, ReceiptOptions{footer}))
        described << call.describe();
    return described;
}

} // namespace

class TestReceiptPrinting : public QObject {
    Q_OBJECT
private slots:
    // The issued check's receipt on the network printer of the settings, with the settings' footer.
    void receiptComesOutOnTheConfiguredPrinter() {
        printertest::Simulator simulator(QStringLiteral(TOVIRA_PRINTER_EXE), {"--profile", "epson-80"});
        QVERIFY(simulator.port != 0);
        PrinterSetup setup = makeReceiptPrinter(printerSettings(simulator.port));
        QVERIFY2(setup.printer, qPrintable(setup.error));
        RecordingDialogs dialogs;
        PrinterReceiptPrinting printing(*setup.printer, footer, dialogs);
        const Check check = receiptsamples::fiscalSale();

        QCoro::waitFor(printing.printReceipt(check));

        QVERIFY(dialogs.shown.isEmpty());
        const QByteArray output = printertest::readUntil(simulator.process, "=== end of job", simulator.rest);
        const QStringList lines = paperLines(output);
        for (const QString &expected :
             {QStringLiteral("Касовий чек ПРОДАЖ"), QStringLiteral("ЧЕК № ФН:3018765432 ВН:154"), footer})
            QVERIFY2(lines.contains(expected), qPrintable(expected + "\n---\n" + QString::fromUtf8(output)));
        QVERIFY(lines.contains(QRegularExpression(QStringLiteral("^Сплачено: +500.00$"))));
        QVERIFY(QString::fromUtf8(output).contains(QStringLiteral("level M: ") + check.fiscal_link + ']'));
    }

    // A printer that cannot print: the cashier reads why in "Принтер", and the next receipt is tried
    // again rather than left waiting behind the failed one.
    void failedRunIsToldAndTheNextIsTried_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing listens") << QStringList{"--mode", "refuse"};
        QTest::newRow("hangs up at once") << QStringList{"--mode", "close"};
        QTest::newRow("out of paper") << QStringList{"--paper-out"};
    }

    void failedRunIsToldAndTheNextIsTried() {
        QFETCH(QStringList, arguments);
        printertest::Simulator simulator(QStringLiteral(TOVIRA_PRINTER_EXE),
                                         QStringList{"--profile", "epson-80"} + arguments);
        QVERIFY(simulator.port != 0);
        PrinterSetup setup = makeReceiptPrinter(printerSettings(simulator.port));
        QVERIFY2(setup.printer, qPrintable(setup.error));
        RecordingDialogs dialogs;
        PrinterReceiptPrinting printing(*setup.printer, footer, dialogs);

        for (int run = 1; run <= 2; ++run) {
            QCoro::waitFor(printing.printReceipt(receiptsamples::fiscalSale()));
            QCOMPARE(dialogs.shown.size(), run);
            QCOMPARE(dialogs.shown.last().title, QStringLiteral("Принтер"));
            const QString prefix = QStringLiteral("Чек не надруковано: ");
            QVERIFY2(dialogs.shown.last().message.startsWith(prefix) &&
                         dialogs.shown.last().message.size() > prefix.size(),
                     qPrintable(dialogs.shown.last().message));
        }
    }

    // A receipt asked for while another is still going out waits for it: the printer sees two whole
    // receipts, one after the other.
    void runsWaitForEachOther() {
        HeldPrinter printer;
        RecordingDialogs dialogs;
        PrinterReceiptPrinting printing(printer, footer, dialogs);
        const Check first = receiptsamples::fiscalSale();
        const Check second = receiptsamples::cardRefund();

        QCoro::Task<> firstRun = printing.printReceipt(first);
        QCoro::Task<> secondRun = printing.printReceipt(second);
        QCOMPARE(printer.held, 1);
        QCOMPARE(printer.recorder.described(), describedReceipt(first).mid(0, printer.recorder.calls.size()));
        QCOMPARE(printer.recorder.calls.size(), describedReceipt(first).size() - 1);

        emit printer.released();
        QTRY_COMPARE(printer.held, 2);
        emit printer.released();
        QCoro::waitFor(std::move(firstRun));
        QCoro::waitFor(std::move(secondRun));

        QCOMPARE(printer.recorder.described(), describedReceipt(first) + describedReceipt(second));
        QVERIFY(dialogs.shown.isEmpty());
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestReceiptPrinting)
#include "tst_receiptPrinting.moc"
