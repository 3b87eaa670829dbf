/*
 * Renders each receipt operation into printer bytes, while the base class decides whether they
 * join an open job or go out at once. Text is cleaned and laid out in characters first, then
 * encoded for the profile's code page. `m_alignment` and `m_bold` mirror what the bytes rendered
 * so far make the printer do, so any change to a mode command must update them too.
 */
#include "platform/printer/escPosPrinter.h"

#include "platform/printer/escPosCommands.h"
#include "platform/printer/printLayout.h"

namespace tovira {

EscPosPrinter::EscPosPrinter(PrinterProfile profile, std::unique_ptr<PrinterLink> link)
    : m_profile(std::move(profile))
    , m_link(std::move(link)) {}

QByteArray EscPosPrinter::encodeLines(const QStringList &lines) const {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encodeText(m_profile.codePage, line) + '\n';
    return bytes;
}

// Changes the tracked modes as well as returning bytes, so the bytes must be placed in the job; a
// second call in a row returns nothing.
QByteArray EscPosPrinter::defaultModes() {
    QByteArray bytes;
    if (m_alignment != PrintAlignment::Left)
        bytes += escpos::alignment(PrintAlignment::Left);
    if (m_bold)
        bytes += escpos::bold(false);
    m_alignment = PrintAlignment::Left;
    m_bold = false;
    return bytes;
}

// Every job starts with the reset, so inside one an initialise only has the modes to set back; on its
// own it sends nothing.
Rendered EscPosPrinter::renderInitialise() {
    return {defaultModes(), {}};
}

Rendered EscPosPrinter::renderAlignment(PrintAlignment alignment) {
    // Outside a transaction this is a job of its own, and the next job's reset undoes it; to
    // affect a text, both must be in one transaction.
    m_alignment = alignment;
    return {escpos::alignment(alignment), {}};
}

Rendered EscPosPrinter::renderText(const QString &text) {
    const QStringList lines = printlayout::wrapText(printlayout::cleanText(text), m_profile.columns);
    // The modes are set back after the text, so an alignment or bold holds for one text and must
    // be set again for the next. Rows and separators do not set them back.
    return {encodeLines(lines) + defaultModes(), {}};
}

Rendered EscPosPrinter::renderRow(const QList<PrintColumn> &columns) {
    QString error;
    const QStringList lines = printlayout::layoutRow(columns, m_profile.columns, &error);
    if (!error.isEmpty())
        return Rendered::failed(error);
    return {encodeLines(lines), {}};
}

Rendered EscPosPrinter::renderQrCode(const QString &payload) {
    const QByteArray data = payload.toUtf8();
    if (data.isEmpty())
        return Rendered::failed(QStringLiteral("a QR code needs a text"));
    // A printer with its own QR command gets the data; for others the code is drawn as an image
    // within the paper's dots. Both use the same module size.
    if (m_profile.nativeQr) {
        if (!fitsQrCode(data))
            return Rendered::failed(QStringLiteral("%1 bytes do not fit a QR code").arg(data.size()));
        return {escpos::qrCode(data), {}};
    }
    QString error;
    const auto image = qrCodeImage(data, escpos::kQrModuleDots, m_profile.dotsPerLine, &error);
    if (!image)
        return Rendered::failed(error);
    return {escpos::rasterImage(*image), {}};
}

Rendered EscPosPrinter::renderSeparator() {
    // One dash fewer than the line holds: 47 on a paper of 48 columns.
    return {encodeLines({QString(m_profile.columns - 1, QLatin1Char('-'))}), {}};
}

Rendered EscPosPrinter::renderFeed(int lines) {
    // Zero lines give no bytes, so outside a transaction nothing is sent.
    return {lines > 0 ? escpos::feedLines(lines) : QByteArray(), {}};
}

Rendered EscPosPrinter::renderBold(bool on) {
    m_bold = on;
    return {escpos::bold(on), {}};
}

Rendered EscPosPrinter::renderCut() {
    return {escpos::cut(), {}};
}

Rendered EscPosPrinter::renderDrawerKick(DrawerPin pin) {
    return {escpos::drawerKick(pin, m_profile), {}};
}

QByteArray EscPosPrinter::jobStart() const {
    return escpos::initialise(m_profile);
}

// Only the tracked values change; no bytes are needed, since the next job opens with the printer's
// reset.
void EscPosPrinter::jobClosed() {
    m_alignment = PrintAlignment::Left;
    m_bold = false;
}

QCoro::Task<PrintResult> EscPosPrinter::deliver(QByteArray job) {
    return m_link->send(std::move(job));
}

} // namespace tovira
