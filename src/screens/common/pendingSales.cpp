/*
 * Turns each sale left without an answer into a dialog for the cashier. settlePendingSales walks
 * the journal's unresolved entries one at a time, waits for resolveSale on each, and lets the
 * outcome pick the title and text. The card ledger follows along: it drops its settled requests
 * first and later learns which check belongs to a sale that was found.
 */
#include "common/pendingSales.h"

#include "common/appContext.h"
#include "sales/cardLedger.h"
#include "sales/saleJournal.h"
#include "sales/saleSubmission.h"
#include "utils/standardDialogs.h"

#include <QPointer>

namespace tovira {

namespace {

QString issuedTitle() {
    return QStringLiteral("Чек видано");
}

// Meant for the Found outcome, where the resolution holds a check. A check with an empty
// ordertaxnum is named by its guid instead.
QString issuedText(const SaleResolution &resolution, const JournalEntry &entry) {
    const Check &check = *resolution.check;
    const QString number = check.ordertaxnum.isEmpty() ? check.guid : check.ordertaxnum;
    return QStringLiteral("Продаж на %1 грн, відповідь на який не надійшла, проведено: чек %2.")
        .arg(entry.sale.value(QStringLiteral("total")), number);
}

QString notIssuedTitle() {
    return QStringLiteral("Чек не видано");
}

QString notIssuedText(const JournalEntry &entry) {
    return QStringLiteral(
               "Продаж на %1 грн, відповідь на який не надійшла, не проведено: серед чеків дня його "
               "немає. Оформіть його ще раз, якщо покупець не отримав чек.")
        .arg(entry.sale.value(QStringLiteral("total")));
}

// An NFC card sale whose check was never fetched: the card may have been paid in the bank's app even
// though the back office has issued no check for it yet.
QString cardNotIssuedText(const JournalEntry &entry) {
    return QStringLiteral(
               "Продаж на %1 грн з оплатою карткою NFC, відповідь на який не надійшла, не проведено: "
               "серед чеків дня його немає. Перш ніж оформити його ще раз, перевірте в застосунку банку, "
               "чи не списано оплату з картки.")
        .arg(entry.sale.value(QStringLiteral("total")));
}

QString unknownTitle() {
    return QStringLiteral("Чек міг бути виданий");
}

QString unknownText(const JournalEntry &entry) {
    return QStringLiteral("Не вдалося перевірити, чи видано чек на %1 грн: продаж лишається на екрані "
                          "«Незавершені оплати». Не оформлюйте цей продаж вдруге.")
        .arg(entry.sale.value(QStringLiteral("total")));
}

} // namespace

QCoro::Task<> settlePendingSales(AppContext &context, QObject *screen) {
    SaleJournal *journal = context.saleJournal;
    // The ledger and the journal are each optional, and the ledger is tidied even when there is no
    // journal to settle.
    if (context.cardLedger)
        context.cardLedger->dropSettled();
    if (!journal)
        co_return;
    journal->dropSettled();
    // The screen can be destroyed while a lookup is awaited. The pointer then reads null and the
    // loop ends, with no dialog for the current entry and no lookup of the rest.
    const QPointer<QObject> alive(screen);
    for (const JournalEntry &entry : journal->unresolved()) {
        const SaleResolution resolution = co_await resolveSale(context.api, *journal, entry);
        if (!alive)
            co_return;
        switch (resolution.outcome) {
        case SaleResolution::Outcome::Found:
            if (context.cardLedger)
                context.cardLedger->attachCheckToSale(entry.saleId, resolution.check->guid);
            oneButtonDialog(context.dialogs, screen, issuedTitle(), issuedText(resolution, entry));
            break;
        case SaleResolution::Outcome::NotFound:
            // An entry with an acquiring module gets the text that sends the cashier to the bank's
            // app first, because selling again at once could charge the card twice.
            oneButtonDialog(context.dialogs, screen, notIssuedTitle(),
                            entry.acquiringModule.isEmpty() ? notIssuedText(entry)
                                                            : cardNotIssuedText(entry));
            break;
        // Nothing is known either way here, so the text forbids entering the sale again: a repeat
        // could issue a second check.
        case SaleResolution::Outcome::Failed:
            oneButtonDialog(context.dialogs, screen, unknownTitle(), unknownText(entry));
            break;
        }
    }
}

} // namespace tovira
