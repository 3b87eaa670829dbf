/*
 * Converts amounts between JSON, whole kopecks and text, and keeps the purchases and refunds the
 * terminal has booked. A refund goes through refundRefusal() first and bookRefund() after it,
 * since booking repeats none of the checks. Purchases are looked up by RRN in a map, while a
 * separate list of RRNs keeps the booking order for toJson().
 */
#include "posterminal/ledger.h"

#include <QRegularExpression>
#include <boost/json/array.hpp>
#include <cmath>

namespace tovira::posterminal {

namespace {

boost::json::string_view utf8(const QByteArray &bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

std::optional<qint64> kopecksFromText(const QString &text) {
    static const QRegularExpression money(QStringLiteral("^(\\d{1,9})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = money.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // One decimal stands for tens of kopecks, so it is padded on the right: "12.5" becomes 12 and
    // "50", 1250 kopecks. With no decimals the empty capture becomes "00".
    const QString decimals = match.captured(2).leftJustified(2, QLatin1Char('0'));
    return match.captured(1).toLongLong() * 100 + decimals.toLongLong();
}

// A JSON number is taken only when it names whole kopecks.
std::optional<qint64> kopecksFromNumber(double value) {
    const double kopecks = value * 100.0;
    // The tolerance absorbs binary rounding: 19.99 * 100 falls just short of 1999 and is still
    // taken, while 0.125 gives 12.5 kopecks and is refused.
    if (!std::isfinite(kopecks) || kopecks > 1e11 || std::abs(kopecks - std::round(kopecks)) > 1e-6)
        return std::nullopt;
    return qint64(std::llround(kopecks));
}

} // namespace

std::optional<qint64> amountInKopecks(const boost::json::value &amount) {
    std::optional<qint64> kopecks;
    if (amount.is_string())
        kopecks = kopecksFromText(
            QString::fromUtf8(amount.get_string().data(), qsizetype(amount.get_string().size())));
    else if (amount.is_int64())
        kopecks = kopecksFromNumber(double(amount.get_int64()));
    else if (amount.is_double())
        kopecks = kopecksFromNumber(amount.get_double());
    // Zero and negative amounts end here, as do JSON values of other types, so callers get a
    // positive amount or nothing.
    if (kopecks && *kopecks > 0)
        return kopecks;
    return std::nullopt;
}

// The remainder is padded to two digits: 1205 gives "12.05". The amount must not be negative, or
// both parts would carry a sign.
QString amountText(qint64 kopecks) {
    return QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
}

// Each RRN may be booked once: a repeat would replace the purchase, lose its refunded sum and list
// it twice.
void Ledger::bookPurchase(const Purchase &purchase) {
    m_purchases[purchase.rrn] = purchase;
    m_purchaseOrder.push_back(purchase.rrn);
}

std::optional<QString> Ledger::refundRefusal(const QString &purchaseRrn, qint64 amount) const {
    const Purchase *original = purchase(purchaseRrn);
    if (!original)
        return QStringLiteral("Original transaction not found");
    // Earlier refunds count: of 1000 kopecks with 300 refunded, 700 can still go back, 701 cannot.
    if (amount > original->amount - original->refunded)
        return QStringLiteral("Refund exceeds the amount left to refund");
    return std::nullopt;
}

// The purchase must exist, because operator[] would otherwise create an empty one that toJson()
// does not list.
void Ledger::bookRefund(const Refund &refund) {
    m_purchases[refund.purchaseRrn].refunded += refund.amount;
    m_refunds.push_back(refund);
}

const Purchase *Ledger::purchase(const QString &rrn) const {
    const auto found = m_purchases.find(rrn);
    return found == m_purchases.end() ? nullptr : &found->second;
}

boost::json::object Ledger::toJson() const {
    boost::json::array purchases;
    for (const QString &rrn : m_purchaseOrder) {
        const Purchase &p = m_purchases.at(rrn);
        purchases.push_back(boost::json::object{{"rrn", utf8(p.rrn.toUtf8())},
                                                {"amount", utf8(amountText(p.amount).toUtf8())},
                                                {"refunded", utf8(amountText(p.refunded).toUtf8())},
                                                {"pan", utf8(p.pan.toUtf8())}});
    }
    boost::json::array refunds;
    for (const Refund &r : m_refunds)
        refunds.push_back(boost::json::object{{"rrn", utf8(r.rrn.toUtf8())},
                                              {"purchaseRrn", utf8(r.purchaseRrn.toUtf8())},
                                              {"amount", utf8(amountText(r.amount).toUtf8())}});
    return {{"purchases", std::move(purchases)}, {"refunds", std::move(refunds)}};
}

} // namespace tovira::posterminal
