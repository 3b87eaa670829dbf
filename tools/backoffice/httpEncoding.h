#pragma once
#include <QByteArray>
#include <QByteArrayView>

namespace tovira::backoffice {

// Whether a request's Accept-Encoding value lets the answer be gzip: "gzip" (or "x-gzip", or "*")
// is listed without "q=0".
bool acceptsGzip(QByteArrayView acceptEncoding);

// The bytes compressed as one gzip member (RFC 1952).
QByteArray gzip(QByteArrayView bytes);

} // namespace tovira::backoffice
