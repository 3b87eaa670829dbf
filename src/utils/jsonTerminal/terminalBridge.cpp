/*
 * Lets WebSocket clients on this machine talk to the payment terminal. A plain TCP server accepts
 * each connection and peeks at its request head; one that asks for a WebSocket and passes the
 * origin check is handed to the WebSocket server, which does the handshake and never listens
 * itself. Each text message that is a JSON object then goes to the current link, and the answer
 * returns to the socket that asked. Sockets are children of the bridge, and serve() must be called
 * before anything is accepted.
 */
#include "jsonTerminal/terminalBridge.h"

#include "jsonTerminal/bridgeHandshake.h"
#include "jsonTerminal/terminalAnswer.h"
#include "jsonTerminal/terminalClient.h"
#include "jsonTerminal/terminalLog.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace tovira {

namespace {

// A client that never finishes its request head is dropped after this long.
constexpr int kHandshakeLimitMs = 10000;

const QString invalidJsonAnswer = QStringLiteral(R"({"error":"Invalid JSON format"})");

} // namespace

TerminalBridge::TerminalBridge(quint16 port, QStringList allowedOrigins, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_allowedOrigins(std::move(allowedOrigins))
    , m_webSockets(QStringLiteral("tovira-terminal-bridge"), QWebSocketServer::NonSecureMode) {
    QObject::connect(&m_tcp, &QTcpServer::newConnection, this, &TerminalBridge::acceptConnections);
    QObject::connect(&m_webSockets, &QWebSocketServer::newConnection, this,
                     &TerminalBridge::acceptWebSockets);
}

TerminalBridge::~TerminalBridge() {
    // The WebSockets go first: each still uses the TCP socket it was made from.
    qDeleteAll(findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly));
    m_tcp.close();
    m_webSockets.close();
}

// The link is replaced even when the server already listens, so open clients use the new one from
// their next message. When listening fails, the link stays set and false is returned.
bool TerminalBridge::serve(TerminalClient *link) {
    m_link = link;
    if (m_tcp.isListening()) {
        qCInfo(lcTerminal) << "WebSocket bridge already runs on port" << m_tcp.serverPort()
                           << "and now uses the newer link";
        return true;
    }
    qCInfo(lcTerminal).noquote() << QStringLiteral("🌐 Запуск WebSocket-сервера на %1...").arg(m_port);
    // LocalHost is the loopback address, so other machines cannot connect.
    if (!m_tcp.listen(QHostAddress::LocalHost, m_port)) {
        qCWarning(lcTerminal).noquote() << "❌ WebSocket Server Error:" << m_tcp.errorString();
        return false;
    }
    qCInfo(lcTerminal).noquote() << QStringLiteral("✅ WebSocket-сервер працює на порту %1").arg(serverPort());
    return true;
}

// Before the first serve() the port is just remembered. While listening, the server has to be
// closed first, or serve() would see it listening and stay on the old port. Connections already
// made are not ended by this.
bool TerminalBridge::setPort(quint16 port) {
    if (port == m_port)
        return true;
    m_port = port;
    if (!m_tcp.isListening())
        return true;
    m_tcp.close();
    return serve(m_link);
}

void TerminalBridge::acceptConnections() {
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        socket->setParent(this);
        // The head may come in pieces; each arrival looks at all the bytes again until it is
        // complete.
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectHandshake(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
        // With the socket as context, the timer lapses if the socket is deleted earlier. An
        // upgraded connection outlives the limit, which the "upgraded" property tells it.
        QTimer::singleShot(kHandshakeLimitMs, socket, [socket] {
            if (socket->property("upgraded").toBool())
                return;
            socket->abort();
            socket->deleteLater();
        });
    }
}

// Looks at the request head without taking it from the socket, so the WebSocket server can read
// the handshake itself.
void TerminalBridge::inspectHandshake(QTcpSocket *socket) {
    const bridge::RequestHead head = bridge::readRequestHead(socket->peek(socket->bytesAvailable()));
    if (head.state == bridge::RequestHead::State::Incomplete)
        return;
    if (head.state == bridge::RequestHead::State::TooLong || !head.upgradesToWebSocket) {
        refuse(socket, 400, "Bad Request", "WebSocket connections only");
        return;
    }
    // A request without an Origin header passes this check; one that names an origin must be on
    // the list.
    if (head.origin && !bridge::originAllowed(*head.origin, m_allowedOrigins)) {
        qCWarning(lcTerminal).noquote() << "WebSocket bridge refused a page from" << *head.origin;
        refuse(socket, 403, "Forbidden", "Origin not allowed");
        return;
    }
    // From here the WebSocket server reads the socket. The bridge's own handlers must go first, or
    // later frames would be inspected as a request head. The time limit is not removed by this,
    // hence the property.
    socket->disconnect(this);
    socket->setProperty("upgraded", true);
    m_webSockets.handleConnection(socket);
}

void TerminalBridge::refuse(QTcpSocket *socket, int status, const QByteArray &reason,
                            const QByteArray &body) {
    // Further bytes must not bring a second answer. The disconnected handler stays and deletes the
    // socket, and disconnectFromHost() lets the written answer go out before closing.
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    socket->write(bridge::plainAnswer(status, reason, body));
    socket->disconnectFromHost();
}

void TerminalBridge::acceptWebSockets() {
    while (QWebSocket *socket = m_webSockets.nextPendingConnection()) {
        qCInfo(lcTerminal) << "🟢 WebSocket-з'єднання встановлено";
        // As a child of the bridge, the socket is found by the destructor if it is still open
        // then.
        socket->setParent(this);
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this, socket](const QString &message) { forward(socket, message); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                         [socket] { socket->sendTextMessage(invalidJsonAnswer); });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [socket] {
            qCInfo(lcTerminal) << "🔴 WebSocket-з'єднання закрито";
            socket->deleteLater();
        });
    }
}

void TerminalBridge::forward(QWebSocket *socket, const QString &message) {
    if (!bridge::isTerminalRequest(message)) {
        socket->sendTextMessage(invalidJsonAnswer);
        return;
    }
    // A well-formed message without a link still gets an answer, so the client is not left
    // waiting.
    if (!m_link) {
        socket->sendTextMessage(terminal::failureAnswer(terminal::closedText()));
        return;
    }
    m_link->sendJsonTextWithResponse(message.toUtf8())
        .then([socket = QPointer<QWebSocket>(socket)](QString answer) {
            // The client may leave during the exchange, so the socket is held by a QPointer. The
            // terminal may have acted already, and the log then keeps the answer that could not be
            // delivered.
            if (socket)
                socket->sendTextMessage(answer);
            else
                qCWarning(lcTerminal).noquote()
                    << "WebSocket client left before its terminal answer:" << answer;
        });
}

} // namespace tovira
