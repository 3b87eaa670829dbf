/*
 * Renders each receipt operation as UTF-8 text at the profile's width, and deliver() appends the
 * result to the paper text. Alignment and bold are state that operations leave behind for later
 * ones: alignment shapes the lines that go through alignedLines(), while bold is only recorded.
 * Operations with nothing to show on paper return an empty Rendered.
 */
#include "platform/printer/textPreviewPrinter.h"

#include "platform/printer/printLayout.h"

namespace tovira {

TextPreviewPrinter::TextPreviewPrinter(PrinterProfile profile)
    : m_profile(std::move(profile)) {}

// Lines placed as the printer's alignment would place them; trailing spaces are dropped.
QByteArray TextPreviewPrinter::alignedLines(const QStringList &lines) const {
    QByteArray bytes;
    for (const QString &line : lines) {
        QString placed = printlayout::alignText(line, m_profile.columns, m_alignment);
        while (placed.endsWith(QLatin1Char(' ')))
            placed.chop(1);
        bytes += placed.toUtf8() + '\n';
    }
    return bytes;
}

Rendered TextPreviewPrinter::renderInitialise() {
    m_alignment = PrintAlignment::Left;
    m_bold = false;
    return {};
}

Rendered TextPreviewPrinter::renderAlignment(PrintAlignment alignment) {
    m_alignment = alignment;
    return {};
}

Rendered TextPreviewPrinter::renderText(const QString &text) {
    // The bytes must be made before the reset below, which sets the alignment back to left and
    // turns bold off. An alignment therefore lasts up to and including the next text; rows and QR
    // blocks leave it in place.
    const QByteArray bytes =
        alignedLines(printlayout::wrapText(printlayout::cleanText(text), m_profile.columns));
    renderInitialise();
    return {bytes, {}};
}

Rendered TextPreviewPrinter::renderRow(const QList<PrintColumn> &columns) {
    QString error;
    const QStringList lines = printlayout::layoutRow(columns, m_profile.columns, &error);
    if (!error.isEmpty())
        return Rendered::failed(error);
    return {alignedLines(lines), {}};
}

Rendered TextPreviewPrinter::renderQrCode(const QString &payload) {
    if (payload.isEmpty())
        return Rendered::failed(QStringLiteral("a QR code needs a text"));
    // The markers are aligned like the payload between them, and a long payload is wrapped over
    // several lines.
    QStringList block{QStringLiteral("[QR]")};
    block << printlayout::wrapText(printlayout::cleanText(payload), m_profile.columns);
    block << QStringLiteral("[/QR]");
    return {alignedLines(block), {}};
}

Rendered TextPreviewPrinter::renderSeparator() {
    // One character short of the full width: 47 dashes at 48 columns.
    return {alignedLines({QString(m_profile.columns - 1, QLatin1Char('-'))}), {}};
}

Rendered TextPreviewPrinter::renderFeed(int lines) {
    return {QByteArray(lines, '\n'), {}};
}

Rendered TextPreviewPrinter::renderBold(bool on) {
    m_bold = on;
    return {};
}

Rendered TextPreviewPrinter::renderCut() {
    const QString mark = QStringLiteral(" cut ");
    // At 48 columns each side gets (48 - 5) / 2 = 21 tildes, 47 characters in all, as wide as the
    // separator. The lower bound of 0 covers a width smaller than the mark. The line is built
    // without alignedLines(), so the alignment does not move it.
    const int side = std::max((m_profile.columns - int(mark.size())) / 2, 0);
    return {(QString(side, QLatin1Char('~')) + mark + QString(side, QLatin1Char('~'))).toUtf8() + '\n', {}};
}

Rendered TextPreviewPrinter::renderDrawerKick(DrawerPin) {
    // Counted when rendered, not when the job is delivered.
    ++m_drawerKicks;
    return {};
}

QCoro::Task<PrintResult> TextPreviewPrinter::deliver(QByteArray job) {
    m_paper += QString::fromUtf8(job);
    co_return PrintResult::done();
}

} // namespace tovira
