/*
 * Keeps the register of authorisation keys and of the account signed in under each. The plain key
 * exists only in what issue() returns: it and the other methods pass a key through tokenDigest
 * before it reaches SQL, so a key must be presented exactly as issued to find its row. Signing in
 * and out only rewrites account_id, so the key itself stays known throughout.
 */
#include "backoffice/authKeys.h"

#include "backoffice/database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace tovira::backoffice {

namespace {

constexpr int kKeyWords = 8; // 256 random bits

} // namespace

QString tokenDigest(const QString &token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString randomToken() {
    quint32 words[kKeyWords];
    QRandomGenerator::system()->fillRange(words);
    // All eight words are taken as raw bytes: 8 × 4 = 32 bytes, which become 43 Base64url
    // characters once the padding is left off.
    const QByteArray bytes(reinterpret_cast<const char *>(words), sizeof words);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString AuthKeys::issue() const {
    const QString key = randomToken();
    m_db.run(QStringLiteral("INSERT INTO auth_keys (key_digest, issued_at) VALUES (?, ?)"),
             {tokenDigest(key), QDateTime::currentSecsSinceEpoch()});
    return key;
}

bool AuthKeys::isKnown(const QString &key) const {
    return m_db.run(QStringLiteral("SELECT 1 FROM auth_keys WHERE key_digest = ?"), {tokenDigest(key)})
        .next();
}

std::optional<qint64> AuthKeys::signedInAccount(const QString &key) const {
    // A key that is unknown and a key with nobody signed in both give no row, so callers that must
    // tell them apart ask isKnown first.
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT account_id FROM auth_keys WHERE key_digest = ? AND account_id IS NOT NULL"),
        {tokenDigest(key)});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

void AuthKeys::signIn(const QString &key, qint64 accountId) const {
    m_db.run(QStringLiteral("UPDATE auth_keys SET account_id = ? WHERE key_digest = ?"),
             {accountId, tokenDigest(key)});
}

void AuthKeys::signOut(const QString &key) const {
    m_db.run(QStringLiteral("UPDATE auth_keys SET account_id = NULL WHERE key_digest = ?"),
             {tokenDigest(key)});
}

} // namespace tovira::backoffice
