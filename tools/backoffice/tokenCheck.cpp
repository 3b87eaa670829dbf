/*
 * Checks a signed token and turns its claims into TokenClaims. TokenCheck::verify splits the
 * token, decodes the parts and compares the header and the signature before it parses the claims,
 * so JSON from an unsigned token is never read. After that the claims must have the right names
 * and types, and the times must fit the clock. Each step that fails ends the check with its reason
 * in *refusal.
 */
#include "backoffice/tokenCheck.h"

#include "backoffice/secureCompare.h"

#include <QDateTime>
#include <QList>
#include <QMessageAuthenticationCode>
#include <boost/json/parse.hpp>

namespace tovira::backoffice {

namespace {

// The decoded header must equal this byte for byte, so the token cannot choose its algorithm, and
// the same members in another order or with spaces are refused.
constexpr QByteArrayView kHeader = R"({"alg":"HS256","typ":"JWT"})";
constexpr const char *kClaimNames[] = {"auth_key", "exp", "iat", "q"};
// Clocks of the till and of the office may differ by this much.
constexpr qint64 kClockSkewSeconds = 120;
// Tills sign for five minutes; a token meant to live much longer was not made by one.
constexpr qint64 kLongestLifetimeSeconds = 600;

// Padding with "=" is not accepted, and neither is an empty part, so a token without a signature
// stops here.
bool isBase64Url(QByteArrayView part) {
    if (part.isEmpty())
        return false;
    for (const char c : part) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

// Without the abort option Qt would skip invalid input and return whatever it could decode.
std::optional<QByteArray> decodePart(const QByteArray &part) {
    const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding |
                                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// The parser gives whole numbers as int64 or, when too large for that, uint64, so the range is
// checked before the cast. A value such as 1700000000.0 or 1e9 is a double and is refused.
std::optional<qint64> wholeSeconds(const boost::json::value &value) {
    if (value.is_int64())
        return value.get_int64();
    if (value.is_uint64() && value.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value.get_uint64());
    return std::nullopt;
}

// The claim set as an object holding exactly the four claims; otherwise the reason.
std::optional<boost::json::object> claimObject(const QByteArray &json, QString *refusal) {
    boost::json::error_code error;
    // With an error code given, bad JSON is reported through it and not thrown as an exception.
    boost::json::value parsed = boost::json::parse(std::string_view(json.constData(), json.size()), error);
    if (error || !parsed.is_object()) {
        *refusal = QStringLiteral("malformed token: the claims are not a JSON object");
        return std::nullopt;
    }
    boost::json::object &claims = parsed.as_object();
    for (const char *name : kClaimNames) {
        if (!claims.contains(name)) {
            *refusal = QStringLiteral("malformed token: claim \"%1\" is missing").arg(QLatin1String(name));
            return std::nullopt;
        }
    }
    // All four names were found above, so an equal count proves there is no fifth claim.
    if (claims.size() != std::size(kClaimNames)) {
        *refusal = QStringLiteral("malformed token: unexpected claims beside auth_key, exp, iat and q");
        return std::nullopt;
    }
    return std::move(claims);
}

std::optional<TokenClaims> readClaims(const boost::json::object &claims, QString *refusal) {
    // at() throws on a missing name, so this must run after claimObject has found all four.
    const auto issuedAt = wholeSeconds(claims.at("iat"));
    const auto expiresAt = wholeSeconds(claims.at("exp"));
    if (!issuedAt || !expiresAt) {
        *refusal = QStringLiteral("malformed token: \"iat\" and \"exp\" must be whole seconds");
        return std::nullopt;
    }
    const boost::json::value &key = claims.at("auth_key");
    if (!key.is_string() && !key.is_null()) {
        *refusal = QStringLiteral("malformed token: \"auth_key\" must be a text or null");
        return std::nullopt;
    }
    TokenClaims result;
    // A null key is allowed and leaves authKey at its default.
    if (key.is_string())
        result.authKey = QString::fromUtf8(key.get_string().data(), qsizetype(key.get_string().size()));
    result.issuedAt = *issuedAt;
    result.expiresAt = *expiresAt;
    result.q = claims.at("q");
    return result;
}

} // namespace

TokenCheck::TokenCheck(QByteArray secret)
    : m_secret(std::move(secret)) {}

std::optional<TokenClaims> TokenCheck::verify(const QByteArray &token, QString *refusal) const {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), isBase64Url)) {
        *refusal = QStringLiteral("malformed token: expected three Base64url parts separated by dots");
        return std::nullopt;
    }
    const auto header = decodePart(parts[0]);
    const auto claimJson = decodePart(parts[1]);
    const auto signature = decodePart(parts[2]);
    if (!header || !claimJson || !signature) {
        *refusal = QStringLiteral("malformed token: a part is not valid Base64url");
        return std::nullopt;
    }
    if (*header != kHeader) {
        *refusal = QStringLiteral(R"(unsupported token header: expected {"alg":"HS256","typ":"JWT"})");
        return std::nullopt;
    }
    // The signature covers the encoded parts exactly as received, joined by the dot; encoding the
    // decoded parts again might give other bytes.
    if (!signatureMatches(parts[0] + '.' + parts[1], *signature)) {
        *refusal = QStringLiteral("bad token signature (signed with another secret?)");
        return std::nullopt;
    }
    const auto claims = claimObject(*claimJson, refusal);
    if (!claims)
        return std::nullopt;
    auto result = readClaims(*claims, refusal);
    if (!result)
        return std::nullopt;
    if (const auto late = timeRefusal(result->issuedAt, result->expiresAt)) {
        *refusal = *late;
        return std::nullopt;
    }
    return result;
}

// Computes the HMAC-SHA256 of the text with the secret and compares raw bytes, which is why the
// signature is decoded first.
bool TokenCheck::signatureMatches(const QByteArray &signedPart, const QByteArray &signature) const {
    return secureEquals(QMessageAuthenticationCode::hash(signedPart, m_secret, QCryptographicHash::Sha256),
                        signature);
}

std::optional<QString> TokenCheck::timeRefusal(qint64 issuedAt, qint64 expiresAt) const {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The clock allowance does not apply here: a token whose "exp" equals the current second has
    // already expired.
    if (expiresAt <= now)
        return QStringLiteral("token expired");
    // An "iat" 120 seconds ahead is accepted, 121 is not.
    if (issuedAt > now + kClockSkewSeconds)
        return QStringLiteral("token issued in the future (check the clock)");
    // A lifetime of exactly 600 seconds passes. Together with the limit on "iat", no accepted
    // token expires more than 720 seconds from now.
    if (expiresAt < issuedAt || expiresAt - issuedAt > kLongestLifetimeSeconds)
        return QStringLiteral("token lifetime too long or negative");
    return std::nullopt;
}

} // namespace tovira::backoffice
