#pragma once
#include "config.h"

#include <QString>
#include <QStringList>
#include <optional>

// The lines of the sale in progress: what each one is worth and the walk that keeps them in line with
// the catalogue. Every sum is taken from the shared maps when it is asked for; nothing is cached.
namespace tovira {

// The price of a product, when it has one: a number of 0 or more. The back office marks "no price"
// with "" or "-1"; such a product, like one whose price is not a number or is negative, is unpriced.
std::optional<double> productPrice(const Product &product);

// A cart quantity; text that is not a number, or is below 0, counts 0.
double cartQuantity(const QString &text);

// Price times quantity of the line `code`, unrounded. An unpriced line, a code missing from the cart
// and a product missing from `products` are worth 0, so they can never lower or raise a figure.
double lineSum(const Config &config, const QString &code);

// A line discount counts only strictly between 0 and its line sum; anything else would make the line
// free, negative or dearer than its price, and is stored as 0.
bool discountFitsLine(double discount, double lineSum);

// Takes a line out of the sale: quantity, line discount and excise labels.
void forgetLine(Config &config, const QString &code);

// Brings the sale in line with the catalogue before any sum is taken: a line whose product has left
// `products` goes, with its discount and excise labels (a discount left behind would still lower the
// check), and a line discount that no longer fits strictly between 0 and its line sum (the quantity
// was lowered, the price changed or vanished) becomes 0. Emits cartChanged when a line went.
void tidyCart(Config &config);

// The subtotal of the cart after cent rounding, tidying the cart first.
double calculateTotal(Config &config);

// Codes of the lines whose product has no usable price, in cart order. Such lines count 0 in every
// figure; a check holding any of them must not be paid.
QStringList unpricedLines(const Config &config);

} // namespace tovira
