/*
 * Turns printer operations into recorded calls and readable text, so the sequence sent to a
 * printer can be inspected without a device. Each operation of the recording printer fills a
 * PrinterCall and passes it to record(), which appends it to the call list and looks up a
 * configured failure. described() later renders that list through describe(). Neither the order of
 * calls nor the state of a transaction is checked.
 */
#include "platform/receiptPrinter.h"

namespace tovira {

// ok() is true exactly when the reason is empty, so an empty reason is replaced; otherwise a
// failure without a text would count as success.
PrintResult PrintResult::failed(QString reason) {
    PrintResult result;
    result.m_reason = reason.isEmpty() ? QStringLiteral("the printer failed") : std::move(reason);
    return result;
}

QString alignmentName(PrintAlignment alignment) {
    switch (alignment) {
    case PrintAlignment::Left:
        return QStringLiteral("left");
    case PrintAlignment::Centre:
        return QStringLiteral("centre");
    case PrintAlignment::Right:
        return QStringLiteral("right");
    }
    // Reached just for a value outside the enumeration; the switch has no default, so a compiler
    // can warn when an enumerator is added without a name here.
    return QString();
}

namespace {

QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString describeColumns(const QList<PrintColumn> &columns) {
    QStringList parts;
    // The width is filled in first, then alignment and text in one call of arg(): 17, Left and "2
    // X 10.00" give [17 left "2 X 10.00"]. Filling both at once keeps a text such as "5 %3" from
    // being taken for a placeholder.
    for (const PrintColumn &column : columns)
        parts << QStringLiteral("[%1 %2 %3]")
                     .arg(column.width)
                     .arg(alignmentName(column.alignment), quoted(column.text));
    return parts.join(QLatin1Char(' '));
}

// The remaining fields keep the defaults of PrinterCall; an operation with arguments sets its own
// field afterwards.
PrinterCall callOf(PrinterOperation operation) {
    PrinterCall call;
    call.operation = operation;
    return call;
}

} // namespace

QString PrinterCall::describe() const {
    switch (operation) {
    case PrinterOperation::Initialise:
        return QStringLiteral("initialise");
    case PrinterOperation::BeginTransaction:
        return QStringLiteral("begin");
    case PrinterOperation::EndTransaction:
        return QStringLiteral("end");
    case PrinterOperation::SetAlignment:
        return QStringLiteral("align ") + alignmentName(alignment);
    case PrinterOperation::PrintText:
        return QStringLiteral("text ") + quoted(text);
    case PrinterOperation::PrintRow:
        return QStringLiteral("row ") + describeColumns(columns);
    case PrinterOperation::PrintQrCode:
        return QStringLiteral("qr ") + quoted(text);
    case PrinterOperation::SeparatorLine:
        return QStringLiteral("separator");
    case PrinterOperation::LineWrap:
        return QStringLiteral("wrap %1").arg(lines);
    case PrinterOperation::BoldOn:
        return QStringLiteral("bold on");
    case PrinterOperation::BoldOff:
        return QStringLiteral("bold off");
    case PrinterOperation::Cut:
        return QStringLiteral("cut");
    case PrinterOperation::OpenDrawer:
        return pin == DrawerPin::Pin5 ? QStringLiteral("drawer pin 5") : QStringLiteral("drawer pin 2");
    }
    return QString();
}

PrintResult RecordingReceiptPrinter::record(PrinterCall call) {
    // Copied out first, because call is moved from on the next line and the lookup still needs the
    // operation.
    const PrinterOperation operation = call.operation;
    calls.append(std::move(call));
    const auto failure = failures.constFind(operation);
    // The entry stays in the map, so the operation keeps failing until it is removed. An entry
    // with an empty text still fails, as "the printer failed".
    return failure == failures.cend() ? PrintResult::done() : PrintResult::failed(*failure);
}

QStringList RecordingReceiptPrinter::described() const {
    QStringList lines;
    for (const PrinterCall &call : calls)
        lines << call.describe();
    return lines;
}

// The coroutine awaits nothing, so the call is recorded before the caller gets its task, even if
// that task is never awaited.
QCoro::Task<PrintResult> RecordingReceiptPrinter::initialise() {
    co_return record(callOf(PrinterOperation::Initialise));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::beginTransaction() {
    co_return record(callOf(PrinterOperation::BeginTransaction));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::endTransaction() {
    co_return record(callOf(PrinterOperation::EndTransaction));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::setAlignment(PrintAlignment alignment) {
    PrinterCall call = callOf(PrinterOperation::SetAlignment);
    call.alignment = alignment;
    co_return record(std::move(call));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::printText(QString text) {
    PrinterCall call = callOf(PrinterOperation::PrintText);
    call.text = std::move(text);
    co_return record(std::move(call));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::printRow(QList<PrintColumn> columns) {
    PrinterCall call = callOf(PrinterOperation::PrintRow);
    call.columns = std::move(columns);
    co_return record(std::move(call));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::printQrCode(QString payload) {
    PrinterCall call = callOf(PrinterOperation::PrintQrCode);
    // Shares the text field with printText; describe() tells the two apart by the operation.
    call.text = std::move(payload);
    co_return record(std::move(call));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::separatorLine() {
    co_return record(callOf(PrinterOperation::SeparatorLine));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::lineWrap(int lines) {
    PrinterCall call = callOf(PrinterOperation::LineWrap);
    call.lines = lines;
    co_return record(std::move(call));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::boldOn() {
    co_return record(callOf(PrinterOperation::BoldOn));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::boldOff() {
    co_return record(callOf(PrinterOperation::BoldOff));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::cut() {
    co_return record(callOf(PrinterOperation::Cut));
}

QCoro::Task<PrintResult> RecordingReceiptPrinter::openDrawer(DrawerPin pin) {
    PrinterCall call = callOf(PrinterOperation::OpenDrawer);
    call.pin = pin;
    co_return record(std::move(call));
}

} // namespace tovira
