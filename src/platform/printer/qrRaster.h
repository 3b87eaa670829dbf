#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace tovira {

// A black-and-white picture in printer rows: each row `bytesPerRow()` bytes, the leftmost dot
// in the highest bit, a set bit printed black.
struct MonoImage {
    int width = 0;
    int height = 0;
    QByteArray rows;
    int bytesPerRow() const { return (width + 7) / 8; }
    bool dotAt(int x, int y) const;
};

// Whether `payload` fits one QR code at error correction M.
bool fitsQrCode(const QByteArray &payload);

// The QR code of `payload` at error correction M with a quiet zone of four modules, `moduleDots`
// dots a module, or fewer when that would not fit `maxDots`. Empty, with `error` set, when it cannot be made.
std::optional<MonoImage> qrCodeImage(const QByteArray &payload, int moduleDots, int maxDots, QString *error);

} // namespace tovira
