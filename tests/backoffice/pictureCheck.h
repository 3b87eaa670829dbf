#pragma once
#include <QImage>

namespace tovira::backoffice::test {

// Pixels of pure white: a product picture's initials are drawn in white over a coloured tile.
inline int whitePixels(const QImage &image) {
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixel(x, y) == qRgb(255, 255, 255);
    return white;
}

} // namespace tovira::backoffice::test
