/*
 * Carries a finished job to a network printer, a device or a file, and reports the outcome as a
 * PrintResult. The network and device links are coroutines that try, then sleep in a Waker until a
 * Qt signal or the deadline wakes them, then check again. They copy the members they need before
 * the first wait, because the link may be destroyed meanwhile. The file link writes straight
 * through without waiting.
 */
#include "platform/printer/printerLinks.h"

#include "platform/printer/escPosCommands.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace tovira {

namespace {

using std::chrono::milliseconds;

// Wakes the waiting coroutine once per wait, however many of the watched signals fire meanwhile.
class Waker : public QObject {
    Q_OBJECT
public:
    // Disarms before emitting, so a second signal in the same wait does nothing. Pokes between
    // waits are dropped, which loses nothing because the loops using a Waker retry their condition
    // or write before they wait again.
    void poke() {
        if (m_armed) {
            m_armed = false;
            emit woke();
        }
    }
    // False when `limit` passed first.
    QCoro::Task<bool> wait(milliseconds limit) {
        m_armed = true;
        // The deadline can run out between the caller's check and this line, leaving 0 ms; the
        // lower bound keeps the timeout positive.
        const auto woken = co_await qCoro(this, &Waker::woke, std::max(limit, milliseconds(1)));
        m_armed = false;
        co_return woken.has_value();
    }
signals:
    void woke();

private:
    bool m_armed = false;
};

milliseconds remaining(const QDeadlineTimer &deadline) {
    return milliseconds(deadline.remainingTime());
}

// Dropped covers a connection that was never made as well as one that was lost.
enum class SocketWait { Ready, Dropped, TimedOut };

// Waits until `ready` holds; a socket that drops or a deadline that passes ends the wait first.
QCoro::Task<SocketWait> waitUntil(QTcpSocket &socket, std::function<bool()> ready, milliseconds limit) {
    // The waker is the context object of the connections below, so they end with it when this
    // coroutine finishes, while the socket lives on.
    Waker waker;
    const auto poke = [&waker] { waker.poke(); };
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &waker, poke);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &waker, poke);
    QObject::connect(&socket, &QIODevice::readyRead, &waker, poke);
    QObject::connect(&socket, &QIODevice::bytesWritten, &waker, poke);
    // One deadline spans all rounds of the loop: with a limit of 10000 ms, a signal after 4000 ms
    // that does not satisfy `ready` leaves about 6000 ms for the next wait.
    const QDeadlineTimer deadline(limit);
    while (true) {
        // Checked before the socket state, so an answer already in the buffer counts even if the
        // printer has closed the connection since.
        if (ready())
            co_return SocketWait::Ready;
        if (socket.state() == QAbstractSocket::UnconnectedState)
            co_return SocketWait::Dropped;
        // The last look at `ready` accepts a condition that came true just as the time ran out.
        if (deadline.hasExpired() || !co_await waker.wait(remaining(deadline)))
            co_return ready() ? SocketWait::Ready : SocketWait::TimedOut;
    }
}

PrintResult connectFailure(const QTcpSocket &socket, SocketWait wait, const QString &where,
                           milliseconds limit) {
    if (wait == SocketWait::TimedOut)
        return PrintResult::failed(
            QStringLiteral("no connection to the printer at %1 within %2 ms").arg(where).arg(limit.count()));
    if (socket.error() == QAbstractSocket::ConnectionRefusedError)
        return PrintResult::failed(QStringLiteral("the printer at %1 refused the connection").arg(where));
    return PrintResult::failed(
        QStringLiteral("cannot connect to the printer at %1: %2").arg(where, socket.errorString()));
}

PrintResult transferFailure(SocketWait wait, const QString &what, const QString &where, milliseconds limit) {
    if (wait == SocketWait::TimedOut)
        return PrintResult::failed(
            QStringLiteral("the printer at %1 %2 within %3 ms").arg(where, what).arg(limit.count()));
    return PrintResult::failed(
        QStringLiteral("the printer at %1 closed the connection before it %2").arg(where, what));
}

