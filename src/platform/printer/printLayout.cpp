/*
 * Turns receipt text into lines that fit the paper. Text is cleaned, split into paragraphs and
 * wrapped over code points; a row first turns its column shares into character widths, wraps each
 * cell to its own width, then joins the cells line by line with padding. Wrapping relies on a
 * width of at least 1, which `wrapText` enforces, and `layoutRow` refuses columns that scale to
 * nothing.
 */
#include "platform/printer/printLayout.h"

#include <algorithm>

namespace tovira::printlayout {

namespace {

using CodePoints = QList<char32_t>;

CodePoints codePoints(const QString &text) {
    CodePoints points;
    const QList<uint> ucs4 = text.toUcs4();
    points.reserve(ucs4.size());
    for (uint point : ucs4)
        points.append(char32_t(point));
    return points;
}

QString fromCodePoints(const CodePoints &points, qsizetype from, qsizetype count) {
    return QString::fromUcs4(points.constData() + from, count);
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

// Where a line of at most `width` characters from `start` should end: after the last space that
// follows a printable character, else at the width itself.
qsizetype breakPoint(const CodePoints &points, qsizetype start, int width) {
    // The search starts one past the last character that fits, so a word that exactly fills the
    // line stays whole; the caller guarantees that index exists. "ab cde" at width 4 breaks at
    // index 2, giving "ab" and "cde".
    for (qsizetype at = start + width; at > start; --at) {
        if (points[at] != U' ')
            continue;
        const bool printableBefore =
            std::any_of(points.begin() + start, points.begin() + at, [](char32_t p) { return p != U' '; });
        // Breaking inside leading spaces would give a blank line, so "  abcdef" at width 4 is
        // split as "  ab" and "cdef".
        if (printableBefore)
            return at;
    }
    return start + width;
}

QString withoutTrailingSpaces(QString line) {
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

QStringList wrapParagraph(const CodePoints &points, int width) {
    QStringList lines;
    qsizetype start = 0;
    // Each pass moves on by at least one character, since the break lies after `start`.
    while (points.size() - start > width) {
        const qsizetype end = breakPoint(points, start, width);
        lines << withoutTrailingSpaces(fromCodePoints(points, start, end - start));
        start = end;
        // The spaces where a line broke are not carried over to the next one.
        while (start < points.size() && points[start] == U' ')
            ++start;
    }
    // An empty paragraph still gives one blank line, but spaces used up at the last break give
    // none: "abcd  " at width 4 is just "abcd".
    if (start < points.size() || lines.isEmpty())
        lines << fromCodePoints(points, start, points.size() - start);
    return lines;
}

} // namespace

QString cleanText(const QString &text) {
    QString clean = text.normalized(QString::NormalizationForm_C);
    // Removed before the loop, so that a CR LF pair does not leave a space at the end of the line.
    clean.remove(QLatin1Char('\r'));
    for (QChar &c : clean) {
        if (c != QLatin1Char('\n') && isControl(c))
            c = QLatin1Char(' ');
    }
    return clean;
}

int characterCount(const QString &text) {
    return int(text.toUcs4().size());
}

QStringList wrapText(const QString &text, int width) {
    QStringList lines;
    // Empty parts are kept: "a\n\nb" gives three lines, the middle one blank.
    for (const QString &part : text.split(QLatin1Char('\n')))
        lines << wrapParagraph(codePoints(part), std::max(width, 1));
    return lines;
}

QString alignText(const QString &text, int width, PrintAlignment alignment) {
    // A text wider than `width` comes back whole and unpadded. When centring, an odd space goes to
    // the right: "abc" in 10 gets 3 before and 4 after.
    const int room = std::max(width - characterCount(text), 0);
    const int before = alignment == PrintAlignment::Right    ? room
                       : alignment == PrintAlignment::Centre ? room / 2
                                                             : 0;
    return QString(before, QLatin1Char(' ')) + text + QString(room - before, QLatin1Char(' '));
}

QList<int> scaleWidths(const QList<int> &shares, int paperColumns) {
    int total = 0;
    for (int share : shares)
        total += share;
    // Shares adding up to less than 30 leave the rest of the paper unused: 10 and 5 on 32 columns
    // take 11 and 5.
    const int whole = std::max(total, kRowShares);
    QList<int> widths;
    int sharesSoFar = 0;
    int boundary = 0;
    for (int share : shares) {
        sharesSoFar += share;
        // Rounded to the nearest character, halves up, in integers.
        const int next = (2 * sharesSoFar * paperColumns + whole) / (2 * whole);
        widths << next - boundary;
        boundary = next;
    }
    return widths;
}

// `error` is written only on failure, so the caller must pass a valid pointer to an empty string
// and test that.
QStringList layoutRow(const QList<PrintColumn> &columns, int paperColumns, QString *error) {
    if (columns.isEmpty()) {
        *error = QStringLiteral("a row needs at least one column");
        return {};
    }
    QList<int> shares;
    for (const PrintColumn &column : columns) {
        if (column.width <= 0) {
            *error = QStringLiteral("column width %1 is not above 0").arg(column.width);
            return {};
        }
        shares << column.width;
    }
    const QList<int> widths = scaleWidths(shares, paperColumns);
    QList<QStringList> cells;
    qsizetype height = 1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // A positive share can still round to 0 characters: 1 beside 99 on 32 columns.
        if (widths[i] <= 0) {
            *error = QStringLiteral("column %1 is too narrow for the paper").arg(i + 1);
            return {};
        }
        // Line feeds become spaces here, so a cell breaks only where its width requires.
        cells << wrapText(cleanText(columns[i].text).replace(QLatin1Char('\n'), QLatin1Char(' ')), widths[i]);
        height = std::max(height, cells.back().size());
    }
    QStringList lines;
    for (qsizetype row = 0; row < height; ++row) {
        QString line;
        // `value` gives an empty text for a cell with fewer lines; padding it to full width keeps
        // the columns after it in place.
        for (qsizetype i = 0; i < columns.size(); ++i)
            line += alignText(cells[i].value(row), widths[i], columns[i].alignment);
        lines << line;
    }
    return lines;
}

} // namespace tovira::printlayout
