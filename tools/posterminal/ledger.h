#pragma once
#include <QString>
#include <boost/json/object.hpp>
#include <map>
#include <optional>
#include <vector>

namespace tovira::posterminal {

// Amounts in kopecks. A text amount has whole hryvnias and at most two decimals.
std::optional<qint64> amountInKopecks(const boost::json::value &amount);
QString amountText(qint64 kopecks);

struct Purchase {
    QString rrn;
    qint64 amount = 0;
    qint64 refunded = 0;
    QString pan;
};

struct Refund {
    QString rrn;
    QString purchaseRrn;
    qint64 amount = 0;
};

// What the terminal has charged and given back, by the RRN of each transaction.
class Ledger {
public:
    void bookPurchase(const Purchase &purchase);
    // Why a refund of `amount` against `purchaseRrn` cannot be made, or nothing when it can.
    std::optional<QString> refundRefusal(const QString &purchaseRrn, qint64 amount) const;
    void bookRefund(const Refund &refund);
    const Purchase *purchase(const QString &rrn) const;

    // {"purchases":[{"rrn","amount","refunded","pan"}...],"refunds":[{"rrn","purchaseRrn","amount"}...]}
    boost::json::object toJson() const;

private:
    std::map<QString, Purchase> m_purchases;
    std::vector<QString> m_purchaseOrder;
    std::vector<Refund> m_refunds;
};

} // namespace tovira::posterminal
