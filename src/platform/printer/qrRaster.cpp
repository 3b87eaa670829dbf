/*
 * Makes a QR code with libqrencode and paints it into a one-bit image for printing as a raster.
 * qrCodeImage() encodes the payload, picks a module size that fits the paper and has draw() fill
 * the dots; fitsQrCode() does only the encoding and discards the result.
 */
#include "platform/printer/qrRaster.h"

#include <memory>
#include <qrencode.h>

namespace tovira {

namespace {

constexpr int kQuietModules = 4;

struct QrFree {
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrFree>;

// Version 0 lets the library choose the symbol size. The length is passed along, so zero bytes in
// the payload are kept. The result is null when encoding fails.
QrCodePtr encode(const QByteArray &payload) {
    return QrCodePtr(QRcode_encodeData(
        int(payload.size()), reinterpret_cast<const unsigned char *>(payload.constData()), 0, QR_ECLEVEL_M));
}

void setDot(MonoImage &image, int x, int y) {
    // ORs the bit in, so the other dots of the byte survive: x = 10 lands in byte 1 of the row
    // with mask 0x20.
    image.rows[y * image.bytesPerRow() + x / 8] =
        char(image.rows[y * image.bytesPerRow() + x / 8] | (0x80 >> (x % 8)));
}

MonoImage draw(const QRcode &code, int moduleDots) {
    MonoImage image;
    // The quiet zone counts on both sides: a code 21 modules wide at 4 dots gives (21 + 8) * 4 =
    // 116 dots, or 15 bytes a row.
    image.width = image.height = (code.width + 2 * kQuietModules) * moduleDots;
    image.rows = QByteArray(image.bytesPerRow() * image.height, '\0');
    for (int my = 0; my < code.width; ++my) {
        for (int mx = 0; mx < code.width; ++mx) {
            // Only the lowest bit of a module's byte tells black from white; the others carry
            // unrelated flags.
            if (!(code.data[my * code.width + mx] & 1))
                continue;
            const int left = (mx + kQuietModules) * moduleDots;
            const int top = (my + kQuietModules) * moduleDots;
            for (int y = top; y < top + moduleDots; ++y)
                for (int x = left; x < left + moduleDots; ++x)
                    setDot(image, x, y);
        }
    }
    return image;
}

} // namespace

bool MonoImage::dotAt(int x, int y) const {
    return (uchar(rows.at(y * bytesPerRow() + x / 8)) & (0x80 >> (x % 8))) != 0;
}

bool fitsQrCode(const QByteArray &payload) {
    return !payload.isEmpty() && encode(payload) != nullptr;
}

std::optional<MonoImage> qrCodeImage(const QByteArray &payload, int moduleDots, int maxDots, QString *error) {
    const QrCodePtr code = payload.isEmpty() ? nullptr : encode(payload);
    if (!code) {
        *error = QStringLiteral("%1 bytes do not fit a QR code").arg(payload.size());
        return std::nullopt;
    }
    const int modules = code->width + 2 * kQuietModules;
    // The division rounds down to whole dots: 185 modules on 384 dots get 2 dots each, even if
    // more were asked for. It gives 0 when there are more modules than dots, which is the error
    // below.
    const int dots = std::min(moduleDots, maxDots / modules);
    if (dots < 1) {
        *error = QStringLiteral("a QR code of %1 modules is wider than the paper").arg(modules);
        return std::nullopt;
    }
    return draw(*code, dots);
}

} // namespace tovira
