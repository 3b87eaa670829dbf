#pragma once
#include <QByteArray>
#include <QString>

namespace tovira {

// The single-byte code pages that carry every Ukrainian letter (І і Ї ї Є є Ґ ґ).
enum class CodePage { Cp1125, Windows1251 };

QString codePageName(CodePage page);

// One byte a character: ASCII as it is, the rest through the page; a character the page lacks
// becomes a look-alike (quotes, dashes, apostrophes) or "?", so the width of a line never changes.
QByteArray encodeText(CodePage page, const QString &text);

} // namespace tovira
