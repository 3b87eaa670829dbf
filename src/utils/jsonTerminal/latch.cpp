/*
 * The value is stored before settled() is emitted, because wait() reads it on resuming; once
 * settled, wait() returns without suspending.
 */
#include "jsonTerminal/latch.h"

#include <QCoroSignal>

namespace tovira {

bool Latch::settle(const QString &value) {
    if (m_settled)
        return false;
    m_settled = true;
    m_value = value;
    emit settled();
    return true;
}

QCoro::Task<QString> Latch::wait() {
    if (!m_settled)
        co_await qCoro(this, &Latch::settled);
    co_return m_value;
}

} // namespace tovira
