#pragma once
// An HS256 check written apart from the client's signing code: its own HMAC over SHA-256 and its
// own token splitting, so a fault in the client cannot hide in a shared helper.
#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <optional>

namespace tovira::test {

inline QByteArray hmacSha256(QByteArray key, const QByteArray &message) {
    constexpr int blockSize = 64;
    if (key.size() > blockSize)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(blockSize, '\0');
    QByteArray inner(blockSize, '\0');
    QByteArray outer(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i) {
        inner[i] = char(key[i] ^ 0x36);
        outer[i] = char(key[i] ^ 0x5c);
    }
    return QCryptographicHash::hash(outer +
                                        QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256),
                                    QCryptographicHash::Sha256);
}

// Strict Base64url without padding: anything else fails.
inline std::optional<QByteArray> fromBase64Url(const QByteArray &text) {
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

struct Hs256Token {
    QByteArray header; // the JSON texts exactly as encoded
    QByteArray claims;
};

// The decoded header and claims of a token signed with `secret`; nothing when the token is malformed
// or its signature does not match.
inline std::optional<Hs256Token> verifyHs256(const QByteArray &token, const QByteArray &secret) {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = fromBase64Url(parts[0]);
    const auto claims = fromBase64Url(parts[1]);
    const auto signature = fromBase64Url(parts[2]);
    if (!header || !claims || !signature)
        return std::nullopt;
    if (*signature != hmacSha256(secret, parts[0] + '.' + parts[1]))
        return std::nullopt;
    return Hs256Token{*header, *claims};
}

} // namespace tovira::test
