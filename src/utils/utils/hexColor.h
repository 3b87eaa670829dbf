#pragma once
#include <QColor>
#include <QString>
#include <optional>

namespace tovira {

// A colour from hex text: upper-cased, every "#" removed, "FF" (opaque) put in front of six digits, and the
// rest read as an ARGB value ("#dedfe0" -> opaque light grey, "80FF0000" -> half-transparent red).
// Nothing for empty text, anything but hex digits and "#", and more than eight digits.
std::optional<QColor> HexColor(const QString &text);

} // namespace tovira
