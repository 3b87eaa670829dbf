#pragma once
#include "models/check.h"
#include "platform/receiptPrinter.h"
#include "receipt/printerCalls.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The receipt of an issued check, printed from the check alone.
namespace tovira {

struct ReceiptOptions {
    // The web address printed in bold at the foot of every receipt (the receiptFooter setting).
    QString footer;
};

// The printer operations of the receipt, in order, from the initialise that opens it to the end of
// its transaction. Printing a text sets alignment and bold back to their defaults: an operation that
// needs either sets it right before.
QList<PrinterCall> receiptOperations(const Check &check, const ReceiptOptions &options);

// Prints the receipt, awaiting each operation before the next; stops at the first that fails and
// answers its reason. The operations are laid out before this returns, so `check` and `options`
// need not outlive the call.
QCoro::Task<PrintResult> printReceipt(ReceiptPrinter &printer, const Check &check,
                                      const ReceiptOptions &options);

} // namespace tovira
