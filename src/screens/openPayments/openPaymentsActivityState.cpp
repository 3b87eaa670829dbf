/*
 * Shows the payments still in doubt as rows for the view and carries out the action a cashier
 * picks on one. The list is read by openItems() into m_items, and rows() turns it into titles,
 * lines and buttons. A press goes from act() to run(), which checks it against actionsOf(), raises
 * the loading flag, awaits one handler and then reads the list again. The handlers change no row
 * themselves: they work through the journals, the ledger, the back office or the terminal and
 * report in a dialog, so a row's fate shows only in that new reading.
 */
#include "openPayments/openPaymentsActivityState.h"

#include "common/saleSeams.h"
#include "sales/cardLedger.h"
#include "sales/cashJournal.h"
#include "sales/saleJournal.h"
#include "sales/saleSubmission.h"
#include "text/numberText.h"
#include "utils/standardDialogs.h"

#include <QPointer>

namespace tovira {

namespace {

using Action = OpenPaymentsActivityState::Action;

// Out of the coroutines below: g++ 12 rejects QStringLiteral inside a coroutine body.
QString titleOf(const OpenItem &item) {
    // There is no default branch, so a compiler that checks enum switches can point at a new Kind
    // left out here. CardUnanswered breaks out to the last return, which also gives the function a
    // value on every path.
    switch (item.kind) {
    case OpenItem::Kind::Sale:
        return item.isRefund ? QStringLiteral("Повернення без відповіді сервера")
                             : QStringLiteral("Продаж без відповіді сервера");
    case OpenItem::Kind::CardApproved:
        return QStringLiteral("Картку оплачено, чек не видано");
    case OpenItem::Kind::Deposit:
        return QStringLiteral("Внесення готівки без відповіді сервера");
    case OpenItem::Kind::Withdrawal:
        return QStringLiteral("Видача готівки без відповіді сервера");
    case OpenItem::Kind::CardUnanswered:
        break;
    }
    return QStringLiteral("Банк не відповів на оплату карткою");
}

QString amountText(qint64 cents) {
    return num::centsText(cents) + QStringLiteral(" грн");
}

// `referenceName`: what the card's vendor calls its reference.
QStringList linesOf(const OpenItem &item, const QString &referenceName) {
    QStringList lines;
    // The record's time is UTC, so it is converted before formatting: with a till at UTC+3, 21:30
    // UTC on the 4th reads 00:30 on the 5th.
    const QString when = item.at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    lines.append(item.cashier.isEmpty() ? when : when + QStringLiteral(" · ") + item.cashier);
    lines.append(QStringLiteral("Сума: ") + amountText(item.cents));
    if (!item.goods.isEmpty())
        lines.append(item.goods.join(QStringLiteral(", ")));
    // A payment may have no reference yet; its line is then left out, so the vendor's name never
    // stands there alone.
    if (!item.reference.isEmpty())
        lines.append(referenceName + u' ' + item.reference);
    return lines;
}

QString issuedTitle() {
    return QStringLiteral("Чек видано");
}
QString issuedText(const Check &check) {
    // The tax number may be empty; the guid then names the check, so the message always refers to
    // something the check carries.
    return QStringLiteral("Чек %1 видано.").arg(check.ordertaxnum.isEmpty() ? check.guid : check.ordertaxnum);
}
QString notIssuedTitle() {
    return QStringLiteral("Чек не видано");
}
QString notIssuedText() {
    return QStringLiteral("Серед чеків дня цього продажу немає: його можна оформити ще раз.");
}
QString unknownTitle() {
    return QStringLiteral("Чек міг бути виданий");
}
QString unknownText(const QString &why) {
    return QStringLiteral("Перевірити не вдалося (%1). Спробуйте пізніше.").arg(why);
}
QString transferTitle() {
    return QStringLiteral("Помилка передачі даних.");
}
QString refundQuestion(const OpenItem &item) {
    // Both values go in through one arg() call: the amount and the reference are placed in a
    // single pass, so a percent sign inside one can't be taken for a placeholder.
    return QStringLiteral("Термінал поверне %1 на картку (RRN %2). Продовжити?")
        .arg(amountText(item.cents), item.reference);
}
QString refundedTitle() {
    return QStringLiteral("Оплату повернено");
}
QString refundedText(const OpenItem &item) {
    return QStringLiteral("Термінал повернув %1 на картку.").arg(amountText(item.cents));
}
QString terminalTitle() {
    return QStringLiteral("Термінал");
}
QString byHandQuestion() {
    return QStringLiteral("Оплату буде позначено так і прибрано зі списку незавершених. Продовжити?");
}
QString cashDoneTitle() {
    return QStringLiteral("Операцію проведено");
}
QString cashDoneText(const OpenItem &item) {
    return QStringLiteral("Зміна показує цю операцію на %1: її проведено.").arg(amountText(item.cents));
}
QString cashNotDoneTitle() {
    return QStringLiteral("Операцію не проведено");
}
QString cashNotDoneText(const OpenItem &item) {
    return QStringLiteral("Зміна не показує операції на %1: її можна провести ще раз на екрані зміни.")
        .arg(amountText(item.cents));
}
QString unknownCashTitle() {
    return QStringLiteral("Операцію не перевірено");
}
QString goneText() {
    return QStringLiteral("Цей запис уже змінився. Список оновлено.");
}

} // namespace

// Reads no record: the list is empty until start() is called.
OpenPaymentsActivityState::OpenPaymentsActivityState(AppContext &context)
    : ScreenState(context) {}

QString OpenPaymentsActivityState::actionText(Action action) {
    switch (action) {
    case Action::LookUp:
        return QStringLiteral("Перевірити");
    case Action::IssueCheck:
        return QStringLiteral("Видати чек");
    case Action::RefundOnDevice:
        return QStringLiteral("Повернути на терміналі");
    case Action::FoundInReport:
        return QStringLiteral("Оплату знайдено в звіті терміналу");
    case Action::NotPaid:
        break;
    }
    return QStringLiteral("Оплати немає");
}

// Decides both what rows() shows and what run() accepts, so an action added here needs its case in
// run() too. For an approved card whose module refunds on the device and whose sale is still in
// doubt, the result is IssueCheck, RefundOnDevice, LookUp.
QList<Action> OpenPaymentsActivityState::actionsOf(const OpenItem &item) const {
    const bool sending = item.saleSending;
    switch (item.kind) {
    case OpenItem::Kind::Sale:
    case OpenItem::Kind::Deposit:
    case OpenItem::Kind::Withdrawal:
        return {Action::LookUp};
    case OpenItem::Kind::CardApproved: {
        QList<Action> actions{Action::IssueCheck};
        // Without an acquiring service nothing can reach the terminal, and an approval that is
        // itself a refund has no payment to give back.
        if (context().acquiring && context().acquiring->refundsOnDevice(item.module) && !item.isRefund)
            actions.append(Action::RefundOnDevice);
        if (sending)
            actions.append(Action::LookUp);
        return actions;
    }
    case OpenItem::Kind::CardUnanswered:
        break;
    }
    // With no answer from the bank, neither a check nor a refund is offered: the cashier first
    // says what the terminal's report shows.
    QList<Action> actions{Action::FoundInReport, Action::NotPaid};
    if (sending)
        actions.append(Action::LookUp);
    return actions;
}

QVariantList OpenPaymentsActivityState::rows() const {
    // Row n here is m_items[n], and the view hands that index back to act() with the action as an
    // int. The order must therefore stay that of m_items, with no item skipped.
    QVariantList rows;
    for (const OpenItem &item : m_items) {
        QVariantList actions;
        for (const Action action : actionsOf(item))
            actions.append(QVariantMap{{QStringLiteral("text"), actionText(action)},
                                       {QStringLiteral("action"), int(action)}});
        rows.append(QVariantMap{{QStringLiteral("title"), titleOf(item)},
                                {QStringLiteral("lines"), linesOf(item, referenceName(item))},
                                {QStringLiteral("actions"), actions}});
    }
    return rows;
}

QString OpenPaymentsActivityState::referenceName(const OpenItem &item) const {
    return context().acquiring ? context().acquiring->referenceName(item.module)
                               : AcquiringFlows::invoiceName();
}

void OpenPaymentsActivityState::reload() {
    // Replaces the whole list, so row numbers and references into the old one are no longer valid
    // afterwards.
    m_items = openItems(context());
    emit changed();
}

void OpenPaymentsActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

void OpenPaymentsActivityState::start() {
    reload();
}

void OpenPaymentsActivityState::act(int row, int action) {
    // The cast checks nothing; a number that matches no action is turned away in run(), as no row
    // offers it.
    run(row, Action(action));
}

QCoro::Task<> OpenPaymentsActivityState::run(int row, Action action) {
    // One action at a time: a second press while the first is awaited ends here, so a card isn't
    // refunded or a check issued twice from this screen. The range test must come before
    // m_items[row] is read. The last test drops an action the row doesn't offer.
    if (m_loading || row < 0 || row >= m_items.size() || !actionsOf(m_items[row]).contains(action))
        co_return;
    // A copy, as start() may replace m_items while the handler is suspended.
    const OpenItem item = m_items[row];
    // The screen can be destroyed during an await; this pointer then turns null, and no member may
    // be touched after that.
    const QPointer<OpenPaymentsActivityState> self(this);
    setLoading(true);
    switch (action) {
    case Action::LookUp:
        co_await lookUp(item);
        break;
    case Action::IssueCheck:
        co_await issueCheck(item);
        break;
    case Action::RefundOnDevice:
        co_await refundOnDevice(item);
        break;
    // Both are the cashier's own verdict and take the same path; the action only decides which
    // note is recorded.
    case Action::FoundInReport:
    case Action::NotPaid:
        co_await settleByHand(item, action);
        break;
    }
    if (!self)
        co_return;
    setLoading(false);
    // Runs after a cancelled or failed action as well, so the rows again match what the records
    // hold.
    reload();
}

// A deposit or withdrawal is settled by the shift's totals.
QCoro::Task<> OpenPaymentsActivityState::lookUpCash(OpenItem item) {
    CashJournal *journal = context().cashJournal;
    std::optional<CashEntry> entry;
    // The entry is looked for afresh, since it may have been settled after the list was read.
    // Without a journal the loop has nothing to go through, and the cashier is told the record has
    // changed.
    for (const CashEntry &open : journal ? journal->open() : QList<CashEntry>())
        if (open.id == item.id)
            entry = open;
    if (!entry) {
        oneButtonDialog(context().dialogs, this, transferTitle(), goneText());
        co_return;
    }
    const QPointer<OpenPaymentsActivityState> self(this);
    // The journal can't be null here: an entry is found only through it.
    const CashSettlement settled = co_await settleCash(context().api, *journal, *entry);
    if (!self)
        co_return;
    switch (settled.outcome) {
    case CashSettlement::Outcome::Done:
        oneButtonDialog(context().dialogs, this, cashDoneTitle(), cashDoneText(item));
        break;
    case CashSettlement::Outcome::NotDone:
        oneButtonDialog(context().dialogs, this, cashNotDoneTitle(), cashNotDoneText(item));
        break;
    case CashSettlement::Outcome::Unknown:
        oneButtonDialog(context().dialogs, this, unknownCashTitle(), unknownText(settled.reason));
        break;
    }
}

QCoro::Task<> OpenPaymentsActivityState::lookUp(OpenItem item) {
    if (item.kind == OpenItem::Kind::Deposit || item.kind == OpenItem::Kind::Withdrawal) {
        co_await lookUpCash(std::move(item));
        co_return;
    }
    SaleJournal &journal = *context().saleJournal;
    // A card item takes the unresolved entries of its sale, while a Sale item stands for one entry
    // and keeps only that. With entries A and B open for one sale, the row of A asks about A
    // alone.
    QList<JournalEntry> entries = journal.unresolvedFor(item.saleId);
    if (item.kind == OpenItem::Kind::Sale)
        entries.removeIf([&item](const JournalEntry &entry) { return entry.id != item.id; });
    const QPointer<OpenPaymentsActivityState> self(this);
    // Goes through a list of its own, which stays put while resolveSale() works on the journal. A
    // found check or a failed request ends the loop; only NotFound moves on to the next entry.
    // With no entries left no dialog appears, and run() just refreshes the rows.
    for (const JournalEntry &entry : entries) {
        const SaleResolution found = co_await resolveSale(context().api, journal, entry);
        if (!self)
            co_return;
        switch (found.outcome) {
        case SaleResolution::Outcome::Found:
            // A card approved for this sale is on that check now.
            if (context().cardLedger)
                context().cardLedger->attachCheckToSale(item.saleId, found.check->guid);
            oneButtonDialog(context().dialogs, this, issuedTitle(), issuedText(*found.check));
            co_return;
        case SaleResolution::Outcome::NotFound:
            oneButtonDialog(context().dialogs, this, notIssuedTitle(), notIssuedText());
            break;
        case SaleResolution::Outcome::Failed:
            oneButtonDialog(context().dialogs, this, unknownTitle(), unknownText(found.reason));
            co_return;
        }
    }
}

QCoro::Task<> OpenPaymentsActivityState::issueCheck(OpenItem item) {
    CardLedger *ledger = context().cardLedger;
    // The approval is read from the ledger again, because the row may be out of date: if a check
    // has been attached meanwhile, submitting would be wrong, and the cashier gets the "record
    // changed" message.
    const std::optional<CardAttempt> approval = ledger ? ledger->attempt(item.id) : std::nullopt;
    if (!approval || !approval->approvedWithoutCheck() || !context().saleJournal) {
        oneButtonDialog(context().dialogs, this, transferTitle(), goneText());
        co_return;
    }
    const QPointer<OpenPaymentsActivityState> self(this);
    const SaleSubmission result =
        co_await submitWithApproval(context().api, *context().saleJournal, *ledger, *approval);
    if (!self)
        co_return;
    switch (result.outcome) {
    case SaleSubmission::Outcome::Issued:
        // Printing is optional: without a receipt service the check still counts as issued, and
        // the dialog names it.
        if (context().receipt)
            context().receipt->printReceipt(*result.check);
        oneButtonDialog(context().dialogs, this, issuedTitle(), issuedText(*result.check));
        break;
    case SaleSubmission::Outcome::Refused:
        oneButtonDialog(context().dialogs, this, transferTitle(), result.reason);
        break;
    // Unlike a refusal, this leaves open whether a check exists, so the text says that it may have
    // been issued and to try later.
    case SaleSubmission::Outcome::Unknown:
        oneButtonDialog(context().dialogs, this, unknownTitle(), unknownText(result.reason));
        break;
    }
}

QCoro::Task<> OpenPaymentsActivityState::refundOnDevice(OpenItem item) {
    const QPointer<OpenPaymentsActivityState> self(this);
    const QString question = refundQuestion(item);
    const bool confirmed =
        co_await twoButtonDialog(context().dialogs, this, actionText(Action::RefundOnDevice), question);
    if (!confirmed)
        co_return;
    CardLedger *ledger = context().cardLedger;
    const std::optional<CardAttempt> approval = self && ledger ? ledger->attempt(item.id) : std::nullopt;
    if (!approval || !context().acquiring)
        co_return;
    // The result is the failure's text; an empty optional means the terminal gave the money back.
    const std::optional<QString> failure = co_await context().acquiring->refundApproval(*approval);
    if (!self)
        co_return;
    if (failure)
        oneButtonDialog(context().dialogs, this, terminalTitle(), *failure);
    else
        oneButtonDialog(context().dialogs, this, refundedTitle(), refundedText(item));
}

QCoro::Task<> OpenPaymentsActivityState::settleByHand(OpenItem item, Action action) {
    const QPointer<OpenPaymentsActivityState> self(this);
    // The button's text serves twice, as the dialog's title and as the note kept in the ledger, so
    // a change of wording in actionText() also changes what is recorded.
    const QString note = actionText(action);
    const bool confirmed = co_await twoButtonDialog(context().dialogs, this, note, byHandQuestion());
    // Nothing is written until the cashier confirms; a declined dialog leaves the payment open.
    if (!confirmed || !self)
        co_return;
    if (context().cardLedger)
        context().cardLedger->settleByHand(item.id, note);
}

} // namespace tovira
