// A whole receipt sent over TCP to tovira-printer, read back from the paper it shows.
#include "printer/simulatorProcess.h"
#include "receipt/receipt.h"
#include "support/receiptSamples.h"
#include "support/testMain.h"

#include <QTest>
#include <algorithm>

using namespace tovira;

// The test follows a single path: start the simulator, send one refund check through a real
// printer object, then judge only the text the simulator writes back. Text checks use the stripped
// lines, while bold, QR and cut checks need the raw output.
class TestReceiptOnPrinter : public QObject {
    Q_OBJECT
private slots:
    void printerShowsTheReceipt() {
        printertest::Simulator simulator(QStringLiteral(TOVIRA_PRINTER_EXE), {"--profile", "epson-80"});
        QVERIFY(simulator.port != 0);
        const auto printer = simulator.printer(QStringLiteral("epson-80"));
        const Check check = receiptsamples::cardRefund();
        // waitFor runs the event loop until the coroutine ends, so the printer's result is known
        // before any output is read.
        const PrintResult result = QCoro::waitFor(
            printReceipt(*printer, check, ReceiptOptions{QStringLiteral("tovira.example/till")}));
        QVERIFY2(result.ok(), qPrintable(result.reason()));

        const QByteArray output = printertest::readUntil(simulator.process, "=== end of job", simulator.rest);
        const QString paper = QString::fromUtf8(output);
        // The marker is checked first, so truncated output fails here with the paper shown rather
        // than at a missing text below.
        QVERIFY2(paper.contains(QStringLiteral("=== end of job")), qPrintable(paper));
        QStringList lines;
        // For example "*|СУМА:" loses its first column, then every bar, and becomes "СУМА:". The
        // comparisons below therefore match whole lines, not fragments.
        for (const QString &line : paper.split(QLatin1Char('\n')))
            lines << line.mid(1).remove(QLatin1Char('|')).trimmed(); // drop the bold mark and the frame
        for (const char *text :
             {"ТОВ \"Світанок\"", "Касовий чек ПОВЕРНЕННЯ", "Вино біле сухе", "Акцизна марка: AAAB123457",
              "БЕЗГОТІВКОВА 225.50 грн.", "Термінал: S1T00731", "Платіжна система: MASTERCARD",
              "ЧЕК № ФН:3018765470 ВН:161", "Касир: Олена Петренко", "ФН ПРРО:4000123456 ЛН ПРРО:3",
              "Фіскальний чек", "tovira.example/till"})
            QVERIFY2(lines.contains(QString::fromUtf8(text)),
                     qPrintable(QString::fromUtf8(text) + "\n---\n" + paper));
        QCOMPARE(lines.count(QStringLiteral("Касовий чек ПОВЕРНЕННЯ")), 2);
        // Only the two ends are matched, which leaves the padding between price and total free.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("1 X 225.50 ")) &&
                   line.endsWith(QStringLiteral(" 225.50 АБ"));
        }));
        QVERIFY(paper.contains(QStringLiteral("*|СУМА:"))); // the sum in bold
        QVERIFY2(paper.contains(QStringLiteral("[QR code, model 2, module 5, level M: ") + check.fiscal_link +
                                QLatin1Char(']')),
                 qPrintable(paper));
        QVERIFY(paper.contains(QStringLiteral(">[cut]")));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestReceiptOnPrinter)
#include "tst_receiptOnPrinter.moc"
