/*
 * Carries calls to the acquiring host over a local socket, one line a message, and matches replies
 * to calls by id. invokeMethod connects if need be, lists a pending object under a new id, writes
 * the call and suspends. readAvailable cuts what comes in into lines, and takeLine settles the
 * call a reply names or emits hostCalled. A broken link or the channel's destruction settles all
 * listed calls as unknown, not failed, since the host may have acted on them.
 */
#include "platform/terminalAppChannel.h"

#include <QCoroLocalSocket>
#include <QCoroSignal>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <memory>

Q_LOGGING_CATEGORY(lcTerminalApp, "tovira.terminalapp")

namespace tovira {

// One call waiting for the host's reply; the awaiting call owns it.
class PendingHostReply : public QObject {
    Q_OBJECT
public:
    // Resumes the waiting call from the event loop, never from inside a socket signal or a destructor.
    void settleLater(const ChannelResult &outcome) {
        // Stored first, as the resumed call reads it. The timer is bound to this object, so
        // nothing fires once the call has given up and destroyed it.
        result = outcome;
        QTimer::singleShot(0, this, [this] { emit settled(); });
    }
    ChannelResult result = ChannelResult::success();

signals:
    void settled();
};

namespace {

// Joins lambdas into one visitor, so a line type without a handler fails to compile in takeLine.
template <class... Ts> struct overloaded : Ts... { using Ts::operator()...; };
// Clang before 17 deduces no aggregate's arguments by itself.
template <class... Ts> overloaded(Ts...) -> overloaded<Ts...>;

} // namespace

LocalSocketTerminalAppChannel::LocalSocketTerminalAppChannel(QString socketName,
                                                             std::chrono::milliseconds replyLimit,
                                                             QObject *parent)
    : TerminalAppChannel(parent)
    , m_socketName(std::move(socketName))
    , m_replyLimit(replyLimit)
    , m_socket(new QLocalSocket(this)) {
    connect(m_socket, &QLocalSocket::readyRead, this, &LocalSocketTerminalAppChannel::readAvailable);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] { losePending(linkBrokenMessage()); });
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        // An error on a link that still stands ends no call; each may yet get its reply or run out
        // of time.
        if (m_socket->state() != QLocalSocket::ConnectedState)
            losePending(linkBrokenMessage());
    });
}

LocalSocketTerminalAppChannel::~LocalSocketTerminalAppChannel() {
    // The socket goes with the QObject base; nothing of ours may run while it closes.
    disconnect(m_socket, nullptr, this, nullptr);
    // The calls resume from the event loop, when this object is already gone, hence the guarded
    // pointer in invokeMethod.
    losePending(linkBrokenMessage());
}

QString LocalSocketTerminalAppChannel::hostNotRunningMessage() const {
    return QStringLiteral("Сервіс еквайрингу не запущено (%1)").arg(m_socketName);
}

QString LocalSocketTerminalAppChannel::linkBrokenMessage() {
    return QStringLiteral("Зв’язок із сервісом еквайрингу перервано");
}

QString LocalSocketTerminalAppChannel::noReplyMessage() {
    return QStringLiteral("Сервіс еквайрингу не відповів");
}

// The parameters are taken by value because they must outlive the caller's own across the waits.
QCoro::Task<ChannelResult> LocalSocketTerminalAppChannel::invokeMethod(QString method,
                                                                       ChannelArguments arguments) {
    const QPointer<LocalSocketTerminalAppChannel> self(this);
    const bool connected = co_await connectedToHost();
    // Nothing has been written yet, so this is a plain failure and not an unknown outcome.
    if (!self)
        co_return ChannelResult::failure(linkBrokenMessage());
    if (!connected)
        co_return ChannelResult::failure(hostNotRunningMessage());

    const qint64 id = ++m_lastId;
    const auto pending = std::make_unique<PendingHostReply>();
    m_pending.insert(id, pending.get());
    if (m_socket->write(terminalAppLines::callLine(id, method, arguments)) < 0) {
        // The pending object dies with this call, so its entry must go first or a later settle
        // would reach a dangling pointer.
        m_pending.remove(id);
        co_return ChannelResult::failure(linkBrokenMessage());
    }
    const auto settled = co_await qCoro(pending.get(), &PendingHostReply::settled, m_replyLimit);
    if (settled)
        co_return pending->result;
    // Once the entry is gone, a late reply finds no waiting call and is dropped by settle.
    if (self)
        m_pending.remove(id);
    qCWarning(lcTerminalApp).noquote() << "No reply from the acquiring host to" << method << "in time";
    co_return ChannelResult::unknown(noReplyMessage());
}

