#pragma once
#include <QByteArray>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <future>

// A loopback relay between the till and the back office, on a thread of its own: every connection is
// forwarded both ways unchanged, and the moment the first bytes of a request whose line holds
// `watched` ("/rro/sale?") arrive is noted. That is when the request reaches the back office,
// whatever the till's own thread is doing then.
class ArrivalRelay final : public QThread {
public:
    ArrivalRelay(quint16 officePort, QByteArray watched);
    ~ArrivalRelay() override;

    // Starts the relay; the loopback port the till is to use, or 0 when it cannot listen.
    quint16 open();
    // Forgets the last arrival, before the next request is sent.
    void expect() { m_arrival.store(0); }
    // When the watched request arrived (steadyNanoseconds), or 0 when it has not yet.
    std::int64_t arrival() const { return m_arrival.load(); }

    static std::int64_t steadyNanoseconds();

protected:
    void run() override;

private:
    const quint16 m_officePort;
    const QByteArray m_watched;
    std::promise<quint16> m_listening;
    std::atomic<std::int64_t> m_arrival{0};
};
