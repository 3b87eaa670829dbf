#include "requestToken.h"

#include <QMessageAuthenticationCode>
#include <boost/json/object.hpp>

namespace tovira {

namespace {

QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray claimSet(const RequestClaims &claims) {
    boost::json::object object;
    if (claims.authKey)
        object["auth_key"] = claims.authKey->toStdString();
    else
        object["auth_key"] = nullptr;
    object["exp"] = claims.issuedAt + tokenLifetimeSeconds;
    object["iat"] = claims.issuedAt;
    object["q"] = claims.params ? *claims.params : boost::json::value();
    // The claims themselves are already in ascending order, so AsStored only affects "q".
    return QByteArray::fromStdString(json::write(object, claims.order));
}

} // namespace

QByteArray signedToken(const RequestClaims &claims, const QByteArray &secret) {
    static const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray signingInput = header + '.' + base64Url(claimSet(claims));
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256);
    return signingInput + '.' + base64Url(signature);
}

} // namespace tovira
