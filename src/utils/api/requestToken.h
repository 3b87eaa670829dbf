#pragma once
#include "text/jsonText.h"

#include <QByteArray>
#include <QString>
#include <boost/json/value.hpp>
#include <optional>

namespace tovira {

// The signed query token of one back-office request: a JWT (HS256) whose claims are, in this
// order, "auth_key" (the key or null), "exp" (= iat + 300), "iat" (whole seconds) and "q" (the
// parameters, written with `order`: maps sorted at every depth, records in their own order).
struct RequestClaims {
    std::optional<QString> authKey;
    qint64 issuedAt = 0;
    const boost::json::value *params = nullptr;
    json::KeyOrder order = json::KeyOrder::Sorted;
};

inline constexpr qint64 tokenLifetimeSeconds = 300;

QByteArray signedToken(const RequestClaims &claims, const QByteArray &secret);

} // namespace tovira
