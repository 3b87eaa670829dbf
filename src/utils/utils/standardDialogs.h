#pragma once
#include "platform/dialogs.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tovira {

// A message with one "ok" button over `context`'s screen; returns as soon as it is open.
void oneButtonDialog(Dialogs &dialogs, QObject *context, const QString &title, const QString &message);

// A question with "Ні" and "Так"; true only for "Так" (a tap outside or the back action give false).
QCoro::Task<bool> twoButtonDialog(Dialogs &dialogs, QObject *context, QString title, QString message);

} // namespace tovira
