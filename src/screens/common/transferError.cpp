/*
 * Reports a failed request twice over: the reason with the screen's class and object name to the
 * log, the message to a dialog.
 */
#include "common/transferError.h"

#include "utils/standardDialogs.h"

#include <QLoggingCategory>
#include <QObject>

namespace tovira {

Q_LOGGING_CATEGORY(lcTransfer, "tovira.transfer")

void showTransferError(Dialogs &dialogs, QObject *context, const QString &reason, const QString &message) {
    const QString where =
        context ? QString::fromLatin1(context->metaObject()->className()) + u' ' + context->objectName()
                : QStringLiteral("(none)");
    qCInfo(lcTransfer).noquote() << "=====showError() context:" << where;
    qCInfo(lcTransfer).noquote() << "=====apiErr";
    qCInfo(lcTransfer).noquote() << reason;
    qCInfo(lcTransfer).noquote() << "=====end showError() context:" << where;
    oneButtonDialog(dialogs, context, QStringLiteral("Помилка передачі данних ..."), message);
}

QString refusalText(const QString &reason) {
    // The mark counts only at the very start: "api: No such client" becomes "No such client",
    // while "timeout" stays whole.
    static const QString mark = QStringLiteral("api: ");
    return reason.startsWith(mark) ? reason.mid(mark.size()) : reason;
}

} // namespace tovira
