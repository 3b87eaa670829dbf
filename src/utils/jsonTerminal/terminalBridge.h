#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QWebSocketServer>

class QTcpSocket;
class QWebSocket;

namespace tovira {

class TerminalClient;

// The local WebSocket bridge: other programs on this device send terminal requests as WebSocket text
// messages and get the link's answers back on the same socket. Listens on 127.0.0.1 only; a plain
// HTTP request gets 400. A browser page (a handshake with an Origin header) gets in only from an
// origin listed in `allowedOrigins`, so no web page can drive the card terminal.
// The program keeps one bridge for its whole life; starting it again hands it the newer link.
class TerminalBridge : public QObject {
    Q_OBJECT
public:
    // Port 0 takes a free one (tests).
    TerminalBridge(quint16 port, QStringList allowedOrigins, QObject *parent = nullptr);
    ~TerminalBridge() override;

    // Forwards over `link` from now on and listens if it does not yet. False when it cannot listen.
    bool serve(TerminalClient *link);
    bool isListening() const { return m_tcp.isListening(); }
    quint16 serverPort() const { return m_tcp.serverPort(); }
    // Listens on `port` from now on (at once, when it listens already); open connections stay.
    bool setPort(quint16 port);
    QHostAddress serverAddress() const { return m_tcp.serverAddress(); }
    TerminalClient *link() const { return m_link; }

private:
    void acceptConnections();
    void inspectHandshake(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body);
    void acceptWebSockets();
    void forward(QWebSocket *socket, const QString &message);

    quint16 m_port;
    QStringList m_allowedOrigins;
    QTcpServer m_tcp;
    QWebSocketServer m_webSockets;
    QPointer<TerminalClient> m_link;
};

} // namespace tovira
