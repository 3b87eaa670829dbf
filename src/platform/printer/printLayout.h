#pragma once
#include "platform/receiptPrinter.h"

#include <QList>
#include <QString>
#include <QStringList>

// Laying receipt text out on paper counted in characters. Every function counts Unicode code
// points, never UTF-16 units or bytes, so a line is never cut inside a character.
namespace tovira::printlayout {

// Widths of row columns are shares of this many characters.
inline constexpr int kRowShares = 30;

// NFC-normalised text with every control character but the line feed made a space, so
// text from outside cannot smuggle printer commands in.
QString cleanText(const QString &text);

int characterCount(const QString &text);

// Splits at line feeds, then wraps each part at spaces within `width` characters (a word
// longer than the width is split). Leading spaces of a part are kept.
QStringList wrapText(const QString &text, int width);

// `text` (at most `width` characters) padded with spaces to exactly `width`.
QString alignText(const QString &text, int width, PrintAlignment alignment);

// Column widths in characters: shares of 30 (or of their sum, when that is more) scaled to
// the paper so that the boundaries fall where the shares put them.
QList<int> scaleWidths(const QList<int> &shares, int paperColumns);

// A row laid out in full lines of the paper: a text longer than its column goes on in the
// same column on the next lines. An empty answer and `error` set when the row cannot be laid out.
QStringList layoutRow(const QList<PrintColumn> &columns, int paperColumns, QString *error);

} // namespace tovira::printlayout
