/*
 * Turns passwords into stored texts of the form scheme$iterations$salt$digest and checks passwords
 * against them. Both directions go through derive(), so a match means the same password, salt and
 * iteration count gave the same digest.
 */
#include "backoffice/passwords.h"

#include "backoffice/secureCompare.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace tovira::backoffice {

namespace {

constexpr auto kScheme = "pbkdf2-sha256";
// A local back office on a till: enough to make a stolen file costly without slowing the tests.
constexpr int kIterations = 20000;
// Must stay a multiple of 4, because randomSalt() fills it as 32-bit words, four of them for 16
// bytes.
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

QByteArray randomSalt() {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return salt;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kDigestBytes);
}

// Malformed Base64 gives an empty array, which passwordMatches() turns away by its size checks.
QByteArray fromBase64(const QString &text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

// Base64 has no '$', so splitting the text later gives exactly four parts.
QString hashPassword(const QString &password) {
    const QByteArray salt = randomSalt();
    return QStringList{QLatin1String(kScheme), QString::number(kIterations), QLatin1String(salt.toBase64()),
                       QLatin1String(derive(password, salt, kIterations).toBase64())}
        .join(u'$');
}

bool passwordMatches(const QString &password, const QString &stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    // The count comes from the stored text, so hashes written before a change of kIterations still
    // match. A changed kDigestBytes would make them all fail.
    const int iterations = parts[1].toInt(&ok);
    const QByteArray salt = fromBase64(parts[2]);
    const QByteArray digest = fromBase64(parts[3]);
    if (!ok || iterations <= 0 || salt.isEmpty() || digest.size() != kDigestBytes)
        return false;
    return secureEquals(derive(password, salt, iterations), digest);
}

} // namespace tovira::backoffice
