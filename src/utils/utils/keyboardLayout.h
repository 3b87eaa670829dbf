#pragma once
#include <QString>

namespace tovira {

// A barcode scanner types through the active keyboard layout; with a Cyrillic layout the Latin letters of
// an excise label arrive as the Cyrillic letters on the same keys. This puts back the Latin ones, key by
// key as on a US QWERTY board under the ЙЦУКЕН layout (plus the Ukrainian і). Everything else is kept.
QString translateCyrillicToLatin(const QString &text);

} // namespace tovira
