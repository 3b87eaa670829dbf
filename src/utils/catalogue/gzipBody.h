#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tovira {

// The bytes inside a gzip body (one member or several in a row), or nothing when it is not gzip
// or is damaged. A request that sets "Accept-Encoding" itself gets the body as sent: Qt unpacks
// only what it asked for on its own.
std::optional<QByteArray> gunzip(QByteArrayView body);

} // namespace tovira
