// The ESC/POS printer against peers on loopback: a network printer that prints, refuses, hangs
// up or stays silent, and a printer device (a named pipe standing in for /dev/usb/lp0).
#include "platform/printer/escPosPrinter.h"
#include "printer/escPosTestDecoder.h"
#include "support/testMain.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovira;
using namespace std::chrono_literals;
using printertest::TestDecoder;

namespace {

// Both limits are 300 ms, and the rows that wait for a timeout look for "within 300 ms" in the
// reason, so a new value here needs the same change in those texts.
constexpr PrinterTimeLimits kShortLimits{300ms, 300ms};

// A raw-port printer as the test scripts it.
class PrinterPeer : public QObject {
public:
    // Answer replies to a status request, Close hangs up as soon as it accepts, Silent keeps the
    // connection open and writes nothing back, and Refuse stops listening before a printer can
    // connect.
    enum class Mode { Answer, Close, Silent, Refuse };

    PrinterPeer(Mode mode, char status)
        : m_mode(mode)
        , m_status(status) {
        m_server.listen(QHostAddress::LocalHost, 0);
        // Listening on port 0 lets the system choose a free port. The number has to be read before
        // the close below, since a server that is not listening reports port 0. In Refuse mode it
        // then names a port without a listener, and the connection is turned down.
        port = m_server.serverPort();
        if (mode == Mode::Refuse)
            m_server.close();
        // The peer shares its thread with the printer, so it accepts and answers while
        // QCoro::waitFor runs the event loop for a printer call.
        connect(&m_server, &QTcpServer::newConnection, this, &PrinterPeer::accept);
    }

    quint16 port = 0;
    QByteArray received;

private:
    void accept() {
        QTcpSocket *socket = m_server.nextPendingConnection();
        socket->setParent(this);
        // Silent has no branch here: its socket stays open as the peer's child, with no reader and
        // no reply.
        if (m_mode == Mode::Close)
            socket->close();
        else if (m_mode == Mode::Answer)
            connect(socket, &QIODevice::readyRead, this, [this, socket] { read(socket); });
    }

    void read(QTcpSocket *socket) {
        received += socket->readAll();
        // TCP may deliver the job in several pieces, so the check looks at the end of everything
        // collected so far, not at one read. The three bytes are ESC/POS status request 4, and
        // they get a reply only when nothing follows them in the buffer.
        if (received.endsWith(QByteArray("\x10\x04\x04", 3)))
            socket->write(QByteArray(1, m_status));
    }

    QTcpServer m_server;
    Mode m_mode;
    char m_status;
};

// The results of the first four calls are dropped. The caller sees just the one from
// endTransaction(), so a refused connection or missing paper has to surface there.
void printSample(ReceiptPrinter &printer, PrintResult *end) {
    QCoro::waitFor(printer.beginTransaction());
    QCoro::waitFor(printer.printText(QStringLiteral("Касовий чек ПОВЕРНЕННЯ")));
    QCoro::waitFor(printer.printQrCode(QStringLiteral("https://cabinet.example/c/7")));
    QCoro::waitFor(printer.cut());
    *end = QCoro::waitFor(printer.endTransaction());
}

// A listening socket whose queue is full: a further connection attempt gets no answer at all.
struct FullListener {
    FullListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so bind() picks a free one. getsockname() then
        // writes the real port back into the same variable, which the fillers connect to.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd, 0);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        for (int &filler : fillers) {
            // Non-blocking, because a blocking connect() would hang the constructor once the queue
            // is full. The fillers stay open until the destructor, which keeps the queue occupied
            // for the whole test.
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
    }
    ~FullListener() {
        for (int filler : fillers)
            ::close(filler);
        ::close(fd);
    }
    int fd = -1;
    int fillers[3] = {-1, -1, -1};
    quint16 port = 0;
};

} // namespace

