// tovira-printer as the demo runs it: a child process that the till's ESC/POS printer talks to over TCP.
#include "platform/printer/escPosPrinter.h"
#include "printer/simulatorProcess.h"
#include "support/testMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;
using namespace std::chrono_literals;
using printertest::readUntil;

namespace {

// The build has to define the macro as a string literal, since QStringLiteral accepts nothing
// else.
QString executable() {
    return QStringLiteral(TOVIRA_PRINTER_EXE);
}

// Runs one printer call to its end and keeps only whether it succeeded. The task is moved because
// a coroutine task cannot be copied. Where the reason matters, the tests call QCoro::waitFor
// themselves.
bool ok(QCoro::Task<PrintResult> task) {
    return QCoro::waitFor(std::move(task)).ok();
}

// Binds the shared simulator helper to this program's executable, so that a test passes just the
// arguments.
struct Simulator : printertest::Simulator {
    explicit Simulator(const QStringList &arguments)
        : printertest::Simulator(executable(), arguments) {}
};

} // namespace

// Two of the tests start the simulator, print to it through the printer it hands out and read what
// it shows on its output. The third starts the bare process, because with bad arguments it must
// exit instead of serving.
class TestPrinterProcess : public QObject {
    Q_OBJECT
private slots:
    // In the expected paper "|" marks the edges, "*" a bold line and ">" something other than
    // text. A line is 32 characters wide on 58 mm and 48 on 80 mm: the 22 letters of the heading
    // get 5 or 13 spaces on each side, and the 19 of the next text are followed by 13 or 29.
    void showsTheReceiptItWasSent_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("expected");
        // Shared by the two profiles that draw the code with the printer's own QR command.
        const QString qr = " >[QR code, model 2, module 5, level M: https://cabinet.example/c/9]";
        QTest::newRow("58 mm, Windows-1251")
            << "epson-58"
            << QStringList{" |     Касовий чек ПОВЕРНЕННЯ     |",
                           " |Еквайр: Ґґ Її Єє Іі" + QString(13, QLatin1Char(' ')) + "|",
                           "*|СУМА:                      45.00|",
                           qr,
                           " |                                |",
                           " >[drawer kick: pin 2, 50 ms on, 500 ms off]",
                           " >[cut]"};
        // The POS-58 firmware has no QR command: the code arrives as a picture, 37 modules of 5 dots.
        QTest::newRow("58 mm, no native QR")
            << "generic-58"
            << QStringList{" |     Касовий чек ПОВЕРНЕННЯ     |",
                           " |Еквайр: Ґґ Її Єє Іі" + QString(13, QLatin1Char(' ')) + "|",
                           "*|СУМА:                      45.00|",
                           " >[raster image 192 x 185 dots]",
                           " |                                |",
                           " >[drawer kick: pin 2, 100 ms on, 500 ms off]",
                           " >[cut]"};
        const QString blank(48, QLatin1Char(' '));
        QTest::newRow("80 mm, CP1125")
            << "epson-80-cp1125"
            << QStringList{" |             Касовий чек ПОВЕРНЕННЯ             |",
                           " |Еквайр: Ґґ Її Єє Іі" + QString(29, QLatin1Char(' ')) + "|",
                           "*|СУМА:                                      45.00|",
                           qr,
                           " |" + blank + "|",
                           " >[drawer kick: pin 2, 50 ms on, 500 ms off]",
                           " >[cut]"};
    }
    void showsTheReceiptItWasSent() {
        QFETCH(QString, profile);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString paperFile = dir.filePath(QStringLiteral("paper.txt"));
        // The simulator and the printer get the same profile, so the bytes are read with the code
        // page and width they were written for.
        Simulator simulator({"--profile", profile, "--output", paperFile});
        QVERIFY(simulator.port != 0);
        const auto printer = simulator.printer(profile);
        QVERIFY(ok(printer->initialise()));
        QVERIFY(ok(printer->beginTransaction()));
        QVERIFY(ok(printer->setAlignment(PrintAlignment::Centre)));
        // Both texts go out under centre alignment, yet the expected paper centres the heading and
        // starts the second text at the left edge.
        QVERIFY(ok(printer->printText(QStringLiteral("Касовий чек ПОВЕРНЕННЯ"))));
        QVERIFY(ok(printer->printText(QStringLiteral("Еквайр: Ґґ Її Єє Іі"))));
        QVERIFY(ok(printer->boldOn()));
        // The widths add up to 30, but the expected row fills all 32 or 48 characters, so they act
        // as shares of the paper and not as fixed columns.
        QVERIFY(ok(printer->printRow({{QStringLiteral("СУМА:"), 20, PrintAlignment::Left},
                                      {QStringLiteral("45.00"), 10, PrintAlignment::Right}})));
        QVERIFY(ok(printer->boldOff()));
        QVERIFY(ok(printer->setAlignment(PrintAlignment::Centre)));
        // On generic-58 the code becomes a picture: 37 modules of 5 dots make 185 dots, and a
        // raster row holds whole bytes, so the width grows to 24 x 8 = 192 while the height stays
        // 185.
        QVERIFY(ok(printer->printQrCode(QStringLiteral("https://cabinet.example/c/9"))));
        QVERIFY(ok(printer->lineWrap(1)));
        QVERIFY(ok(printer->openDrawer(DrawerPin::Pin2)));
        QVERIFY(ok(printer->cut()));
        QVERIFY(ok(printer->endTransaction()));

        const QByteArray output = readUntil(simulator.process, "=== end of job 1", simulator.rest);
        // Whatever the simulator wrote before the job is cut off, and the job's own heading line
        // is removed below, so index 0 is the first line of paper.
        const QString paper = QString::fromUtf8(output.mid(output.indexOf("=== job 1")));
        QStringList lines = paper.split(QLatin1Char('\n'));
        lines.removeFirst();
        QCOMPARE(lines.mid(0, expected.size()), expected);
        // The end marker must follow directly, which rules out extra lines. value() gives an empty
        // string past the end, so output that is too short fails the check instead of reading out
        // of range.
        QVERIFY(lines.value(expected.size()).startsWith(QStringLiteral("=== end of job 1: ")));
        QFile file(paperFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is read after the end marker has been seen on the output. It has to hold the
        // same lines as one unbroken block; the text around them is not compared.
        QVERIFY(file.readAll().contains(expected.join(QLatin1Char('\n')).toUtf8()));
    }

    // An empty `shown` skips the check of the simulator's output, as in the refusing row. The
    // out-of-paper row still expects the text on the paper: the job is shown although its result
    // is a failure.
    void playsAFailingPrinter_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("switched off")
            << QStringList{"--mode", "refuse"} << "refused the connection" << QByteArray();
        QTest::newRow("hangs up") << QStringList{"--mode", "close"} << "closed the connection before it"
                                  << QByteArray("hung up at once");
        QTest::newRow("stays silent")
            << QStringList{"--mode", "silent"} << "within 300 ms" << QByteArray("left unread");
        QTest::newRow("out of paper") << QStringList{"--paper-out"} << "out of paper" << QByteArray("|Кава");
    }
    void playsAFailingPrinter() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, failure);
        QFETCH(QByteArray, shown);
        Simulator simulator(arguments);
        QVERIFY(simulator.port != 0);
        // The "stays silent" row looks for these 300 ms in the reason, so the two must change
        // together.
        const auto printer = simulator.printer(QStringLiteral("epson-80"), {300ms, 300ms});
        // Even against a simulator that refuses connections these two calls must succeed; the
        // failure is reported when the transaction ends.
        QVERIFY(ok(printer->beginTransaction()));
        QVERIFY(ok(printer->printText(QStringLiteral("Кава"))));
        const PrintResult end = QCoro::waitFor(printer->endTransaction());
        QVERIFY(!end.ok());
        QVERIFY2(end.reason().contains(failure), qPrintable(end.reason()));
        if (!shown.isEmpty())
            QVERIFY(readUntil(simulator.process, shown, simulator.rest).contains(shown));
    }

    void rejectsBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        // The option that the error message must mention.
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("unknown profile") << QStringList{"--profile", "tm-u220"} << QByteArray("--profile");
        QTest::newRow("unknown mode") << QStringList{"--mode", "jam"} << QByteArray("--mode");
        QTest::newRow("port not a number") << QStringList{"--port", "lp0"} << QByteArray("--port");
    }
    void rejectsBadArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, named);
        QProcess process;
        process.start(executable(), arguments);
        // Waits up to Qt's default of 30 seconds. A simulator that accepted the bad argument and
        // went on serving would not finish, and the test would fail here.
        QVERIFY(process.waitForFinished());
        // Bad arguments have to end with code 2 and a message on standard error, not on standard
        // output.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains(named));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestPrinterProcess)
#include "tst_printerProcess.moc"
