#pragma once
#include <QString>

namespace tovira::backoffice {

// The stored form of a password: "pbkdf2-sha256$<iterations>$<salt>$<digest>" (Base64), with a random
// salt per password, so equal passwords are stored differently and the text cannot be read back.
QString hashPassword(const QString &password);

// Whether password is the one stored; a malformed stored form matches nothing.
bool passwordMatches(const QString &password, const QString &stored);

} // namespace tovira::backoffice
