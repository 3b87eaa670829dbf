#include "config/saleMap.h"

#include "config/config.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace tovira {

namespace {

boost::json::string_view utf8(const std::string &text) {
    return {text.data(), text.size()};
}

void putText(boost::json::object &line, boost::json::string_view key, const QString &value) {
    line[key] = utf8(value.toStdString());
}

// The labels scanned for the line, or null when it has none.
boost::json::value exciseLabelsOf(const Config &config, const QString &code) {
    const QStringList *labels = config.sale.exciseLabels().find(code);
    if (!labels)
        return nullptr;
    boost::json::array array;
    for (const QString &label : *labels)
        array.emplace_back(utf8(label.toStdString()));
    return array;
}

// "0" when the line has no discount entry at all; a present entry, also 0, in shortest text.
QString discountSumOf(const Config &config, const QString &code) {
    const double *discount = config.sale.productDiscount().find(code);
    return discount ? num::shortest(*discount) : QStringLiteral("0");
}

// One line of the sale, every member a text except the labels, in the order the back office reads.
boost::json::object saleLine(const Config &config, const QString &code, const QString &quantity,
                             const Product &product) {
    const QString price = config.sale.soldPrice(code).value_or(product.priceRetailUAH);
    boost::json::object line;
    putText(line, "store_u_id", config.session.orgId());
    putText(line, "product_u_id", code);
    putText(line, "category_u_id", product.categoryId);
    putText(line, "name", product.name);
    putText(line, "quantity", quantity);
    putText(line, "discount_sum", discountSumOf(config, code));
    putText(line, "barcode", product.barcode);
    line["excise_labels"] = exciseLabelsOf(config, code);
    putText(line, "code_uktzed", product.code_uktzed);
    putText(line, "unit_id", product.unit_id);
    putText(line, "is_refund", product.is_refund);
    putText(line, "priceRetailUAH", price);
    putText(line, "cost", product.cost);
    putText(line, "price", price);
    putText(line, "sale", price);
    putText(line, "code", product.code);
    putText(line, "track", product.track);
    putText(line, "tax_group", product.tax_group);
    return line;
}

// The amount to pay as the payment screen reads it: two decimals, or "0" when nothing is left.
QString totalText(const CheckoutFigures &figures) {
    return figures.total > 0 ? num::fixed(figures.total, 2) : QStringLiteral("0");
}

} // namespace

QString saleProductLines(const Config &config) {
    boost::json::array lines;
    for (const auto &[code, quantity] : config.sale.cart())
        if (const Product *product = config.catalogue.product(code))
            lines.emplace_back(saleLine(config, code, quantity, *product));
    return QString::fromStdString(json::write(lines, json::KeyOrder::AsStored));
}

SaleMap buildSaleMap(const Config &config, const QString &comment) {
    const CheckoutFigures figures = config.sale.checkoutFigures();
    SaleMap sale;
    sale.insert(QStringLiteral("subtotal"), num::shortest(figures.subtotal));
    sale.insert(QStringLiteral("discount"), num::shortest(figures.discount));
    sale.insert(QStringLiteral("total"), totalText(figures));
    sale.insert(QStringLiteral("products"), saleProductLines(config));
    sale.insert(QStringLiteral("comment"), comment);
    sale.insert(QStringLiteral("client_id"),
                config.sale.selectedCustomer() ? config.sale.selectedCustomer()->id : QString());
    return sale;
}

} // namespace tovira
