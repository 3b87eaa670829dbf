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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace tovira {

namespace {

using namespace paymentTexts;

const QString cashKey = QStringLiteral("1");

// The acquiring modules whose card is paid before the sale is submitted.
bool isAcquiringModule(const QString &module) {
    return module == u"pos_terminal_privat" || module == u"nfc_privat_acquiring" ||
           module == u"nfc_mono_acquiring";
}

QString field(const QStringList &type, int index) {
    return type.value(index);
}

} // namespace

PaymentActivityState::PaymentActivityState(AppContext &context, const PaymentArgs &args, QObject *parent)
    : ScreenState(context, parent)
    , m_sale(args.sale)
    , m_refund(context.config.sale.isRefund())
    , m_totalCents(num::cents(args.sale.value(QStringLiteral("total"))).value_or(0)) {
    m_payLefts = m_totalCents;
    // A sale of this cart sent before and its answer lost: it is looked up before anything else,
    // whichever screen sent it.
    const QString saleId = context.config.sale.saleId();
    if (!saleId.isEmpty() && context.saleJournal)
        for (const JournalEntry &sending : context.saleJournal->unresolvedFor(saleId))
            if (sending.acquiringModule.isEmpty()) { // an NFC app's sale is its flow's to settle
                m_pendingEntry = sending.id;
                break;
            }
}

QString PaymentActivityState::title() const {
    return m_refund ? QStringLiteral("Повернення") : QStringLiteral("Оплата");
}

bool PaymentActivityState::isSelected(const QString &key) const {
    return m_selectedPayTypes.value(key, false);
}

qint64 PaymentActivityState::amountOf(const QString &key) const {
    return num::cents(m_payAmounts.value(key)).value_or(0);
}

QVariantList PaymentActivityState::cards() const {
    QVariantList list;
    for (const auto &[key, type] : context().config.catalogue.paymentTypes())
        list.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("label"), field(type, 0)},
                                {QStringLiteral("selected"), isSelected(key)}});
    return list;
}

QVariantList PaymentActivityState::rows() const {
    QVariantList list;
    for (const auto &[key, type] : context().config.catalogue.paymentTypes()) {
        if (!m_selectedPayTypes.contains(key))
            continue;
        const QString *amount = m_payAmounts.find(key);
        const bool change = key == cashKey && m_changeSum > 0;
        list.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("label"), field(type, 0)},
            {QStringLiteral("amount"), amount && !amount->isEmpty() ? *amount : QStringLiteral("0.00")},
            {QStringLiteral("change"),
             change ? QStringLiteral("Решта \n") + num::centsText(m_changeSum) : QString()},
        });
    }
    return list;
}

bool PaymentActivityState::canPay() const {
    return !m_pendingEntry.isEmpty() || m_toPaySum == m_totalCents;
}

QString PaymentActivityState::payText() const {
    if (!m_pendingEntry.isEmpty())
        return QStringLiteral("Перевірити чек");
    if (m_toPaySum == m_totalCents)
        return QStringLiteral("Сплатити ") + num::centsText(m_toPaySum);
    return QStringLiteral("До сплати ") + m_sale.value(QStringLiteral("total"));
}

void PaymentActivityState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

void PaymentActivityState::selectPayType(const QString &key) {
    if (isSelected(key) || !context().config.catalogue.paymentTypes().contains(key) || m_loading)
        return;
    m_selectedPayTypes.insert(key, true);
    m_payAmounts.insert(key, m_payLefts > 0 ? num::centsText(m_payLefts) : QString());
    recountOnChanged();
}

void PaymentActivityState::removePayType(const QString &key) {
    if (m_loading)
        return;
    m_selectedPayTypes.remove(key);
    m_payAmounts.remove(key);
    recountOnChanged();
}

void PaymentActivityState::countSums() {
    m_selectedCount = 0;
    m_paidSum = 0;
    for (const auto &[key, amount] : m_payAmounts) {
        if (!isSelected(key))
            continue;
        ++m_selectedCount;
        m_paidSum += num::cents(amount).value_or(0);
    }
    m_payLefts = m_totalCents - m_paidSum;
    m_changeSum = isSelected(cashKey) ? std::max<qint64>(m_paidSum - m_totalCents, 0) : 0;
}

void PaymentActivityState::recountOnChanged() {
    countSums();
    if (isSelected(cashKey) && m_changeSum >= amountOf(cashKey)) {
        // The other types pay it all (or nothing was left for the cash): the cash is not needed.
        // Counted again at once, so that the sums never hold the dropped cash.
        m_selectedPayTypes.insert(cashKey, false);
        m_payAmounts.remove(cashKey);
        countSums();
    }
    m_toPaySum = m_paidSum - m_changeSum;
    emit changed();
}

void PaymentActivityState::editPaymentSum(const QString &key) {
    const QStringList *type = context().config.catalogue.paymentTypes().find(key);
    if (!type || m_loading)
        return;
    m_editingPayType = key;
    const QPointer<PaymentActivityState> self(this);
    const KeyboardParams keypad{.title = field(*type, 0),
                                .hint = QStringLiteral("Сума оплати"),
                                .value = field(*type, 0),
                                .isDecimal = true,
                                .fractionDigits = 2};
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
    m_payAmounts.insert(*m_editingPayType, amount);
    m_editingPayType.reset();
    recountOnChanged();
}

