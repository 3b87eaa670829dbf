/*
 * Takes one sale from its split over the payment types to a check. Edits go to the PaymentSplit
 * and are announced by one shared signal, changed(), which makes the screen read its figures
 * again. A press of pay runs submit(), which either sends the sale, by card flow or straight to
 * the back office, or looks up an earlier sending whose outcome is unknown. The pending journal
 * entry decides between the two, so a sale that may already have a check is not sent twice. The
 * loading flag locks edits, leaving and further presses while a submission runs.
 */
#include "payment/paymentActivityState.h"

#include "common/saleSeams.h"
#include "config/config.h"
#include "keyboard/keyboardActivityState.h"
#include "payment/paymentTexts.h"
#include "sales/cardLedger.h"
#include "sales/saleJournal.h"
#include "settings/settings.h"
#include "text/numberText.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QPointer>

namespace tovira {

namespace {

using namespace paymentTexts;

// QStringList::value() gives an empty string for a missing index, so a type with no texts gets an
// empty label instead of a failed access.
QString labelOf(const QStringList &type) {
    return type.value(0);
}

} // namespace

PaymentActivityState::PaymentActivityState(AppContext &context, const PaymentArgs &args, QObject *parent)
    : ScreenState(context, parent)
    , m_sale(args.sale)
    , m_refund(context.config.sale.isRefund())
    , m_split(num::cents(args.sale.value(QStringLiteral("total"))).value_or(0)) {
    // A sale of this cart sent before and its answer lost: it is looked up before anything else,
    // whichever screen sent it.
    const std::optional<JournalEntry> sending =
        context.saleJournal ? context.saleJournal->unresolvedDirect(context.config.sale.saleId())
                            : std::nullopt;
    // From here canPay() is true whatever the split holds, and the first press of pay goes to
    // lookUpPending() instead of send().
    if (sending)
        m_pendingEntry = sending->id;
}

QString PaymentActivityState::title() const {
    return m_refund ? QStringLiteral("Повернення") : QStringLiteral("Оплата");
}

QVariantList PaymentActivityState::cards() const {
    return m_split.cards(context().config.catalogue.paymentTypes());
}

QVariantList PaymentActivityState::rows() const {
    return m_split.rows(context().config.catalogue.paymentTypes());
}

bool PaymentActivityState::canPay() const {
    return !m_pendingEntry.isEmpty() || m_split.paysTotal();
}

// The pending entry is tested first because a press then looks the sale up even when the split
// already pays the total.
QString PaymentActivityState::payText() const {
    if (!m_pendingEntry.isEmpty())
        return QStringLiteral("Перевірити чек");
    // The sum shown is net of change: a total of 320.00 paid with 500.00 in cash gives 50000 -
    // 18000 = 32000 cents, so the button says 320.00.
    if (m_split.paysTotal())
        return QStringLiteral("Сплатити ") + num::centsText(m_split.toPaySum());
    return QStringLiteral("До сплати ") + m_sale.value(QStringLiteral("total"));
}

void PaymentActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

// A type already selected is left alone, since selecting it again would replace its typed amount
// with a new proposal. Keys the catalogue does not know are ignored.
void PaymentActivityState::selectPayType(const QString &key) {
    if (m_split.isSelected(key) || !context().config.catalogue.paymentTypes().contains(key) || m_loading)
        return;
    m_split.select(key);
    emit changed();
}

void PaymentActivityState::removePayType(const QString &key) {
    if (m_loading)
        return;
    m_split.remove(key);
    emit changed();
}

void PaymentActivityState::editPaymentSum(const QString &key) {
    const QStringList *type = context().config.catalogue.paymentTypes().find(key);
    if (!type || m_loading)
        return;
    // Remembered here because the keypad returns only the typed text; applyTypedAmount() reads the
    // key back and clears it.
    m_editingPayType = key;
    const QPointer<PaymentActivityState> self(this);
    const KeyboardParams keypad{.title = labelOf(*type),
                                .hint = QStringLiteral("Сума оплати"),
                                .value = labelOf(*type),
                                .isDecimal = true,
                                .fractionDigits = 2};
    // The values are passed as parameters, not captured: a coroutine keeps its parameters in its
    // own frame, while captures would die with this temporary lambda at the end of the statement.
    // A screen destroyed while the keypad is open leaves self null, and a keypad closed without a
    // value changes nothing.
    [](QPointer<PaymentActivityState> self, KeyboardParams keypad) -> QCoro::Task<> {
        const std::optional<QString> typed =
            co_await openScreen<ScreenId::Keyboard>(self->context().navigator, std::move(keypad));
        if (self && typed)
            self->applyTypedAmount(*typed);
    }(self, keypad);
}

void PaymentActivityState::applyTypedAmount(const QString &amount) {
    if (!m_editingPayType)
        return;
    m_split.setAmount(*m_editingPayType, amount);
    m_editingPayType.reset();
    emit changed();
}

void PaymentActivityState::openPayTypeSettings() {
    QUrl page = context().settings.cabinetUrl;
    // Appended to the path, so that a path already in the cabinet address is kept. The page is a
    // local copy and the settings stay as they are.
    page.setPath(page.path() + QStringLiteral("/paytypes"));
    launchURL(context().urlLauncher, page.toString());
}

// Must run before the checks in send(), which read the sale id, module and card count set here. It
// can run again for the same screen after a refused attempt, so each key is overwritten with the
// present state.
void PaymentActivityState::buildSale() {
    Config &config = context().config;
    m_sale.insert(saleKeys::saleId(), config.sale.ensureSaleId());
    m_sale.insert(saleKeys::registerNo(), config.session.terminalNo());
    m_sale.insert(saleKeys::cashier(), config.session.cashierName());
    m_sale.insert(QStringLiteral("created_by"), config.session.userId());
    m_sale.insert(QStringLiteral("modified_by"), config.session.userId());
    const QStringList cardModules = m_split.cardModules(config.catalogue.paymentTypes());
    // Only one module is kept, the last in catalogue order; send() refuses the sale when the count
    // below is above one, so no second card payment is silently passed over.
    m_saleModule = cardModules.isEmpty() ? QString() : cardModules.constLast();
    m_cardPayments = int(cardModules.size());
    m_sale.insert(QStringLiteral("payments"), m_split.paymentsJson(config.catalogue.paymentTypes()));
    m_sale.insert(QStringLiteral("is_refund"),
                  config.sale.isRefund() ? QStringLiteral("true") : QStringLiteral("false"));
    m_sale.insert(QStringLiteral("refund_from"), config.sale.refundFrom());
    m_sale.insert(QStringLiteral("refund_from_fiscal"), config.sale.refundFromFiscal());
    // The completion screen shows the change handed back.
    if (m_split.changeSum() > 0)
        m_sale.insert(QStringLiteral("change"), num::centsText(m_split.changeSum()));
    else
        m_sale.remove(QStringLiteral("change"));
}

void PaymentActivityState::pay() {
    submit();
}

QCoro::Task<> PaymentActivityState::submit() {
    // One submission at a time: a second tap while one is in flight does nothing.
    if (m_loading || !canPay())
        co_return;
    const QPointer<PaymentActivityState> self(this);
    // Set before the first wait, so that a second tap arriving during the network check already
    // finds the lock.
    setLoading(true);
    // The screen can be destroyed during any co_await, so self is tested before members are
    // touched again. Without a network nothing is sent and the pending entry is kept.
    if (!co_await checkInternet(context().connectivity)) {
        if (!self)
            co_return;
        oneButtonDialog(context().dialogs, this, networkTitle(), QString());
        setLoading(false);
        co_return;
    }
    if (!self)
        co_return;
    if (m_pendingEntry.isEmpty())
        co_await send();
    else
        co_await lookUpPending();
    if (self)
        setLoading(false);
}

QCoro::Task<> PaymentActivityState::send() {
    buildSale();
    if (m_cardPayments > 1) {
        oneButtonDialog(context().dialogs, this, oneCardTitle(), oneCardText());
        co_return;
    }
    // Asked before the card and cash ways part, so a sale switched from card to cash is also held
    // back while its card request is open.
    if (const std::optional<QString> blocked = openCardOfAnotherWay()) {
        oneButtonDialog(context().dialogs, this, unsettledTitle(), *blocked);
        co_return;
    }
    if (!m_saleModule.isEmpty())
        co_await payByCard();
    else
        co_await sendToBackOffice();
}

QCoro::Task<> PaymentActivityState::payByCard() {
    AcquiringFlows *flows = context().acquiring;
    if (!flows || !flows->takes(m_saleModule)) {
        oneButtonDialog(context().dialogs, this, transferTitle(), noCardFlowText());
        co_return;
    }
    const QPointer<PaymentActivityState> self(this);
    // Names the screen the payment comes from and has to precede pay(), which takes only the
    // module and the sale.
    flows->payingFrom(this);
    const std::optional<Check> check = co_await flows->pay(m_saleModule, m_sale);
    // No check is not treated as an error: the flow may deliver it later by itself. The screen
    // then stays, and submit() unlocks it.
    if (self && check)
        complete(*check);
}

QCoro::Task<> PaymentActivityState::sendToBackOffice() {
    SaleJournal *journal = context().saleJournal;
    // Without a journal the sale is not sent at all, because a lost answer would leave no entry to
    // look up.
    if (!journal) {
        oneButtonDialog(context().dialogs, this, transferTitle(), noJournalText());
        co_return;
    }
    const QPointer<PaymentActivityState> self(this);
    const SaleSubmission result = co_await submitSale(context().api, *journal, m_sale);
    if (!self)
        co_return;
    handleSubmission(result);
    // The lookup follows within the same submission, using the entry handleSubmission() has just
    // stored, so the cashier need not press again unless it fails too.
    if (result.outcome == SaleSubmission::Outcome::Unknown)
        co_await lookUpPending();
}

void PaymentActivityState::handleSubmission(const SaleSubmission &result) {
    switch (result.outcome) {
    case SaleSubmission::Outcome::Issued:
        // Relies on an Issued result carrying a check; the optional is dereferenced untested.
        complete(*result.check);
        return;
    case SaleSubmission::Outcome::Refused:
        oneButtonDialog(context().dialogs, this, transferTitle(), result.reason);
        return;
    case SaleSubmission::Outcome::Unknown:
        // Not a failure: the check may well have been issued. Looked up before anything else.
        m_pendingEntry = result.entryId;
        emit changed();
        return;
    }
}

QCoro::Task<> PaymentActivityState::lookUpPending() {
    SaleJournal *journal = context().saleJournal;
    const std::optional<JournalEntry> entry = journal ? journal->entry(m_pendingEntry) : std::nullopt;
    // With no entry there is nothing to look up. The next press sends the sale, if its payments
    // come to the total.
    if (!entry) {
        m_pendingEntry.clear();
        co_return;
    }
    const QPointer<PaymentActivityState> self(this);
    const SaleResolution resolution = co_await resolveSale(context().api, *journal, *entry);
    if (!self)
        co_return;
    switch (resolution.outcome) {
    // Found and NotFound both settle the entry and clear it. Failed keeps it, so the next press
    // looks up again instead of sending a sale that may have its check.
    case SaleResolution::Outcome::Found:
        m_pendingEntry.clear();
        // The check is also tied to the sale in the card ledger, by the sale id of the local entry
        // copy, which outlives the cleared member.
        if (context().cardLedger)
            context().cardLedger->attachCheckToSale(entry->saleId, resolution.check->guid);
        complete(*resolution.check);
        break;
    case SaleResolution::Outcome::NotFound:
        m_pendingEntry.clear();
        oneButtonDialog(context().dialogs, this, notIssuedTitle(), notIssuedText());
        break;
    case SaleResolution::Outcome::Failed:
        oneButtonDialog(context().dialogs, this, mayBeIssuedTitle(), mayBeIssuedText(resolution.reason));
        break;
    }
    emit changed();
}

void PaymentActivityState::back() {
    leave();
}

// Why the sale cannot be paid the way it is now: a card request of this sale is still open (approved
// without a check, or never answered) and the payments no longer ask that same card for that same
// amount. Nothing when it can.
std::optional<QString> PaymentActivityState::openCardOfAnotherWay() const {
    const CardLedger *ledger = context().cardLedger;
    const std::optional<CardAttempt> open =
        ledger ? ledger->openOtherThan(m_sale.value(saleKeys::saleId()), m_saleModule,
                                       cardCents(m_sale, m_saleModule))
               : std::nullopt;
    return open ? std::optional(unsettledText(*open)) : std::nullopt;
}

// Does nothing during a submission or once the screen is closed. Only an approved charge without a
// check prompts the question; a sale without an id has no charge to ask about.
QCoro::Task<> PaymentActivityState::leave() {
    if (m_loading || closed())
        co_return;
    const CardLedger *ledger = context().cardLedger;
    const QString saleId = context().config.sale.saleId();
    const std::optional<CardAttempt> charge =
        ledger && !saleId.isEmpty() ? ledger->approvedWithoutCheck(saleId) : std::nullopt;
    if (charge) {
        const QPointer<PaymentActivityState> self(this);
        const bool leaving =
            co_await twoButtonDialog(context().dialogs, this, chargedTitle(), chargedText(charge->reference));
        if (!self || !leaving)
            co_return;
    }
    // Qualified on purpose: a plain back() would call the override above, which calls leave()
    // again.
    ScreenState::back();
}

void PaymentActivityState::complete(const Check &check) {
    // The cart can be emptied first because the completion screen is given this screen's own copy
    // of the sale.
    context().config.clearCart();
    replaceScreen<ScreenId::Complete>(context().navigator, CompleteArgs{m_sale, check});
}

} // namespace tovira
