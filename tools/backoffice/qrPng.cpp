/*
 * Encodes a text with libqrencode and paints the resulting modules as squares into a one-bit
 * image, which is then written out as PNG bytes.
 */
#include "backoffice/qrPng.h"

#include <QBuffer>
#include <QImage>
#include <memory>
#include <qrencode.h>

namespace tovira::backoffice {

QByteArray qrPng(const QByteArray &utf8) {
    // The text is read up to its first zero byte, and version 0 lets the library pick the smallest
    // code that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!code)
        return {};
    // The quiet zone counts on both sides: a code 21 modules wide gives (21 + 8) * 4 = 116 pixels.
    const int side = (code->width + 2 * kQrQuietModules) * kQrModulePixels;
    QImage image(side, side, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each module says whether it is dark.
            if ((code->data[y * code->width + x] & 1) == 0)
                continue;
            for (int dy = 0; dy < kQrModulePixels; ++dy)
                for (int dx = 0; dx < kQrModulePixels; ++dx)
                    image.setPixel((x + kQrQuietModules) * kQrModulePixels + dx,
                                   (y + kQrQuietModules) * kQrModulePixels + dy, 1);
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace tovira::backoffice
