#include "utils/hexColor.h"

#include <algorithm>

namespace tovira {

namespace {
bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}
} // namespace

std::optional<QColor> HexColor(const QString &text) {
    QString digits = text.toUpper().remove(u'#');
    if (digits.size() == 6)
        digits.prepend(u"FF");
    // toUInt alone would also take a sign, "0X" and surrounding spaces.
    if (digits.isEmpty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    return QColor::fromRgba(digits.toUInt(nullptr, 16));
}

} // namespace tovira
