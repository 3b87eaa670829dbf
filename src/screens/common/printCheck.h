#pragma once
#include "models/check.h"

#include <QCoroTask>
#include <QString>

class QObject;

namespace tovira {

class Dialogs;
class ReceiptPrinter;

// Prints the receipt of an issued check. When no printer is set up (`printer` null) or the run
// fails, the one-button dialog "Принтер" says so with the printer's reason over `context`'s screen,
// and the answer is false; the sale stays issued and the cashier may print again. `footer` is the
// receiptFooter setting.
QCoro::Task<bool> printCheck(ReceiptPrinter *printer, const Check &check, const QString &footer,
                             Dialogs &dialogs, QObject *context);

} // namespace tovira
