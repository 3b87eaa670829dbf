#pragma once
#include <QByteArray>
#include <QString>
#include <boost/json/value.hpp>
#include <optional>

namespace tovira::backoffice {

// The claims of a request token that passed every check.
struct TokenClaims {
    std::optional<QString> authKey; // null in the token of a device that has no key yet
    qint64 issuedAt = 0;
    qint64 expiresAt = 0;
    boost::json::value q; // the operation's parameters
};

// Checks the signed request token (HS256 JSON Web Token) the till sends as "j".
class TokenCheck {
public:
    explicit TokenCheck(QByteArray secret);

    // The claims of a valid token; otherwise nothing, with the reason for the client in *refusal.
    std::optional<TokenClaims> verify(const QByteArray &token, QString *refusal) const;

private:
    bool signatureMatches(const QByteArray &signedPart, const QByteArray &signature) const;
    std::optional<QString> timeRefusal(qint64 issuedAt, qint64 expiresAt) const;

    QByteArray m_secret;
};

} // namespace tovira::backoffice
