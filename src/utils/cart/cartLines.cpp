#include "cartLines.h"

#include "numberText.h"

namespace tovira {

namespace {

// Codes of `map` that have no line in the cart.
template <typename V> QStringList codesOutsideCart(const Config &config, const OrderedMap<QString, V> &map) {
    QStringList codes;
    for (const auto &[code, value] : map)
        if (!config.cart.contains(code))
            codes.append(code);
    return codes;
}

// Removes the lines whose product has left `products`; true when there was one.
bool dropLinesWithoutProduct(Config &config) {
    QStringList gone;
    for (const auto &[code, quantity] : config.cart)
        if (!config.products.contains(code))
            gone.append(code);
    for (const QString &code : gone)
        forgetLine(config, code);
    return !gone.isEmpty();
}

// Discounts and labels of lines that already left the cart (a weighed good whose keypad was
// left, for one) must not follow a later line of the same code, nor lower this check.
void dropLeftovers(Config &config) {
    for (const QString &code : codesOutsideCart(config, config.productDiscount))
        config.productDiscount.remove(code);
    for (const QString &code : codesOutsideCart(config, config.exciseLabels))
        config.exciseLabels.remove(code);
}

void zeroDiscountsThatNoLongerFit(Config &config) {
    for (auto &[code, discount] : config.productDiscount)
        if (discount != 0 && !discountFitsLine(discount, lineSum(config, code)))
            discount = 0;
}

} // namespace

bool discountFitsLine(double discount, double lineSum) {
    return discount > 0 && discount < lineSum;
}

std::optional<double> productPrice(const Product &product) {
    const std::optional<double> price = num::parse(product.priceRetailUAH);
    if (!price || *price < 0)
        return std::nullopt;
    return price;
}

double cartQuantity(const QString &text) {
    const std::optional<double> quantity = num::parse(text);
    return quantity && *quantity > 0 ? *quantity : 0.0;
}

double lineSum(const Config &config, const QString &code) {
    const Product *product = config.products.find(code);
    const QString *quantity = config.cart.find(code);
    if (!product || !quantity)
        return 0.0;
    return productPrice(*product).value_or(0.0) * cartQuantity(*quantity);
}

void forgetLine(Config &config, const QString &code) {
    config.cart.remove(code);
    config.productDiscount.remove(code);
    config.exciseLabels.remove(code);
}

void tidyCart(Config &config) {
    const bool dropped = dropLinesWithoutProduct(config);
    dropLeftovers(config);
    zeroDiscountsThatNoLongerFit(config);
    if (dropped)
        emit config.cartChanged();
}

double calculateTotal(Config &config) {
    tidyCart(config);
    double total = 0.0;
    for (const auto &[code, quantity] : config.cart)
        total += lineSum(config, code);
    return num::centRound(total);
}

QStringList unpricedLines(const Config &config) {
    QStringList codes;
    for (const auto &[code, quantity] : config.cart) {
        const Product *product = config.products.find(code);
        if (product && !productPrice(*product))
            codes.append(code);
    }
    return codes;
}

} // namespace tovira
