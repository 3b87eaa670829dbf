/*
 * Works out what is left to refund of an issued check. earlierRefundsOf() lists the register's
 * documents since the sale and opens the later refunds to find those that name it. refundGoodsOf()
 * then sums the check's lines and those refunds by product, both through take(), and puts sold and
 * returned totals side by side. Quantities are whole thousandths and money whole cents, so sums
 * carry no rounding drift.
 */
#include "saleView/refundStart.h"

#include "api/toviraApi.h"
#include "config/catalogueCache.h"
#include "sales/salesOperations.h"
#include "text/numberText.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace tovira {

namespace {

// The register's documents are listed by the day; a refund is of a sale no older than this.
constexpr qint64 mostDaysBack = 31;

// What one product's lines of a check come to.
struct Taken {
    qint64 quantity = 0; // thousandths
    qint64 cents = 0;    // after the lines' discounts
    QStringList labels;
};

// Text that is not an amount counts as 0 instead of stopping the refund.
qint64 centsOf(const QString &money) {
    return num::cents(money).value_or(0);
}

void take(Taken &into, const SaleProduct &line) {
    const qint64 quantity = quantityThousandths(line.quantity);
    into.quantity += quantity;
    // The discount belongs to the whole line and is taken off once: quantity "2" at "10.00" with
    // discount "1.50" adds 2000 thousandths and 2000 - 150 = 1850 cents.
    into.cents += lineCents(centsOf(line.price), quantity) - centsOf(line.discount_sum);
    into.labels += line.excise_labels;
}

// Every refund's lines by product.
QHash<QString, Taken> returnedBy(const QList<Check> &refunds) {
    QHash<QString, Taken> returned;
    for (const Check &refund : refunds)
        for (const SaleProduct &line : refund.sales)
            take(returned[line.product], line);
    // The first line of a product creates its entry with zero totals, and later lines add to it.
    return returned;
}

// Labels are matched by their exact text and keep the order sold: A, B, C with B returned leaves
// A, C.
QStringList labelsLeft(const QStringList &sold, const QStringList &returned) {
    QStringList left;
    for (const QString &label : sold)
        if (!returned.contains(label))
            left.append(label);
    return left;
}

QString refundOperation() {
    return QStringLiteral("Возврат");
}

// The days of the register's list from the sale's day to today.
boost::json::object refundsQuery(const Sale &sale) {
    const QDate day = QDate::fromString(sale.created.left(10), Qt::ISODate);
    // The sale's own day counts too: a sale of today asks for 1 day, one of three days ago for 4,
    // one of 60 days ago for 31. A date that cannot be read, or one in the future, also gives 1.
    const qint64 days =
        day.isValid() ? std::clamp<qint64>(day.daysTo(QDate::currentDate()) + 1, 1, mostDaysBack) : 1;
    boost::json::object query;
    query["limit"] = std::to_string(days);
    query["offset"] = "1";
    return query;
}

boost::json::object checkQuery(const QString &guid) {
    boost::json::object query;
    query["guid"] = guid.toStdString();
    return query;
}

} // namespace

RefundGoods refundGoodsOf(const Check &check, const QList<Check> &earlierRefunds,
                          const CatalogueCache &catalogue) {
    // QHash keeps no order, so this list remembers the order in which products first appear in the
    // check.
    QStringList order;
    QHash<QString, Taken> sold;
    QHash<QString, QString> highestPrice;
    RefundGoods refund;
    for (const SaleProduct &line : check.sales) {
        // Lines skipped here never enter the order list, which is why the loop below may use the
        // catalogue's product without a null check.
        if (!catalogue.product(line.product)) {
            refund.leftOut.append(line.product_name.isEmpty() ? line.product : line.product_name);
            continue;
        }
        if (!sold.contains(line.product))
            order.append(line.product);
        take(sold[line.product], line);
        QString &price = highestPrice[line.product];
        // The first price is taken even if it reads as 0. One piece at "10.00" and one at "12.00"
        // give the price "12.00" with 2200 cents sold.
        if (price.isEmpty() || centsOf(line.price) > centsOf(price))
            price = line.price;
    }
    const QHash<QString, Taken> returned = returnedBy(earlierRefunds);
    for (const QString &code : order) {
        const Taken &line = sold[code];
        // A product no refund mentions gets zero totals and no labels here.
        const Taken back = returned.value(code);
        refund.goods.add(code, {.price = highestPrice[code],
                                .soldQuantity = line.quantity,
                                .soldCents = line.cents,
                                .returnedQuantity = back.quantity,
                                .returnedCents = back.cents,
                                .weighed = catalogue.product(code)->is_weight == u"1",
                                .labelsLeft = labelsLeft(line.labels, back.labels)});
    }
    return refund;
}

QString refundRrnOf(const Check &check) {
    QString rrn;
    // Later payments overwrite earlier ones; the result is empty when no payment carries an id.
    for (const Payment &payment : check.payments)
        if (!payment.acquiretransid.isEmpty())
            rrn = payment.acquiretransid;
    return rrn;
}

// The sale is taken by value because the coroutine still reads it after its waits; the api is a
// reference and must outlive the task.
QCoro::Task<Outcome<QList<Check>>> earlierRefundsOf(ToviraAPI &api, Sale sale) {
    const std::optional<Sales> listed = co_await getSales(api, refundsQuery(sale));
    if (!listed)
        co_return Outcome<QList<Check>>::failed(api.err());
    QList<Check> refunds;
    for (const Sale &document : listed->data) {
        // A refund of this sale comes after it.
        if (document.operation_type != refundOperation() || document.created < sale.created)
            continue;
        const std::optional<Check> refund = co_await getCheck(api, checkQuery(document.guid));
        // One missing check fails the whole search: with a partial list, goods already returned
        // would be offered for refund again.
        if (!refund)
            co_return Outcome<QList<Check>>::failed(api.err());
        if (refund->refund_from == sale.guid)
            refunds.append(*refund);
    }
    co_return Outcome<QList<Check>>{refunds};
}

} // namespace tovira
