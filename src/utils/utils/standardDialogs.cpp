/*
 * Passes both dialogs on to Dialogs; twoButtonDialog takes its texts by value so that they live in
 * the coroutine's frame.
 */
#include "utils/standardDialogs.h"

namespace tovira {

void oneButtonDialog(Dialogs &dialogs, QObject *context, const QString &title, const QString &message) {
    dialogs.oneButton(context, title, message);
}

QCoro::Task<bool> twoButtonDialog(Dialogs &dialogs, QObject *context, QString title, QString message) {
    co_return co_await dialogs.twoButton(context, std::move(title), std::move(message));
}

} // namespace tovira
