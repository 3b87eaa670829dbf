#pragma once
#include "models/shift.h"
#include "platform/receiptPrinter.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

namespace tovira {

// The shift's totals on paper: the X report of an open shift, or the Z report of the close.
struct ShiftReport {
    enum class Kind {
        X,            // the open shift as the back office reports it now
        ZAfterClose,  // the final figures the back office answered the close with
        ZBeforeClose, // the close's answer held no figures: those read just before the close
    };
    Kind kind = Kind::X;
    Shift shift;
    QDateTime printedAt; // the till's clock when the report was asked for

    bool isZ() const { return kind != Kind::X; }
};

// The Z report of a close: the final figures the close was answered with when the answer holds them,
// else `before`, the shift read just before the close.
ShiftReport closingReport(const std::optional<Shift> &answered, const Shift &before,
                          const QDateTime &printedAt);

// The report's printer operations, from the initialise that opens it to the end of its transaction.
QList<PrinterCall> shiftReportOperations(const ShiftReport &report);

// Prints the report, stopping at the first operation that fails.
QCoro::Task<PrintResult> printShiftReport(ReceiptPrinter &printer, const ShiftReport &report);

} // namespace tovira
