#pragma once
#include <QString>
#include <optional>

namespace tovira::backoffice {

class Database;

// 256 random bits as Base64url text: authorisation keys and the other tokens the office hands out.
QString randomToken();
// The SHA-256 digest of a token as hex: what the database keeps of it.
QString tokenDigest(const QString &token);

// Authorisation keys name a device. The database keeps only their SHA-256 digests, together with the
// account signed in under each key (if any).
class AuthKeys {
public:
    explicit AuthKeys(const Database &db)
        : m_db(db) {}

    // Issues and records a new random key.
    QString issue() const;
    bool isKnown(const QString &key) const;
    // The account signed in under the key, if any.
    std::optional<qint64> signedInAccount(const QString &key) const;
    void signIn(const QString &key, qint64 accountId) const;
    void signOut(const QString &key) const;

private:
    const Database &m_db;
};

} // namespace tovira::backoffice
