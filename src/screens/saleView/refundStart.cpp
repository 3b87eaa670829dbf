#include "saleView/refundStart.h"

#include "config/catalogueCache.h"
#include "text/numberText.h"

#include <QHash>

namespace tovira {

namespace {

// One product's lines gathered, amounts in exact money.
struct Gathered {
    double quantity = 0;
    double price = 0;
    QString priceText;
    double paid = 0;     // sum of quantity x price, each cent-rounded as the check counts them
    double discount = 0; // sum of the line discounts
    bool whole = true;   // every quantity a whole number
    QString firstQuantity;
    int count = 0;
    QStringList labels;
};

void gather(Gathered &into, const SaleProduct &line) {
    const double quantity = num::parse(line.quantity).value_or(0);
    const double price = num::parse(line.price).value_or(0);
    if (into.count == 0 || price > into.price) {
        into.price = price;
        into.priceText = line.price;
    }
    if (into.count == 0)
        into.firstQuantity = line.quantity;
    into.quantity += quantity;
    into.paid += num::centRound(quantity * price);
    into.discount += num::parse(line.discount_sum).value_or(0);
    into.whole = into.whole && quantity == static_cast<double>(static_cast<qint64>(quantity));
    into.labels += line.excise_labels;
    ++into.count;
}

SoldLine soldLineOf(const Gathered &gathered) {
    SoldLine sold;
    sold.quantity =
        gathered.count == 1 ? gathered.firstQuantity : num::fixed(gathered.quantity, gathered.whole ? 0 : 3);
    sold.price = gathered.priceText;
    // What the highest price asks beyond what was charged goes back off as discount.
    const double atHighest = num::centRound(gathered.quantity * gathered.price);
    sold.discount = num::centRound(gathered.discount + atHighest - gathered.paid);
    sold.exciseLabels = gathered.labels;
    return sold;
}

} // namespace

RefundLines refundLinesOf(const Check &check, const CatalogueCache &catalogue) {
    QStringList order;
    QHash<QString, Gathered> byCode;
    RefundLines refund;
    for (const SaleProduct &line : check.sales) {
        if (!catalogue.product(line.product)) {
            refund.leftOut.append(line.product_name.isEmpty() ? line.product : line.product_name);
            continue;
        }
        if (!byCode.contains(line.product))
            order.append(line.product);
        gather(byCode[line.product], line);
    }
    for (const QString &code : order)
        refund.lines.append({code, soldLineOf(byCode[code])});
    return refund;
}

QString refundRrnOf(const Check &check) {
    QString rrn;
    for (const Payment &payment : check.payments)
        if (!payment.acquiretransid.isEmpty())
            rrn = payment.acquiretransid;
    return rrn;
}

} // namespace tovira
