#pragma once
#include <QString>

class QObject;

namespace tovira {

class Dialogs;

// The transfer-error dialog of a failed back-office request on the screen `context`: titled
// "Помилка передачі данних ...", showing `message` (empty when none). `reason` is the failed
// request's own reason (the result's, see Outcome) and goes to the console only.
void showTransferError(Dialogs &dialogs, QObject *context, const QString &reason,
                       const QString &message = QString());

// The words to show the cashier for a refused request's reason: the back office's own message
// without the "api: " mark the client puts before it; any other reason as it is.
QString refusalText(const QString &reason);

} // namespace tovira
