/*
 * Runs one receipt and reduces its result to a bool, telling the cashier when it fails. printCheck
 * answers a missing printer at once and otherwise passes the started run to reportPrintRun, which
 * awaits it, then logs and shows the reason.
 */
#include "common/printCheck.h"

#include "receipt/receipt.h"
#include "utils/standardDialogs.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

namespace tovira {

Q_LOGGING_CATEGORY(lcReceipt, "tovira.receipt")

namespace {

const QString printerTitle = QStringLiteral("Принтер");

// The screen may be gone by the time the printer answers: the dialog then opens over whatever shows.
QCoro::Task<bool> reportPrintRun(QCoro::Task<PrintResult> run, Dialogs &dialogs, QPointer<QObject> context) {
    const PrintResult result = co_await std::move(run);
    if (result.ok())
        co_return true;
    qCWarning(lcReceipt).noquote() << "receipt not printed:" << result.reason();
    oneButtonDialog(dialogs, context.data(), printerTitle,
                    QStringLiteral("Чек не надруковано: ") + result.reason());
    co_return false;
}

} // namespace

QCoro::Task<bool> printCheck(ReceiptPrinter *printer, const Check &check, const QString &footer,
                             Dialogs &dialogs, QObject *context) {
    if (!printer) {
        oneButtonDialog(dialogs, context, printerTitle, QStringLiteral("Принтер не налаштовано"));
        // This function is not a coroutine, so the ready answer comes from a small one. Its lambda
        // captures nothing that could dangle.
        return []() -> QCoro::Task<bool> { co_return false; }();
    }
    return reportPrintRun(printReceipt(*printer, check, ReceiptOptions{footer}), dialogs,
                          QPointer<QObject>(context));
}

} // namespace tovira
