/*
 * Turns recorded printer calls into calls on a ReceiptPrinter. issuePrinterCall picks the
 * printer's method by the operation and passes on just the fields that method takes;
 * runPrinterCalls goes through a list with it, one awaited call at a time, and ends early on a
 * failure.
 */
#include "receipt/printerCalls.h"

namespace tovira {

namespace {

QCoro::Task<PrintResult> unknownOperation() {
    co_return PrintResult::failed(QStringLiteral("unknown printer operation"));
}

} // namespace

QCoro::Task<PrintResult> issuePrinterCall(ReceiptPrinter &printer, const PrinterCall &call) {
    switch (call.operation) {
    case PrinterOperation::Initialise:
        return printer.initialise();
    case PrinterOperation::BeginTransaction:
        return printer.beginTransaction();
    case PrinterOperation::EndTransaction:
        return printer.endTransaction();
    case PrinterOperation::SetAlignment:
        return printer.setAlignment(call.alignment);
    case PrinterOperation::PrintText:
        return printer.printText(call.text);
    case PrinterOperation::PrintRow:
        return printer.printRow(call.columns);
    case PrinterOperation::PrintQrCode:
        return printer.printQrCode(call.text);
    case PrinterOperation::SeparatorLine:
        return printer.separatorLine();
    case PrinterOperation::LineWrap:
        return printer.lineWrap(call.lines);
    case PrinterOperation::BoldOn:
        return printer.boldOn();
    case PrinterOperation::BoldOff:
        return printer.boldOff();
    case PrinterOperation::Cut:
        return printer.cut();
    case PrinterOperation::OpenDrawer:
        return printer.openDrawer(call.pin);
    }
    // Reached only when the operation matches none of the cases above; the caller gets an ordinary
    // failed result, which ends a run.
    return unknownOperation();
}

// The printer is held by reference and must outlive the returned task. An empty list gives done().
QCoro::Task<PrintResult> runPrinterCalls(ReceiptPrinter &printer, QList<PrinterCall> operations) {
    for (const PrinterCall &operation : operations) {
        const PrintResult result = co_await issuePrinterCall(printer, operation);
        if (!result.ok())
            co_return result;
    }
    co_return PrintResult::done();
}

} // namespace tovira
