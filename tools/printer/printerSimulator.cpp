/*
 * Accepts connections on the local host and treats each as a numbered job, according to the
 * behaviour in force when it is accepted. A served job gets its own EscPosReader, which is fed as
 * bytes arrive and whose lines are collected until the peer disconnects; show then writes them to
 * the optional file and to stdout. Everything runs from the signals of one event loop, so the job
 * counter and output need no locking.
 */
#include "printer/printerSimulator.h"

#include "printer/escPosReader.h"

#include <QTcpSocket>
#include <cstdio>
#include <memory>

namespace tovira::printersim {

PrinterSimulator::PrinterSimulator(SimulatorOptions options)
    : m_options(std::move(options)) {
    connect(&m_server, &QTcpServer::newConnection, this, &PrinterSimulator::accept);
}

quint16 PrinterSimulator::listen(quint16 port) {
    // The file is opened before the port, so that a bad path fails without anything having started
    // to listen.
    if (!m_options.outputPath.isEmpty()) {
        m_output.setFileName(m_options.outputPath);
        if (!m_output.open(QIODevice::WriteOnly | QIODevice::Append))
            return 0;
    }
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return 0;
    // Read before the server may be closed below, as a closed server no longer reports its port.
    // m_port lets setBehaviour return to the same number, even one chosen by the system.
    const quint16 listening = m_server.serverPort();
    m_port = listening;
    // A closed port is what a printer that is switched off looks like.
    if (m_options.behaviour == Behaviour::Refuse)
        m_server.close();
    return listening;
}

bool PrinterSimulator::setBehaviour(Behaviour behaviour) {
    const bool wasRefusing = m_options.behaviour == Behaviour::Refuse;
    m_options.behaviour = behaviour;
    if (behaviour == Behaviour::Refuse) {
        m_server.close();
        return true;
    }
    // With m_port still 0, listen has not succeeded yet and there is nothing to reopen. Between
    // the modes other than Refuse the server simply stays open.
    return !wasRefusing || m_port == 0 || m_server.listen(QHostAddress::LocalHost, m_port);
}

void PrinterSimulator::accept() {
    // Several connections may be waiting, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const int job = ++m_jobs;
        const QString from = QStringLiteral("job %1 from %2:%3")
                                 .arg(job)
                                 .arg(socket->peerAddress().toString())
                                 .arg(socket->peerPort());
        if (m_options.behaviour == Behaviour::Close) {
            show({QStringLiteral("=== %1: hung up at once ===").arg(from)});
            socket->close();
            socket->deleteLater();
        } else if (m_options.behaviour == Behaviour::Silent) {
            show({QStringLiteral("=== %1: left unread ===").arg(from)});
            // Its signals are left unconnected and it stays open; the simulator now owns it
            // instead of m_server.
            socket->setParent(this);
        } else {
            serve(socket, job, from);
        }
    }
}

// The paper of a job is shown whole when its connection ends, so jobs that overlap never interleave.
void PrinterSimulator::serve(QTcpSocket *socket, int job, const QString &from) {
    // The two handlers below share this state, so it is held by shared pointers and freed with the
    // socket's connections.
    auto reader = std::make_shared<EscPosReader>(m_options.model, m_options.paperOut);
    auto paper = std::make_shared<QStringList>(QStringList{QStringLiteral("=== %1 ===").arg(from)});
    auto received = std::make_shared<qint64>(0);
    // Reads what has arrived and answers status requests at once.
    const auto take = [socket, reader, paper, received] {
        const QByteArray bytes = socket->readAll();
        *received += bytes.size();
        QByteArray replies;
        *paper << reader->read(bytes, &replies);
        // On the last call, from the disconnected handler, there is no one left to answer.
        if (!replies.isEmpty() && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(replies);
    };
    connect(socket, &QIODevice::readyRead, this, take);
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket, reader, paper, received, job, take] {
        // Picks up bytes still unread at the disconnect; finish must come after it, or they would
        // be missing from the paper.
        take();
        *paper << reader->finish()
               << QStringLiteral("=== end of job %1: %2 bytes ===").arg(job).arg(*received);
        show(*paper);
        socket->deleteLater();
    });
}

void PrinterSimulator::show(const QStringList &lines) {
    if (lines.isEmpty())
        return;
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    // The file first: whoever watches the output finds the file complete.
    if (m_output.isOpen()) {
        m_output.write(text);
        m_output.flush();
    }
    // Written by length, because barcode data may contain a NUL that would end a C string early.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace tovira::printersim
