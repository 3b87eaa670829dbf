/*
 * Sends requests to the terminal over one TCP socket and turns whatever happens into an answer,
 * with coroutines that sleep on latches. A caller first takes the turn; then the exchange connects
 * if needed, writes the request and waits until a socket signal or a timer settles its latch.
 * `m_attempt` and `m_answer` point at latches in the waiting coroutine's frame, so they turn null
 * when that coroutine ends. The client may be destroyed during a wait, so its members are touched
 * afterwards only once a QPointer or takeTurn() has shown that it still exists.
 */
#include "jsonTerminal/terminalClient.h"

#include "jsonTerminal/latch.h"
#include "jsonTerminal/terminalAnswer.h"
#include "jsonTerminal/terminalBridge.h"
#include "jsonTerminal/terminalLog.h"
#include "text/jsonText.h"

#include <QTcpSocket>
#include <QTimer>

namespace tovira {

Q_LOGGING_CATEGORY(lcTerminal, "tovira.terminal")

TerminalClient::TerminalClient(QString host, quint16 port, TerminalLimits limits, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_port(port)
    , m_limits(limits) {}

TerminalClient::~TerminalClient() {
    // Coroutines resume after this is gone; each checks its QPointer before touching the link.
    if (m_attempt)
        m_attempt->settle(QStringLiteral("link destroyed"));
    failAnswer(LinkFailure::Closed, terminal::closedText());
    // Each queued caller wakes, sees that the link is gone and returns; without this its coroutine
    // would sleep for good.
    for (const QPointer<Latch> &turn : m_turns)
        if (turn)
            turn->settle(QString());
    dropSocket();
}

bool TerminalClient::isConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QString TerminalClient::resolveResponse(const QString &text) {
    return terminal::resolveResponse(text);
}

QString TerminalClient::stringifyResult(const QString &text) {
    return terminal::stringifyResult(text);
}

bool TerminalClient::startWebSocketServer(TerminalBridge &bridge) {
    return bridge.serve(this);
}

QCoro::Task<> TerminalClient::connect() {
    QPointer<TerminalClient> self(this);
    if (!co_await takeTurn())
        co_return;
    // Checked only once the turn is held: the caller before may have opened the connection during
    // the wait.
    if (isConnected())
        qCInfo(lcTerminal) << "Already connected to terminal.";
    else
        co_await openConnection();
    if (self)
        releaseTurn();
}

void TerminalClient::disconnect() {
    // Ends an opening in progress as failed: openConnection() finds a text in the latch, where an
    // empty one would mean success.
    if (m_attempt)
        m_attempt->settle(QStringLiteral("disconnected"));
    failAnswer(LinkFailure::Closed, terminal::closedText());
    if (dropSocket())
        qCInfo(lcTerminal) << "🔌 Terminal disconnected.";
}

namespace {
QByteArray jsonBytes(const boost::json::object &request) {
    return QByteArray::fromStdString(json::write(request, json::KeyOrder::AsStored));
}
ResolvedAnswer closedAnswer() {
    return {terminal::failureAnswer(terminal::closedText()), LinkFailure::Closed};
}
} // namespace

QCoro::Task<QString> TerminalClient::sendJsonWithResponse(boost::json::object request, AfterAnswer after) {
    return sendJsonTextWithResponse(jsonBytes(request), after);
}

QCoro::Task<QString> TerminalClient::sendJsonTextWithResponse(QByteArray request, AfterAnswer after) {
    const ResolvedAnswer answer = co_await exchangeText(std::move(request), after);
    co_return answer.text;
}

QCoro::Task<ResolvedAnswer> TerminalClient::exchangeJson(boost::json::object request, AfterAnswer after) {
    return exchangeText(jsonBytes(request), after);
}

QCoro::Task<ResolvedAnswer> TerminalClient::exchangeText(QByteArray request, AfterAnswer after) {
    QPointer<TerminalClient> self(this);
    if (!co_await takeTurn())
        co_return closedAnswer();
    const ResolvedAnswer answer = co_await exchange(std::move(request));
    if (self) {
        // Closing comes before the turn passes on, so the next caller opens its own connection
        // instead of writing to one about to close.
        if (after == AfterAnswer::Close)
            disconnect();
        releaseTurn();
    }
    co_return answer;
}

// True once the caller holds the link; false when the link was destroyed while it waited.
QCoro::Task<bool> TerminalClient::takeTurn() {
    if (!m_busy) {
        m_busy = true;
        co_return true;
    }
    QPointer<TerminalClient> self(this);
    // The latch lives in this coroutine's frame and the queue holds a weak pointer to it, so a
    // caller whose coroutine is gone leaves a null entry that releaseTurn() skips.
    Latch turn;
    m_turns.push_back(&turn);
    co_await turn.wait();
    co_return !self.isNull();
}

// Hands the link to the next waiting caller, which stays marked busy until it is done.
void TerminalClient::releaseTurn() {
    // With two callers queued, the first release wakes the older one and leaves the other in
    // place; `m_busy` falls only when nobody is left to wake. An entry is removed before it is
    // settled, because settling may run that caller at once and change the queue.
    while (!m_turns.empty()) {
        const QPointer<Latch> next = m_turns.front();
        m_turns.pop_front();
        if (next && next->settle(QString()))
            return;
    }
    m_busy = false;
}

QCoro::Task<ResolvedAnswer> TerminalClient::exchange(QByteArray request) {
    QPointer<TerminalClient> self(this);
    if (!isConnected()) {
        qCInfo(lcTerminal) << "Socket is not connected, trying to reconnect...";
        co_await openConnection();
        if (!self)
            co_return closedAnswer();
        if (!isConnected())
            co_return ResolvedAnswer{terminal::failureAnswer(terminal::unreachableText(m_host)),
                                     LinkFailure::Unreachable};
    }
    Latch answer;
    m_answer = &answer;
    m_answerFailure = LinkFailure::None;
    m_received.clear(); // bytes that came while nobody asked belong to no request
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, this, &TerminalClient::onAnswerLate);
    // The NUL ends the request on the wire. A failed write settles the latch here, so the wait
    // below ends as for any other outcome.
    if (m_socket->write(request + '\0') < 0)
        failAnswer(LinkFailure::Unreadable, terminal::readFailureText(m_socket->errorString()));
    qCInfo(lcTerminal).noquote() << "Sent to terminal:" << QString::fromUtf8(request);
    // Counts from the sending, not from the call: with the default limits an exchange may take 5
    // seconds to connect and then 90 more for the answer, besides its time in the queue.
    deadline.start(m_limits.answer);
    QString result = co_await answer.wait();
    // The link may be gone by now: its failure kind went with it.
    co_return ResolvedAnswer{std::move(result), self ? m_answerFailure : LinkFailure::Closed};
}

QCoro::Task<> TerminalClient::openConnection() {
    QPointer<TerminalClient> self(this);
    // A socket left from before goes first, so its late signals cannot settle this attempt.
    dropSocket();
    Latch attempt;
    m_attempt = &attempt;
    m_socket = createSocket();
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &attempt,
                     [&attempt] { attempt.settle(QStringLiteral("no connection within the time limit")); });
    m_socket->connectToHost(m_host, m_port);
    limit.start(m_limits.connect);
    const QString failure = co_await attempt.wait();
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        qCInfo(lcTerminal).noquote() << "Connected to terminal" << m_host << m_port;
        co_return;
    }
    qCWarning(lcTerminal).noquote() << "Connection failed:" << failure;
    dropSocket();
}

