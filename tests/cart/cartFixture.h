#pragma once
#include "config/config.h"
#include "text/numberText.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tovira::cartTest {

struct Line {
    QString code;
    QString price; // priceRetailUAH as the back office sends it
    QString quantity;
};

inline Product product(const QString &code, const QString &price) {
    Product product;
    product.code = code;
    product.name = QStringLiteral("Товар ") + code;
    product.priceRetailUAH = price;
    return product;
}

// Puts each line's product into the catalogue and the line into the cart, in order.
inline void fillCart(Config &config, const QList<Line> &lines) {
    for (const Line &line : lines) {
        config.catalogue.putProduct(product(line.code, line.price));
        config.sale.putLine(line.code, line.quantity);
    }
}

// A 10.00 x 3, B 25.50 x 1 and the weighed C 89.90 x 0.350: 86.97 in all.
inline void fillExample(Config &config) {
    fillCart(config, {{"A", "10.00", "3"}, {"B", "25.50", "1"}, {"C", "89.90", "0.350"}});
}

// The line discounts as "code=shortest text", in their order: shows missing and present-0 entries apart.
inline QStringList discountEntries(const Config &config) {
    QStringList entries;
    for (const auto &[code, discount] : config.sale.productDiscount())
        entries.append(code + u'=' + num::shortest(discount));
    return entries;
}

} // namespace tovira::cartTest
