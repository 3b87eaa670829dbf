// Printing a check from a screen: a failed run is told to the cashier, who can print again.
#include "common/printCheck.h"
#include "platform/dialogs.h"
#include "platform/receiptPrinter.h"
#include "support/receiptSamples.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira;

namespace {

const QString footer = QStringLiteral("tovira.example/till");

// Runs the printing coroutine to its end, so the caller can look at the printer's calls and the
// dialogs straight away. True means the check was printed.
bool printOnce(ReceiptPrinter *printer, Dialogs &dialogs, QObject *screen) {
    return QCoro::waitFor(printCheck(printer, receiptsamples::fiscalSale(), footer, dialogs, screen));
}

} // namespace

class TestPrintCheck : public QObject {
    Q_OBJECT
private slots:
    void failureIsShownAndPrintingAgainWorks() {
        RecordingReceiptPrinter printer;
        // The failure is set on the closing operation, so the run breaks only at its end and must
        // still count as not printed.
        printer.failures.insert(PrinterOperation::EndTransaction,
                                QStringLiteral("the printer at tcp://127.0.0.1:9100 is out of paper"));
        RecordingDialogs dialogs;
        QObject screen;

        QVERIFY(!printOnce(&printer, dialogs, &screen));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("Принтер"));
        QVERIFY2(dialogs.shown.first().message.contains(QStringLiteral("is out of paper")),
                 qPrintable(dialogs.shown.first().message));
        QVERIFY(!dialogs.shown.first().twoButtons);

        printer.failures.clear();
        // Forgets the failed run's calls, so that the first and last ones below belong to the
        // second run: a repeat must start again from "initialise", not carry on from where it
        // broke.
        printer.calls.clear();
        QVERIFY(printOnce(&printer, dialogs, &screen));
        QCOMPARE(dialogs.shown.size(), 1); // nothing more to say
        const QStringList described = printer.described();
        QCOMPARE(described.first(), QStringLiteral("initialise"));
        QCOMPARE(described.last(), QStringLiteral("end"));
        QVERIFY(described.contains(QStringLiteral("text \"") + footer + QLatin1Char('"')));
    }

    void noPrinterIsSaid() {
        RecordingDialogs dialogs;
        QObject screen;
        // A null printer is a legal argument: it gives false and a message, not a crash.
        QVERIFY(!printOnce(nullptr, dialogs, &screen));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("Принтер"));
        QCOMPARE(dialogs.shown.first().message, QStringLiteral("Принтер не налаштовано"));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestPrintCheck)
#include "tst_printCheck.moc"
