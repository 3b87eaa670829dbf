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
    settleAnswer(terminal::failureAnswer(terminal::closedText()));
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
    if (isConnected())
        qCInfo(lcTerminal) << "Already connected to terminal.";
    else
        co_await openConnection();
    if (self)
        releaseTurn();
}

void TerminalClient::disconnect() {
    if (m_attempt)
        m_attempt->settle(QStringLiteral("disconnected"));
    settleAnswer(terminal::failureAnswer(terminal::closedText()));
    if (dropSocket())
        qCInfo(lcTerminal) << "🔌 Terminal disconnected.";
}

QCoro::Task<QString> TerminalClient::sendJsonWithResponse(boost::json::object request, AfterAnswer after) {
    const std::string text = json::write(request, json::KeyOrder::AsStored);
    return sendJsonTextWithResponse(QByteArray::fromStdString(text), after);
}

QCoro::Task<QString> TerminalClient::sendJsonTextWithResponse(QByteArray request, AfterAnswer after) {
    QPointer<TerminalClient> self(this);
    if (!co_await takeTurn())
        co_return terminal::failureAnswer(terminal::closedText());
    const QString answer = co_await exchange(std::move(request));
    if (self) {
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
    Latch turn;
    m_turns.push_back(&turn);
    co_await turn.wait();
    co_return !self.isNull();
}

// Hands the link to the next waiting caller, which stays marked busy until it is done.
void TerminalClient::releaseTurn() {
    while (!m_turns.empty()) {
        const QPointer<Latch> next = m_turns.front();
        m_turns.pop_front();
        if (next && next->settle(QString()))
            return;
    }
    m_busy = false;
}

QCoro::Task<QString> TerminalClient::exchange(QByteArray request) {
    QPointer<TerminalClient> self(this);
    if (!isConnected()) {
        qCInfo(lcTerminal) << "Socket is not connected, trying to reconnect...";
        co_await openConnection();
        if (!self)
            co_return terminal::failureAnswer(terminal::closedText());
        if (!isConnected())
            co_return terminal::failureAnswer(terminal::unreachableText(m_host));
    }
    Latch answer;
    m_answer = &answer;
    m_received.clear(); // bytes that came while nobody asked belong to no request
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, this, &TerminalClient::onAnswerLate);
    if (m_socket->write(request + '\0') < 0)
        settleAnswer(terminal::failureAnswer(terminal::readFailureText(m_socket->errorString())));
    qCInfo(lcTerminal).noquote() << "Sent to terminal:" << QString::fromUtf8(request);
    deadline.start(m_limits.answer);
    QString result = co_await answer.wait();
    co_return result;
}

QCoro::Task<> TerminalClient::openConnection() {
    QPointer<TerminalClient> self(this);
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
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_received.clear();
    return true;
}

void TerminalClient::settleAnswer(const QString &answer) {
    if (m_answer)
        m_answer->settle(answer);
}

void TerminalClient::onReadyRead() {
    const QByteArray chunk = m_socket->readAll();
    emit chunkReceived(chunk);
    if (!m_answer || m_answer->isSettled()) {
        m_received.clear();
        return;
    }
    if (const std::optional<QByteArray> frame = terminal::takeAnswerFrame(m_received, chunk)) {
        // Decoded once whole, so a character split between two reads arrives intact.
        settleAnswer(terminal::resolveResponse(QString::fromUtf8(*frame)));
    } else if (m_received.size() > terminal::longestAnswer) {
        settleAnswer(
            terminal::failureAnswer(terminal::readFailureText(QStringLiteral("відповідь завелика"))));
        disconnect();
    }
}

void TerminalClient::onSocketError() {
    const QString reason = m_socket->errorString();
    if (m_attempt && !m_attempt->isSettled()) {
        m_attempt->settle(reason);
        return;
    }
    qCWarning(lcTerminal).noquote() << "Terminal socket error:" << reason;
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        settleAnswer(terminal::failureAnswer(terminal::closedText()));
    else
        settleAnswer(terminal::failureAnswer(terminal::readFailureText(reason)));
    disconnect();
}

void TerminalClient::onSocketClosed() {
    qCInfo(lcTerminal) << "Connection closed";
    settleAnswer(terminal::failureAnswer(terminal::closedText()));
    disconnect();
}

// A late answer must not reach the next request, so the connection goes with the time limit.
void TerminalClient::onAnswerLate() {
    qCWarning(lcTerminal) << "No answer from the terminal within the time limit";
    settleAnswer(terminal::failureAnswer(terminal::timeoutText()));
    disconnect();
}

} // namespace tovira
