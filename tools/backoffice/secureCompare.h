#pragma once
#include <QByteArray>

namespace tovira::backoffice {

// Compares secrets in a time that does not depend on where the first difference lies.
inline bool secureEquals(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace tovira::backoffice