QTcpSocket *TerminalClient::createSocket() {
    // Every connection below has this object as its receiver, which lets dropSocket() cut them all
    // with one call.
    auto *socket = new QTcpSocket(this);
    QObject::connect(socket, &QTcpSocket::connected, this, [this] {
        if (m_attempt)
            m_attempt->settle(QString());
    });
    QObject::connect(socket, &QTcpSocket::readyRead, this, &TerminalClient::onReadyRead);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, &TerminalClient::onSocketError);
    QObject::connect(socket, &QTcpSocket::disconnected, this, &TerminalClient::onSocketClosed);
    return socket;
}

// Forgets the socket without waiting for it; false when there was none.
bool TerminalClient::dropSocket() {
    if (!m_socket)
        return false;
    // The member is cleared and the signals are cut before abort(), which could otherwise emit
    // disconnected and run onSocketClosed() in the middle of the drop. deleteLater() is needed
    // because the call may come from a slot of this very socket.
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_received.clear();
    return true;
}

void TerminalClient::settleAnswer(const ResolvedAnswer &answer) {
    // The first outcome stands: once an exchange has timed out, a later closed answer changes
    // neither its text nor its failure kind.
    if (!m_answer || m_answer->isSettled())
        return;
    // Set first: settling may resume the waiting exchange at once.
    m_answerFailure = answer.failure;
    m_answer->settle(answer.text);
}

void TerminalClient::failAnswer(LinkFailure failure, const QString &description) {
    settleAnswer({terminal::failureAnswer(description), failure});
}

void TerminalClient::onReadyRead() {
    const QByteArray chunk = m_socket->readAll();
    emit chunkReceived(chunk);
    // Listeners of chunkReceived have already seen these bytes; here they are thrown away so they
    // cannot become the start of the next answer.
    if (!m_answer || m_answer->isSettled()) {
        m_received.clear();
        return;
    }
    if (const std::optional<QByteArray> frame = terminal::takeAnswerFrame(m_received, chunk)) {
        // Decoded once whole, so a character split between two reads arrives intact.
        settleAnswer(terminal::resolveAnswer(QString::fromUtf8(*frame)));
    } else if (m_received.size() > terminal::longestAnswer) {
        // Reached when the answer is still incomplete and the buffer has passed the limit; without
        // this cut, a terminal that sends no NUL could fill memory until the deadline.
        failAnswer(LinkFailure::Unreadable, terminal::readFailureText(QStringLiteral("відповідь завелика")));
        disconnect();
    }
}

void TerminalClient::onSocketError() {
    const QString reason = m_socket->errorString();
    // During an attempt openConnection() logs the failure and drops the socket itself, so this
    // slot only wakes it.
    if (m_attempt && !m_attempt->isSettled()) {
        m_attempt->settle(reason);
        return;
    }
    qCWarning(lcTerminal).noquote() << "Terminal socket error:" << reason;
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        failAnswer(LinkFailure::Closed, terminal::closedText());
    else
        failAnswer(LinkFailure::Unreadable, terminal::readFailureText(reason));
    disconnect();
}

void TerminalClient::onSocketClosed() {
    qCInfo(lcTerminal) << "Connection closed";
    failAnswer(LinkFailure::Closed, terminal::closedText());
    disconnect();
}

// A late answer must not reach the next request, so the connection goes with the time limit.
void TerminalClient::onAnswerLate() {
    qCWarning(lcTerminal) << "No answer from the terminal within the time limit";
    failAnswer(LinkFailure::Timeout, terminal::timeoutText());
    disconnect();
}

} // namespace tovira
