/*
 * Keeps outcomes in a hash under the SHA-256 digest of the request's token, so the tokens
 * themselves are not stored.
 */
#include "backoffice/replayedAnswers.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace tovira::backoffice {

namespace {

QByteArray digest(const QByteArray &token) {
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

} // namespace

std::optional<Outcome> ReplayedAnswers::find(const QByteArray &token) const {
    const auto it = m_kept.constFind(digest(token));
    // An answer is still given during the very second in which it expires.
    if (it == m_kept.cend() || it->expiresAt < QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    return it->outcome;
}

void ReplayedAnswers::keep(const QByteArray &token, qint64 expiresAt, const Outcome &outcome) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Expired answers are cleared out here, on each new one, which keeps the hash from growing
    // without end.
    m_kept.removeIf([now](const auto &entry) { return entry.value().expiresAt < now; });
    m_kept.insert(digest(token), Kept{expiresAt, outcome});
}

void ReplayedAnswers::forget(const QByteArray &token) {
    m_kept.remove(digest(token));
}

} // namespace tovira::backoffice
