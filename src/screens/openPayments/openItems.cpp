/*
 * Gathers what is still open in the sale journal, the card ledger and the cash journal into one
 * list, oldest first. A converter for each record brings its entries to the same OpenItem shape,
 * with empty values where a kind has nothing to give. A record that is absent adds nothing.
 * OpenItemsCount keeps the length of that list and builds it again only when the revision of a
 * record has moved.
 */
#include "openPayments/openItems.h"

#include "common/appContext.h"
#include "sales/cardLedger.h"
#include "sales/cashJournal.h"
#include "sales/saleJournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace tovira {

namespace {

QString cashierOf(const SaleMap &sale) {
    return sale.value(saleKeys::cashier());
}

// The goods of a sale map's "products" text, as the list shows them.
QStringList goodsOf(const SaleMap &sale) {
    QStringList goods;
    // A missing text, or one that is not a JSON array, gives an empty array here and so an empty
    // list of goods, not an error.
    const QJsonArray lines = QJsonDocument::fromJson(sale.value(QStringLiteral("products")).toUtf8()).array();
    // The quantity goes through QVariant so that a JSON number prints as well as a JSON string;
    // toString() on the JSON value itself gives an empty text for a number. A line of Milk with
    // quantity 2 reads "Milk × 2".
    for (const QJsonValue line : lines)
        goods.append(line[QStringLiteral("product_name")].toString() + QStringLiteral(" × ") +
                     line[QStringLiteral("quantity")].toVariant().toString());
    return goods;
}

OpenItem saleItem(const JournalEntry &entry) {
    return OpenItem{.kind = OpenItem::Kind::Sale,
                    .id = entry.id,
                    .saleId = entry.saleId,
                    .at = entry.sentAt,
                    .cashier = cashierOf(entry.sale),
                    .cents = entry.sumCents,
                    .isRefund = entry.isRefund,
                    .goods = goodsOf(entry.sale),
                    .reference = QString(),
                    .module = entry.acquiringModule};
}

OpenItem cardItem(const CardAttempt &attempt) {
    // Whatever open() returns that is not approved without a check is listed as unanswered.
    return OpenItem{.kind = attempt.approvedWithoutCheck() ? OpenItem::Kind::CardApproved
                                                           : OpenItem::Kind::CardUnanswered,
                    .id = attempt.id,
                    .saleId = attempt.saleId,
                    .at = attempt.requestedAt,
                    .cashier = attempt.cashier,
                    .cents = attempt.cents,
                    .isRefund = attempt.isRefund,
                    .goods = goodsOf(attempt.sale),
                    .reference = attempt.reference,
                    .module = attempt.module};
}

OpenItem cashItem(const CashEntry &entry) {
    // Any kind other than a deposit is listed as a withdrawal.
    return OpenItem{.kind = entry.kind == CashEntry::Kind::Deposit ? OpenItem::Kind::Deposit
                                                                   : OpenItem::Kind::Withdrawal,
                    .id = entry.id,
                    .saleId = QString(),
                    .at = entry.sentAt,
                    .cashier = QString(),
                    .cents = entry.amountCents,
                    .isRefund = false,
                    .goods = {},
                    .reference = QString(),
                    .module = QString()};
}

} // namespace

QList<OpenItem> openItems(const AppContext &context) {
    QList<OpenItem> items;
    QStringList sending; // the sales with an entry whose outcome is not known
    if (context.saleJournal)
        for (const JournalEntry &entry : context.saleJournal->unresolved()) {
            items.append(saleItem(entry));
            sending.append(entry.saleId);
        }
    if (context.cardLedger)
        for (const CardAttempt &attempt : context.cardLedger->open())
            items.append(cardItem(attempt));
    // Runs once sales and cards are both in the list, because a card item is marked by the sale
    // entry that shares its sale id. With sale A unresolved, a card attempt for A is marked too,
    // while one for B is not. An item with an empty sale id is never marked, or unrelated items
    // without one would match each other.
    for (OpenItem &item : items)
        item.saleSending = !item.saleId.isEmpty() && sending.contains(item.saleId);
    if (context.cashJournal)
        for (const CashEntry &entry : context.cashJournal->open())
            items.append(cashItem(entry));
    // The stable sort keeps items of the same moment in the order they were added, sales, then
    // cards, then cash, so the list does not shuffle between calls.
    std::stable_sort(items.begin(), items.end(),
                     [](const OpenItem &a, const OpenItem &b) { return a.at < b.at; });
    return items;
}

int OpenItemsCount::of(const AppContext &context) {
    // An absent record counts as revision 0.
    const auto revisionOf = [](const auto *records) { return records ? records->revision() : 0; };
    const std::array<quint64, 3> now{revisionOf(context.saleJournal), revisionOf(context.cardLedger),
                                     revisionOf(context.cashJournal)};
    // The empty count forces the first build even if each revision equals its stored value. After
    // that the number is right only as long as a change to a record also moves its revision.
    if (!m_count || now != m_revisions)
        m_count = int(openItems(context).size());
    m_revisions = now;
    return *m_count;
}

} // namespace tovira
