#include "cartDiscounts.h"

#include "cartLines.h"
#include "numberText.h"

#include <QLoggingCategory>

namespace tovira {

Q_LOGGING_CATEGORY(lcCart, "tovira.cart")

namespace {

// The money a discount figure stands for: `value` percent of `base` (multiplied first, then divided,
// so the digits match the receipt), or `value` itself; cent-rounded either way.
double discountAmount(bool percent, double value, double base) {
    return num::centRound(percent ? value * base / 100 : value);
}

bool isFlag(const QVariant &item) {
    return item.typeId() == QMetaType::Bool;
}

bool isText(const QVariant &item) {
    return item.typeId() == QMetaType::QString;
}

} // namespace

CartDiscounts::CartDiscounts(Config &config)
    : config_(config) {
    discountTotal();
}

double CartDiscounts::productSumBeforeDiscount(const QString &code) const {
    return lineSum(config_, code);
}

double CartDiscounts::productSum(const QString &code) const {
    return lineSum(config_, code) - config_.productDiscount.value(code, 0.0);
}

double CartDiscounts::cartSumWithDiscount() {
    tidyCart(config_);
    double sum = 0.0;
    for (const auto &[code, quantity] : config_.cart)
        sum += productSum(code);
    return num::centRound(sum);
}

double CartDiscounts::discountTotal() {
    double sum = 0.0;
    for (const auto &[code, lineDiscount] : config_.productDiscount)
        sum += lineDiscount;
    discount_ = sum;
    return sum;
}

DiscountOutcome CartDiscounts::setDiscount(bool percent, const QString &figure) {
    const std::optional<double> value = num::parse(figure);
    if (!value)
        return DiscountOutcome::NotANumber;
    return spreadCheckDiscount({percent, figure, *value});
}

// Taken by value: a refusal clears `checkDiscount_`, which may be where `entered` came from.
DiscountOutcome CartDiscounts::spreadCheckDiscount(EnteredDiscount entered) {
    const double total = calculateTotal(config_);
    const double amount = discountAmount(entered.percent, entered.value, total);
    DiscountOutcome outcome = DiscountOutcome::Refused;
    if (amount > 0 && amount < total) {
        discount_ = amount;
        checkDiscount_ = entered;
        outcome = DiscountOutcome::Applied;
    } else {
        clearDiscount();
    }

    // Each share is taken of the rounded subtotal, so the shares may add up to a little less than the
    // amount. A share that is not below its line sum (a line worth 0, or a subtotal of 0 giving NaN)
    // is stored as 0: a present entry, so the line shows and sends a discount of 0.
    config_.productDiscount.clear();
    for (const auto &[code, quantity] : config_.cart) {
        const double sum = lineSum(config_, code);
        const double share = sum * discount_ / total;
        config_.productDiscount.insert(code, share < sum ? share : 0.0);
    }
    return outcome;
}

void CartDiscounts::clearDiscount() {
    discountIsPercent_ = true;
    discountText_.clear();
    discount_ = 0;
    config_.productDiscount.clear();
    checkDiscount_.reset();
}

void CartDiscounts::rememberDefaults(bool percent, const QString &figure) {
    discountIsPercent_ = percent;
    discountText_ = figure;
}

DiscountOutcome CartDiscounts::applyCheckDiscountAnswer(const QVariantList &answer) {
    if (answer.isEmpty()) {
        clearDiscount();
        return DiscountOutcome::Removed;
    }
    if (answer.size() != 2 || !isFlag(answer[0]) || !isText(answer[1]))
        return DiscountOutcome::Ignored;
    const bool percent = answer[0].toBool();
    const QString figure = answer[1].toString();
    // Checked before anything is stored, so a figure that is not a number leaves even the defaults.
    const std::optional<double> value = num::parse(figure);
    if (!value)
        return DiscountOutcome::NotANumber;
    rememberDefaults(percent, figure);
    return spreadCheckDiscount({percent, figure, *value});
}

DiscountOutcome CartDiscounts::applyLineDiscountAnswer(const QString &code, const QVariantList &answer) {
    if (!config_.cart.contains(code) || !config_.products.contains(code))
        return DiscountOutcome::Ignored;
    if (answer.isEmpty()) {
        config_.productDiscount.remove(code);
        checkDiscount_.reset();
        discountTotal();
        return DiscountOutcome::Removed;
    }
    if (answer.size() != 3 || !isText(answer[0]) || answer[0].toString() != code || !isFlag(answer[1]) ||
        !isText(answer[2]))
        return DiscountOutcome::Ignored;
    const bool percent = answer[1].toBool();
    const QString figure = answer[2].toString();
    const std::optional<double> value = num::parse(figure);
    if (!value)
        return DiscountOutcome::NotANumber;

    rememberDefaults(percent, figure);
    const double sum = productSumBeforeDiscount(code);
    const double amount = discountAmount(percent, *value, sum);
    qCDebug(lcCart).noquote() << "line discount" << code << num::shortest(amount);
    const bool fits = discountFitsLine(amount, sum);
    config_.productDiscount.insert(code, fits ? amount : 0.0);
    // The lines no longer hold one spread amount, so a quantity change must not spread it again over
    // this line's own discount.
    checkDiscount_.reset();
    discountTotal();
    return fits ? DiscountOutcome::Applied : DiscountOutcome::Refused;
}

DiscountOutcome CartDiscounts::applyCustomer(const Customer &customer) {
    config_.selectedCustomer = customer;
    return setDiscount(true, customer.discount);
}

void CartDiscounts::removeLine(const QString &code) {
    forgetLine(config_, code);
    calculateTotal(config_);
    discountTotal();
    emit config_.cartChanged();
}

bool CartDiscounts::setQuantity(const QString &code, const QString &quantity) {
    if (!config_.cart.contains(code))
        return false;
    config_.cart.insert(code, quantity);
    quantityChanged();
    emit config_.cartChanged();
    return true;
}

void CartDiscounts::quantityChanged() {
    if (checkDiscount_)
        spreadCheckDiscount(*checkDiscount_);
    else
        tidyCart(config_);
    discountTotal();
}

CheckoutFigures CartDiscounts::checkoutFigures() {
    const double subtotal = calculateTotal(config_);
    const double discount = discountTotal();
    const double rest = subtotal - discount;
    return {subtotal, discount, rest > 0 ? rest : 0.0};
}

} // namespace tovira