// The network tests run an EscPosPrinter over a TcpPrinterLink, the device tests over a
// DevicePrinterLink on a named pipe. They judge a job by the result of endTransaction() and, where
// bytes arrive, by what TestDecoder reads from them.
class TestPrinterNetwork : public QObject {
    Q_OBJECT
private slots:
    void networkPrinter_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<char>("status");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("failure"); // a part of the reason; empty when the job went through
        const auto answer = int(PrinterPeer::Mode::Answer);
        QTest::newRow("prints and confirms") << answer << char(0x12) << true << "";
        // 0x72 differs from the confirming 0x12 only by 0x60, that is in bits 5 and 6, so the same
        // peer turns from success to failure through the status byte alone.
        QTest::newRow("out of paper") << answer << char(0x72) << true << "out of paper";
        QTest::newRow("refuses") << int(PrinterPeer::Mode::Refuse) << char(0) << true
                                 << "refused the connection";
        QTest::newRow("accepts, then hangs up")
            << int(PrinterPeer::Mode::Close) << char(0) << true << "closed the connection before it";
        QTest::newRow("never answers")
            << int(PrinterPeer::Mode::Silent) << char(0) << true << "confirmed the job within 300 ms";
        // A printer that never answers status requests is taken at its word once the job is handed over.
        QTest::newRow("not asked to confirm") << int(PrinterPeer::Mode::Silent) << char(0) << false << "";
    }
    void networkPrinter() {
        QFETCH(int, mode);
        QFETCH(char, status);
        QFETCH(bool, confirm);
        QFETCH(QString, failure);
        // The peer comes first because the link needs its port, and being declared first it also
        // outlives the printer.
        PrinterPeer peer(PrinterPeer::Mode(mode), status);
        EscPosPrinter printer(
            *findPrinterProfile(QStringLiteral("epson-80")),
            std::make_unique<TcpPrinterLink>(QStringLiteral("127.0.0.1"), peer.port, confirm, kShortLimits));
        PrintResult end;
        printSample(printer, &end);
        QCOMPARE(end.ok(), failure.isEmpty());
        QVERIFY2(end.reason().contains(failure), qPrintable(end.reason()));
        // A failure must also name the host and port, so that the reason tells which printer it
        // concerns.
        if (!failure.isEmpty())
            QVERIFY2(end.reason().contains(QStringLiteral("127.0.0.1:%1").arg(peer.port)),
                     qPrintable(end.reason()));
        // Only an Answer peer collects bytes. The out-of-paper row is decoded too: its job arrives
        // whole although the result is a failure.
        if (PrinterPeer::Mode(mode) == PrinterPeer::Mode::Answer) {
            const printertest::DecodedJob job = TestDecoder::decode(peer.received);
            QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
            QVERIFY(job.events.contains(QStringLiteral("line Касовий чек ПОВЕРНЕННЯ")));
            QCOMPARE(job.events.last(), QStringLiteral("status 4"));
        }
    }

    void connectionThatNeverOpensMeetsTheLimit() {
        FullListener listener;
        // The limits here are 200 ms, not kShortLimits, and the expected reason repeats that
        // number.
        EscPosPrinter printer(*findPrinterProfile(QStringLiteral("epson-58")),
                              std::make_unique<TcpPrinterLink>(QStringLiteral("127.0.0.1"), listener.port,
                                                               true, PrinterTimeLimits{200ms, 200ms}));
        PrintResult end;
        printSample(printer, &end);
        QVERIFY(!end.ok());
        QVERIFY2(end.reason().contains(
                     QStringLiteral("no connection to the printer at tcp://127.0.0.1:%1 within 200 ms")
                         .arg(listener.port)),
                 qPrintable(end.reason()));
    }

    void deviceTakesTheJob() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("lp0")));
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // The reading end must be open before the printer opens the pipe for writing, as a
        // non-blocking open for writing fails without a reader. O_NONBLOCK lets this open return
        // although no writer exists yet.
        const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        EscPosPrinter printer(
            *findPrinterProfile(QStringLiteral("epson-58")),
            std::make_unique<DevicePrinterLink>(QString::fromLocal8Bit(path), kShortLimits));
        PrintResult end;
        printSample(printer, &end);
        QVERIFY2(end.ok(), qPrintable(end.reason()));
        QByteArray received(4096, '\0');
        // The job waits in the pipe until this single read, which takes at most 4096 bytes;
        // resize() then trims the buffer to the count read.
        received.resize(::read(reader, received.data(), received.size()));
        ::close(reader);
        const printertest::DecodedJob job = TestDecoder::decode(received);
        QVERIFY2(job.error.isEmpty(), qPrintable(job.error));
        QCOMPARE(job.lines.first(), QStringLiteral("Касовий чек ПОВЕРНЕННЯ"));
        // A device job ends with the cut, while the network job above ends with a status request.
        QCOMPARE(job.events.last(), QStringLiteral("cut"));
    }

    void deviceFailures_data() {
        QTest::addColumn<bool>("reader");
        // The length of one printed text. A Linux pipe holds 65536 bytes by default, so 200000
        // letters of one byte each cannot fit.
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("failure");
        QTest::newRow("nobody at the device") << false << 10 << "cannot open the printer";
        // More than a pipe holds, to a reader that never reads.
        QTest::newRow("device that stops taking bytes")
            << true << 200000 << "did not take the job within 300 ms";
    }
    void deviceFailures() {
        QFETCH(bool, reader);
        QFETCH(int, characters);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("lp0")));
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        const int fd = reader ? ::open(path.constData(), O_RDONLY | O_NONBLOCK) : -1;
        EscPosPrinter printer(
            *findPrinterProfile(QStringLiteral("epson-58")),
            std::make_unique<DevicePrinterLink>(QString::fromLocal8Bit(path), kShortLimits));
        // Starting the job and adding text must succeed even with nobody at the device; the
        // failure belongs to endTransaction().
        QVERIFY(QCoro::waitFor(printer.beginTransaction()).ok());
        QVERIFY(QCoro::waitFor(printer.printText(QString(characters, QLatin1Char('x')))).ok());
        const PrintResult end = QCoro::waitFor(printer.endTransaction());
        // Closed before the checks, because a failing QVERIFY returns from the function at once
        // and would leave the descriptor open.
        if (fd >= 0)
            ::close(fd);
        QVERIFY(!end.ok());
        QVERIFY2(end.reason().contains(failure), qPrintable(end.reason()));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestPrinterNetwork)
#include "tst_printerNetwork.moc"