QCoro::Task<bool> LocalSocketTerminalAppChannel::connectedToHost() {
    if (m_socket->state() == QLocalSocket::UnconnectedState) {
        // Half a line left from an earlier connection would otherwise be joined to the first line
        // of the new one.
        m_buffer.clear();
        m_skippingLongLine = false;
        // A missing or refusing socket fails right here, without waiting.
        m_socket->connectToServer(m_socketName);
    }
    switch (m_socket->state()) {
    case QLocalSocket::ConnectedState:
        co_return true;
    case QLocalSocket::UnconnectedState:
        qCWarning(lcTerminalApp).noquote()
            << "No acquiring host on" << m_socketName << ":" << m_socket->errorString();
        co_return false;
    default:
        // An attempt is still under way, perhaps begun by another call. This wait has the whole
        // limit to itself, and the wait for the reply then starts afresh.
        co_return co_await qCoro(m_socket).waitForConnected(m_replyLimit);
    }
}

void LocalSocketTerminalAppChannel::readAvailable() {
    // Lines are cut out before any is handled: a handler may run an event loop that reads again.
    m_buffer += m_socket->readAll();
    QList<QByteArray> lines;
    qsizetype start = 0;
    // With "ab\ncd" in the buffer the newline is at 2, so "ab" is cut out, start becomes 3 and
    // "cd" stays for the next read.
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n', start)) {
        // The first newline after an over-long line only ends its tail, which is dropped; the flag
        // is cleared and the next line counts again.
        if (!std::exchange(m_skippingLongLine, false))
            lines.append(m_buffer.sliced(start, end - start));
        start = end + 1;
    }
    m_buffer.remove(0, start);
    // What is left has no newline, so without this limit a line that never ends would grow the
    // buffer without bound.
    if (m_buffer.size() > terminalAppLines::longestLine) {
        qCWarning(lcTerminalApp) << "Dropped an over-long line from the acquiring host";
        m_buffer.clear();
        m_skippingLongLine = true;
    }
    // A handler of hostCalled may delete the channel; the lines are held locally, so the loop can
    // stop without touching a member.
    const QPointer<LocalSocketTerminalAppChannel> self(this);
    for (const QByteArray &line : std::as_const(lines)) {
        takeLine(line);
        if (!self)
            return;
    }
}

void LocalSocketTerminalAppChannel::takeLine(QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return;
    // readAvailable measures only the unfinished rest, so a long line that came together with its
    // newline is caught here.
    if (line.size() > terminalAppLines::longestLine) {
        qCWarning(lcTerminalApp) << "Dropped an over-long line from the acquiring host";
        return;
    }
    std::visit(overloaded{
                   [this](const terminalAppLines::Reply &reply) { settle(reply); },
                   [this](const terminalAppLines::HostCall &call) {
                       emit hostCalled(call.method, call.argument, call.invoice);
                   },
                   [](const terminalAppLines::Malformed &bad) {
                       qCWarning(lcTerminalApp).noquote()
                           << "Dropped a line from the acquiring host:" << bad.reason;
                   },
               },
               terminalAppLines::readHostLine(line));
}

void LocalSocketTerminalAppChannel::settle(const terminalAppLines::Reply &reply) {
    // Taken out of the list at once, so a second reply with the same id finds no call.
    PendingHostReply *pending = m_pending.take(reply.id);
    if (!pending) {
        qCWarning(lcTerminalApp) << "Dropped a reply from the acquiring host to no waiting call:" << reply.id;
        return;
    }
    if (!reply.error)
        pending->settleLater(ChannelResult::success());
    else if (reply.error->isEmpty())
        pending->settleLater(ChannelResult::failure(QStringLiteral("Сервіс еквайрингу відхилив виклик")));
    else
        pending->settleLater(ChannelResult::failure(*reply.error));
}

// The calls waiting for a reply were written: the host may have taken them before the link broke.
void LocalSocketTerminalAppChannel::losePending(const QString &message) {
    // Emptied before the calls are settled, so when one break raises both errorOccurred and
    // disconnected, the second finds nothing to settle.
    const auto pending = std::exchange(m_pending, {});
    for (PendingHostReply *call : pending)
        call->settleLater(ChannelResult::unknown(message));
}

} // namespace tovira

#include "localSocketTerminalAppChannel.moc"
