#pragma once
#include "backoffice/outcome.h"

#include <QByteArray>
#include <QHash>
#include <optional>

namespace tovira::backoffice {

// The answers of operations that change something, kept by the digest of their request's token until
// they reach the client or the token expires. An HTTP client sends a request again when its connection
// closed before the answer came (Qt's does so on its own), and the till's requests are GETs: without
// this, a sale whose answer was lost on the way would be issued twice. A token is signed over the
// moment it was made and the operation's parameters, so only that very request meets a kept answer;
// the same sale asked for again after its answer arrived is a new sale.
class ReplayedAnswers {
public:
    std::optional<Outcome> find(const QByteArray &token) const;
    void keep(const QByteArray &token, qint64 expiresAt, const Outcome &outcome);
    // The answer reached the client.
    void forget(const QByteArray &token);

private:
    struct Kept {
        qint64 expiresAt;
        Outcome outcome;
    };
    QHash<QByteArray, Kept> m_kept;
};

} // namespace tovira::backoffice
