#include "api/requestToken.h"

#include <boost/json/object.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tovira {

namespace {

QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The claims in ascending key order, written around "q" so that a large "q" is not copied first.
QByteArray claimSet(const RequestClaims &claims) {
    const boost::json::value authKey =
        claims.authKey ? boost::json::value(claims.authKey->toStdString()) : boost::json::value(nullptr);
    std::string text = R"({"auth_key":)" + json::write(authKey, json::KeyOrder::Sorted);
    text += R"(,"exp":)" + std::to_string(claims.issuedAt + tokenLifetimeSeconds);
    text += R"(,"iat":)" + std::to_string(claims.issuedAt);
    text += R"(,"q":)";
    text += claims.params ? json::write(*claims.params, claims.order) : std::string("null");
    text += '}';
    return QByteArray::fromStdString(text);
}

// HMAC-SHA256 through libcrypto, which uses the processor's SHA instructions: a sale's token of
// 100 kB is signed in a sixth to a tenth of the time Qt's own hash takes.
QByteArray hmacSha256(const QByteArray &message, const QByteArray &key) {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    const auto *signedWith =
        HMAC(EVP_sha256(), key.constData(), int(key.size()),
             reinterpret_cast<const unsigned char *>(message.constData()), std::size_t(message.size()),
             reinterpret_cast<unsigned char *>(digest.data()), &length);
    // Only an allocation failure inside libcrypto ends here: the token then goes out with an empty
    // signature, which the back office refuses like any other wrong one.
    digest.truncate(signedWith ? qsizetype(length) : 0);
    return digest;
}

} // namespace

QByteArray signedToken(const RequestClaims &claims, const QByteArray &secret) {
    static const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray signingInput = header + '.' + base64Url(claimSet(claims));
    return signingInput + '.' + base64Url(hmacSha256(signingInput, secret));
}

} // namespace tovira
