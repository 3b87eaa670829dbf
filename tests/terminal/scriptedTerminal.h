#pragma once
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace tovira {
class TerminalClient;
}

namespace tovira::test {

// A POS terminal scripted from the test: listens on 127.0.0.1, port 0, hands over each request
// frame as it arrives and writes whatever bytes the test gives it.
class ScriptedTerminal : public QObject {
    Q_OBJECT
public:
    ScriptedTerminal();

    quint16 port() const { return m_server.serverPort(); }
    int connectionsAccepted() const { return m_accepted; }
    QTcpSocket *peer() const { return m_peer; }

    // The next request frame (without its NUL) from the latest connection; empty after 5 s.
    QByteArray nextRequest();
    // True when no whole request is waiting.
    bool noRequestWaiting() const { return !m_received.contains('\0'); }
    // Writes the bytes as they are.
    void write(const QByteArray &bytes);
    // Writes the bytes and returns once `link` has read them, so the next write arrives as a read of its own.
    void writeSeparately(const QByteArray &bytes, TerminalClient &link);
    void closePeer();

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_received;
    int m_accepted = 0;
};

// A terminal answer with the NUL that ends it.
inline QByteArray frame(const QByteArray &json) {
    return json + '\0';
}

} // namespace tovira::test
