#pragma once
#include "config/orderedMap.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tovira {

// The sale's total split over the payment types. Every amount is counted in whole cents, so that the
// payments come to the total exactly or not at all. The key "1" is the cash type, the only one that
// can be overpaid: what it takes above the total is the change handed back.
class PaymentSplit {
public:
    // Payment-type key to its texts: label, id, fiscal, code, module.
    using PaymentTypes = OrderedMap<QString, QStringList>;
    static const QString cashKey;

    explicit PaymentSplit(qint64 totalCents);

    // The type takes part, proposed with what is left to pay.
    void select(const QString &key);
    void remove(const QString &key);
    // A typed amount for the type.
    void setAmount(const QString &key, const QString &amount);

    bool isSelected(const QString &key) const { return m_selected.value(key, false); }
    // What the type pays, in cents (its typed amount; 0 when none).
    qint64 amountOf(const QString &key) const;

    // One card per payment type in the cache's order: key, label, selected (bool).
    QVariantList cards(const PaymentTypes &types) const;
    // One row per type taking part: key, label, amount ("0.00" when none), change ("Решта \n180.00"
    // for the cash type while there is change, else "").
    QVariantList rows(const PaymentTypes &types) const;
    // The sale's "payments": one entry per type that pays something, the cash's less its change.
    QString paymentsJson(const PaymentTypes &types) const;
    // The acquiring modules of the payments that pay something, in the cache's order.
    QStringList cardModules(const PaymentTypes &types) const;

    const OrderedMap<QString, bool> &selected() const { return m_selected; }
    const OrderedMap<QString, QString> &amounts() const { return m_amounts; }
    int selectedCount() const { return m_selectedCount; }
    qint64 totalCents() const { return m_totalCents; }
    qint64 paidSum() const { return m_paidSum; }
    qint64 payLefts() const { return m_payLefts; }
    qint64 changeSum() const { return m_changeSum; }
    // What the payments pay towards the total: the paid sum less the change.
    qint64 toPaySum() const { return m_toPaySum; }
    bool paysTotal() const { return m_toPaySum == m_totalCents; }

private:
    bool paysSomething(const QString &key) const;
    void countSums();
    void recount();

    OrderedMap<QString, bool> m_selected;
    OrderedMap<QString, QString> m_amounts;
    qint64 m_totalCents = 0;
    int m_selectedCount = 0;
    qint64 m_paidSum = 0;
    qint64 m_payLefts = 0;
    qint64 m_changeSum = 0;
    qint64 m_toPaySum = 0;
};

} // namespace tovira
