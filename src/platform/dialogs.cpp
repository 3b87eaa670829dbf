/*
 * Records dialogs in the order they were asked for and answers the two-button ones from a queue,
 * front first.
 */
#include "platform/dialogs.h"

namespace tovira {

void RecordingDialogs::oneButton(QObject *, const QString &title, const QString &message) {
    shown.append({title, message, false});
}

QCoro::Task<bool> RecordingDialogs::twoButton(QObject *, QString title, QString message) {
    shown.append({title, message, true});
    co_return answers.isEmpty() ? false : answers.takeFirst();
}

} // namespace tovira
