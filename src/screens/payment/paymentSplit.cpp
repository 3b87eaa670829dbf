/*
 * Keeps which payment types take part and their amounts as text, and derives the sums from them in
 * whole cents. Selecting, removing and typing an amount all end in recount(), so the sums the
 * getters return match the two maps. The lists and JSON are built on request, in the order of the
 * catalogue passed in.
 */
#include "payment/paymentSplit.h"

#include "text/numberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovira {

namespace {

QString field(const QStringList &type, int index) {
    return type.value(index);
}

} // namespace

const QString PaymentSplit::cashKey = QStringLiteral("1");

// What is left starts as the whole total, so the first type selected is proposed all of it before
// any recount.
PaymentSplit::PaymentSplit(qint64 totalCents)
    : m_totalCents(totalCents)
    , m_payLefts(totalCents) {}

void PaymentSplit::select(const QString &key) {
    m_selected.insert(key, true);
    // With a total of 500.00 and a card paying 300.00, 20000 cents are left and the next type is
    // proposed 200.00. When nothing is left the amount is empty, and recount() drops cash selected
    // that way.
    m_amounts.insert(key, m_payLefts > 0 ? num::centsText(m_payLefts) : QString());
    recount();
}

void PaymentSplit::remove(const QString &key) {
    m_selected.remove(key);
    m_amounts.remove(key);
    recount();
}

void PaymentSplit::setAmount(const QString &key, const QString &amount) {
    m_amounts.insert(key, amount);
    recount();
}

qint64 PaymentSplit::amountOf(const QString &key) const {
    // Empty or unreadable text counts as 0. Selection is not looked at here; paysSomething() adds
    // that test.
    return num::cents(m_amounts.value(key)).value_or(0);
}

bool PaymentSplit::paysSomething(const QString &key) const {
    return isSelected(key) && !m_amounts.value(key).isEmpty() && amountOf(key) > 0;
}

void PaymentSplit::countSums() {
    m_selectedCount = 0;
    m_paidSum = 0;
    for (const auto &[key, amount] : m_amounts) {
        if (!isSelected(key))
            continue;
        ++m_selectedCount;
        m_paidSum += num::cents(amount).value_or(0);
    }
    // Negative when the payments exceed the total.
    m_payLefts = m_totalCents - m_paidSum;
    // Only cash gives change. A card paying 120.00 of 100.00 has change 0, so the sum paid stays
    // at 12000 cents and does not match the total.
    m_changeSum = isSelected(cashKey) ? std::max<qint64>(m_paidSum - m_totalCents, 0) : 0;
}

void PaymentSplit::recount() {
    countSums();
    // Total 100.00 with 150.00 in cash: change 5000 is below 15000, so the cash stays. With a card
    // paying 100.00 and 50.00 in cash, change 5000 equals the cash and it is dropped. Cash that is
    // kept therefore pays more than its change.
    if (isSelected(cashKey) && m_changeSum >= amountOf(cashKey)) {
        // The other types pay it all (or nothing was left for the cash): the cash is not needed.
        // Counted again at once, so that the sums never hold the dropped cash.
        m_selected.insert(cashKey, false);
        m_amounts.remove(cashKey);
        countSums();
    }
    m_toPaySum = m_paidSum - m_changeSum;
}

QVariantList PaymentSplit::cards(const PaymentTypes &types) const {
    QVariantList list;
    for (const auto &[key, type] : types)
        list.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("label"), field(type, 0)},
                                {QStringLiteral("selected"), isSelected(key)}});
    return list;
}

QVariantList PaymentSplit::rows(const PaymentTypes &types) const {
    QVariantList list;
    for (const auto &[key, type] : types) {
        if (!m_selected.contains(key))
            continue;
        const QString *amount = m_amounts.find(key);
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

QString PaymentSplit::paymentsJson(const PaymentTypes &types) const {
    QJsonArray payments;
    for (const auto &[key, type] : types) {
        if (!paysSomething(key))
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

// A module appears once per paying type, repeats included, so the size of the list is the number
// of card payments, which the payment screen limits to one.
QStringList PaymentSplit::cardModules(const PaymentTypes &types) const {
    QStringList modules;
    for (const auto &[key, type] : types)
        if (paysSomething(key) && !field(type, 4).isEmpty())
            modules.append(field(type, 4));
    return modules;
}

} // namespace tovira