// Writes what it can without a SIGPIPE ending the program when the reader of a pipe has gone.
ssize_t writeQuietly(int fd, const char *data, size_t size) {
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocks the signal for this thread only. A SIGPIPE raised by the write goes to the writing
    // thread, so it stays pending here instead of ending the program.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE) {
        // Takes the pending SIGPIPE off with a zero timeout; otherwise it would be delivered as
        // soon as the old mask is restored.
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The calls since the write may have changed errno, and the caller reads it to tell a full
    // device from a real failure.
    errno = error;
    return written;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TcpPrinterLink::TcpPrinterLink(QString host, quint16 port, bool confirm, PrinterTimeLimits limits)
    : m_host(std::move(host))
    , m_port(port)
    , m_confirm(confirm)
    , m_limits(limits) {}

QString TcpPrinterLink::describe() const {
    // A colon in the host marks an IPv6 address, which needs brackets to keep its last group apart
    // from the port.
    const bool ipv6 = m_host.contains(QLatin1Char(':'));
    return QStringLiteral("tcp://%1:%2")
        .arg(ipv6 ? QLatin1Char('[') + m_host + QLatin1Char(']') : m_host)
        .arg(m_port);
}

QCoro::Task<PrintResult> TcpPrinterLink::send(QByteArray job) {
    // Copies: the link may go away while the job is on its way.
    const QString where = describe();
    const PrinterTimeLimits limits = m_limits;
    const bool confirm = m_confirm;
    QTcpSocket socket;
    socket.connectToHost(m_host, m_port);
    const SocketWait connected = co_await waitUntil(
        socket, [&] { return socket.state() == QAbstractSocket::ConnectedState; }, limits.connect);
    if (connected != SocketWait::Ready)
        co_return connectFailure(socket, connected, where, limits.connect);
    // The status request follows the job in the same write, so the wait below covers both.
    socket.write(confirm ? job + escpos::paperStatusRequest() : job);
    // An empty write buffer means the operating system has taken the bytes, not that the printer
    // has received them. Without `confirm` that is enough to count as done.
    const SocketWait handed = co_await waitUntil(
        socket, [&] { return socket.bytesToWrite() == 0; }, limits.transfer);
    if (handed != SocketWait::Ready)
        co_return transferFailure(handed, QStringLiteral("took the job"), where, limits.transfer);
    if (confirm) {
        const SocketWait answered = co_await waitUntil(
            socket, [&] { return socket.bytesAvailable() > 0; }, limits.transfer);
        if (answered != SocketWait::Ready)
            co_return transferFailure(answered, QStringLiteral("confirmed the job"), where, limits.transfer);
        // The wait ended with at least one byte available, so at(0) has a byte to read. Only this
        // first byte is judged.
        if (escpos::paperEnded(socket.read(1).at(0)))
            co_return PrintResult::failed(QStringLiteral("the printer at %1 is out of paper").arg(where));
    }
    socket.disconnectFromHost();
    co_return PrintResult::done();
}

DevicePrinterLink::DevicePrinterLink(QString path, PrinterTimeLimits limits)
    : m_path(std::move(path))
    , m_limits(limits) {}

QString DevicePrinterLink::describe() const {
    return m_path;
}

QCoro::Task<PrintResult> DevicePrinterLink::send(QByteArray job) {
    const QString path = m_path;
    const milliseconds limit = m_limits.transfer;
    // O_NONBLOCK makes a busy device answer EAGAIN instead of stalling the event loop. O_NOCTTY
    // keeps a serial line from becoming the controlling terminal, and O_CLOEXEC keeps child
    // processes from inheriting the descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        co_return PrintResult::failed(
            QStringLiteral("cannot open the printer %1: %2").arg(path, systemError(errno)));
    // Declared before the notifier, so it runs after the notifier is gone: the descriptor must
    // stay open as long as it is being watched.
    const auto closeDevice = qScopeGuard([fd] { ::close(fd); });
    QSocketNotifier writable(fd, QSocketNotifier::Write);
    Waker waker;
    QObject::connect(&writable, &QSocketNotifier::activated, &waker, [&waker] { waker.poke(); });
    const QDeadlineTimer deadline(limit);
    qsizetype sent = 0;
    // Continues after partial writes: if the device takes 4096 bytes of a 5000-byte job, the next
    // round offers the remaining 904. An empty job skips the loop and succeeds. A failure later in
    // the job leaves the bytes already sent with the device.
    while (sent < job.size()) {
        const ssize_t written = writeQuietly(fd, job.constData() + sent, size_t(job.size() - sent));
        // A write of 0 bytes is treated like a full device: wait until it is writable, then try
        // again.
        const int error = written < 0 ? errno : EAGAIN;
        if (written > 0) {
            sent += written;
        } else if (error != EAGAIN && error != EINTR) {
            co_return PrintResult::failed(
                QStringLiteral("writing to the printer %1 failed: %2").arg(path, systemError(error)));
        } else if (deadline.hasExpired() || !co_await waker.wait(remaining(deadline))) {
            co_return PrintResult::failed(QStringLiteral("the printer %1 did not take the job within %2 ms")
                                              .arg(path)
                                              .arg(limit.count()));
        }
    }
    co_return PrintResult::done();
}

FilePrinterLink::FilePrinterLink(QString path)
    : m_path(std::move(path)) {}

QString FilePrinterLink::describe() const {
    return QStringLiteral("file:") + m_path;
}

QCoro::Task<PrintResult> FilePrinterLink::send(QByteArray job) {
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        co_return PrintResult::failed(QStringLiteral("cannot open %1: %2").arg(m_path, file.errorString()));
    // flush() brings errors in buffered data to light here, while they can still be reported;
    // closing the file in the destructor would lose them.
    if (file.write(job) != job.size() || !file.flush())
        co_return PrintResult::failed(
            QStringLiteral("writing %1 failed: %2").arg(m_path, file.errorString()));
    co_return PrintResult::done();
}

} // namespace tovira

#include "printerLinks.moc"
