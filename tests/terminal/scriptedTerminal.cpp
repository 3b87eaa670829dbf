/*
 * Plays the terminal's end of a loopback TCP link. The newest connection becomes the peer and
 * empties the receive buffer; its reads gather there until a NUL completes a request, which
 * nextRequest() cuts off after running the event loop. Writes go to the same peer, so a test lets
 * a connection be accepted, usually by taking a request, before it writes.
 */
#include "terminal/scriptedTerminal.h"

#include "jsonTerminal/terminalClient.h"

#include <QSignalSpy>
#include <QTest>

namespace tovira::test {

ScriptedTerminal::ScriptedTerminal() {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_accepted;
            m_peer = socket;
            m_received.clear();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // An older connection may still deliver bytes; they must not mix with the newest
                // one's request.
                if (socket == m_peer)
                    m_received += socket->readAll();
            });
        }
    });
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the scripted terminal cannot listen on 127.0.0.1");
}

QByteArray ScriptedTerminal::nextRequest() {
    if (!QTest::qWaitFor([this] { return !noRequestWaiting(); }, 5000))
        return {};
    const qsizetype end = m_received.indexOf('\0');
    const QByteArray request = m_received.first(end);
    m_received.remove(0, end + 1);
    return request;
}

void ScriptedTerminal::write(const QByteArray &bytes) {
    if (!m_peer)
        qFatal("the scripted terminal has no connection to write to");
    m_peer->write(bytes);
    m_peer->flush();
}

void ScriptedTerminal::writeSeparately(const QByteArray &bytes, TerminalClient &link) {
    QSignalSpy read(&link, &TerminalClient::chunkReceived);
    write(bytes);
    qsizetype arrived = 0;
    // One write can arrive as several reads, so their sizes are summed.
    while (arrived < bytes.size() && (!read.isEmpty() || read.wait(5000))) {
        arrived += read.takeFirst().at(0).toByteArray().size();
    }
}

void ScriptedTerminal::closePeer() {
    if (m_peer)
        m_peer->disconnectFromHost();
}

} // namespace tovira::test
