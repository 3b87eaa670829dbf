#pragma once
#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QUuid>
#include <functional>

namespace tovira::test {

// A name no other test run uses, so that parallel runs never meet on one socket.
inline QString uniqueSocketName(const char *what) {
    return QStringLiteral("tovira-test-%1-%2")
        .arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A local-socket server standing in for the acquiring apps' host: records each line the till
// writes and answers as its script says (by default it takes every call).
class ScriptedLocalHost {
public:
    using Script = std::function<void(ScriptedLocalHost &host, const QByteArray &line)>;

    explicit ScriptedLocalHost(const char *what)
        : m_name(uniqueSocketName(what)) {
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] { accept(); });
        m_server.listen(m_name);
    }

    QString name() const { return m_name; }
    bool isListening() const { return m_server.isListening(); }
    const QList<QByteArray> &lines() const { return m_lines; }
    int connections() const { return m_connections; }
    void setScript(Script script) { m_script = std::move(script); }

    // The id of a call line as the till wrote it (0 when there is none).
    static qint64 idOf(const QByteArray &line) {
        const qsizetype start = line.indexOf("\"id\":") + 5;
        return start < 5 ? 0 : line.mid(start, line.indexOf(',', start) - start).toLongLong();
    }
    void reply(qint64 id) { write("{\"id\":" + QByteArray::number(id) + "}\n"); }
    void refuse(qint64 id, const QByteArray &jsonText) {
        write("{\"id\":" + QByteArray::number(id) + ",\"error\":" + jsonText + "}\n");
    }
    void write(const QByteArray &bytes) {
        if (m_peer) {
            m_peer->write(bytes);
            m_peer->flush();
        }
    }
    void hangUp() {
        if (m_peer)
            m_peer->disconnectFromServer();
    }

private:
    void accept() {
        while (QLocalSocket *peer = m_server.nextPendingConnection()) {
            ++m_connections;
            m_peer = peer;
            QObject::connect(peer, &QLocalSocket::readyRead, [this, peer] { read(peer); });
        }
    }
    void read(QLocalSocket *peer) {
        m_buffers[peer] += peer->readAll();
        QByteArray &buffer = m_buffers[peer];
        for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
            const QByteArray line = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            m_lines.append(line);
            m_script(*this, line);
        }
    }

    QString m_name;
    QLocalServer m_server;
    QPointer<QLocalSocket> m_peer;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_lines;
    int m_connections = 0;
    Script m_script = [](ScriptedLocalHost &host, const QByteArray &line) { host.reply(idOf(line)); };
};

} // namespace tovira::test
