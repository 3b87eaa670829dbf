/*
 * Forwards loopback connections between the till and the back office from an event loop on its own
 * thread, stamping the first chunk that contains the watched bytes. open() starts that thread and
 * blocks until run() reports a port or a failure through the promise. After that, callers learn of
 * an arrival through an atomic time.
 */
#include "arrivalRelay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <utility>

ArrivalRelay::ArrivalRelay(quint16 officePort, QByteArray watched)
    : m_officePort(officePort)
    , m_watched(std::move(watched)) {}

ArrivalRelay::~ArrivalRelay() {
    quit();
    wait();
}

quint16 ArrivalRelay::open() {
    // A promise gives out its future once, so open() works a single time per relay.
    std::future<quint16> port = m_listening.get_future();
    start();
    return port.get();
}

std::int64_t ArrivalRelay::steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ArrivalRelay::run() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        // The 0 releases open(), which is blocked on the future.
        m_listening.set_value(0);
        return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *till = server.nextPendingConnection()) {
            // As a child of `till`, this socket is destroyed along with it.
            auto *office = new QTcpSocket(till);
            // Written before the office's side is connected, the bytes wait in its buffer.
            office->connectToHost(QHostAddress::LocalHost, m_officePort);
            QObject::connect(till, &QTcpSocket::readyRead, office, [this, till, office] {
                const QByteArray bytes = till->readAll();
                if (bytes.contains(m_watched)) {
                    std::int64_t none = 0;
                    // Exchanges only from 0, so the first match since expect() stays and later
                    // ones leave it alone.
                    m_arrival.compare_exchange_strong(none, steadyNanoseconds());
                }
                office->write(bytes);
            });
            QObject::connect(office, &QTcpSocket::readyRead, till,
                             [till, office] { till->write(office->readAll()); });
            QObject::connect(till, &QTcpSocket::disconnected, till, &QObject::deleteLater);
            QObject::connect(office, &QTcpSocket::disconnected, till, &QTcpSocket::disconnectFromHost);
        }
    });
    m_listening.set_value(server.serverPort());
    exec();
}