void PaymentActivityState::openPayTypeSettings() {
    QUrl page = context().settings.cabinetUrl;
    page.setPath(page.path() + QStringLiteral("/paytypes"));
    launchURL(context().urlLauncher, page.toString());
}

QString PaymentActivityState::paymentsJson() const {
    QJsonArray payments;
    for (const auto &[key, type] : context().config.catalogue.paymentTypes()) {
        const QString amount = m_payAmounts.value(key);
        if (!isSelected(key) || amount.isEmpty() || amountOf(key) <= 0)
            continue;
        const bool cash = key == cashKey;
        payments.append(QJsonObject{
            {QStringLiteral("label"), field(type, 0)},
            {QStringLiteral("fiscal"), field(type, 2)},
            {QStringLiteral("pay_code"), field(type, 3)},
            {QStringLiteral("module"), field(type, 4)},
            {QStringLiteral("value"), num::centsText(amountOf(key) - (cash ? m_changeSum : 0))},
            {QStringLiteral("provided"), cash ? num::centsText(amountOf(key)) : QString()},
            {QStringLiteral("remains"), cash ? num::centsText(m_changeSum) : QString()},
        });
    }
    return QString::fromUtf8(QJsonDocument(payments).toJson(QJsonDocument::Compact));
}

void PaymentActivityState::buildSale() {
    Config &config = context().config;
    m_sale.insert(saleKeys::saleId(), config.sale.ensureSaleId());
    m_sale.insert(saleKeys::registerNo(), config.session.terminalNo());
    m_sale.insert(saleKeys::cashier(), config.session.cashierName());
    m_sale.insert(QStringLiteral("created_by"), config.session.userId());
    m_sale.insert(QStringLiteral("modified_by"), config.session.userId());
    m_saleModule.clear();
    m_acquiringPayments = 0;
    for (const auto &[key, type] : config.catalogue.paymentTypes())
        if (isSelected(key) && !m_payAmounts.value(key).isEmpty() && amountOf(key) > 0 &&
            isAcquiringModule(field(type, 4))) {
            m_saleModule = field(type, 4);
            ++m_acquiringPayments;
        }
    m_sale.insert(QStringLiteral("payments"), paymentsJson());
    m_sale.insert(QStringLiteral("is_refund"),
                  config.sale.isRefund() ? QStringLiteral("true") : QStringLiteral("false"));
    m_sale.insert(QStringLiteral("refund_from"), config.sale.refundFrom());
    m_sale.insert(QStringLiteral("refund_from_fiscal"), config.sale.refundFromFiscal());
    // The completion screen shows the change handed back.
    if (m_changeSum > 0)
        m_sale.insert(QStringLiteral("change"), num::centsText(m_changeSum));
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
    setLoading(true);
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
    if (m_acquiringPayments > 1) {
        oneButtonDialog(context().dialogs, this, oneCardTitle(), oneCardText());
        co_return;
    }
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
    flows->payingFrom(this);
    const std::optional<Check> check = co_await flows->pay(m_saleModule, m_sale);
    if (self && check)
        complete(*check);
}

QCoro::Task<> PaymentActivityState::sendToBackOffice() {
    SaleJournal *journal = context().saleJournal;
    if (!journal) {
        oneButtonDialog(context().dialogs, this, transferTitle(), noJournalText());
        co_return;
    }
    const QPointer<PaymentActivityState> self(this);
    const SaleSubmission result = co_await submitSale(context().api, *journal, m_sale);
    if (!self)
        co_return;
    handleSubmission(result);
    if (result.outcome == SaleSubmission::Outcome::Unknown)
        co_await lookUpPending();
}

void PaymentActivityState::handleSubmission(const SaleSubmission &result) {
    switch (result.outcome) {
    case SaleSubmission::Outcome::Issued:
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
    if (!entry) {
        m_pendingEntry.clear();
        co_return;
    }
    const QPointer<PaymentActivityState> self(this);
    const SaleResolution resolution = co_await resolveSale(context().api, *journal, *entry);
    if (!self)
        co_return;
    switch (resolution.outcome) {
    case SaleResolution::Outcome::Found:
        m_pendingEntry.clear();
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
    const QString saleId = m_sale.value(saleKeys::saleId());
    if (!ledger || saleId.isEmpty())
        return std::nullopt;
    for (const CardAttempt &attempt : ledger->openFor(saleId))
        if (attempt.module != m_saleModule || cardCents(m_sale, attempt.module) != attempt.cents)
            return unsettledText(attempt);
    return std::nullopt;
}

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
    ScreenState::back();
}

void PaymentActivityState::complete(const Check &check) {
    context().config.clearCart();
    replaceScreen<ScreenId::Complete>(context().navigator, CompleteArgs{m_sale, check});
}

} // namespace tovira
