/*
 * Keeps the cart, its line discounts and its refund state in step while a sale is edited. A change
 * of quantity is stored in m_cart, then rebalanceDiscounts brings m_productDiscount in line with
 * the new sums, and changed() goes out last, so listeners read matching figures. m_standing
 * remembers a check discount so that it can be spread again; without it the lines keep discounts
 * of their own. In a refund the sold prices and discounts come from m_refundable, and the discount
 * setters refuse.
 */
#include "config/saleInProgress.h"

#include "config/catalogueCache.h"
#include "text/numberText.h"

#include <QLoggingCategory>
#include <QUuid>

namespace tovira {

Q_LOGGING_CATEGORY(lcSale, "tovira.sale")

namespace {

// The money a discount figure stands for: `value` percent of `base` (multiplied first, then divided,
// so the digits match the receipt), or `value` itself; cent-rounded either way.
double discountAmount(bool percent, double value, double base) {
    return num::centRound(percent ? value * base / 100 : value);
}

} // namespace

std::optional<double> productPrice(const Product &product) {
    const std::optional<double> price = num::parse(product.priceRetailUAH);
    // A price of 0 is a valid price; unpricedLines reports a line only when this returns nothing.
    if (!price || *price < 0)
        return std::nullopt;
    return price;
}

double cartQuantity(const QString &text) {
    const std::optional<double> quantity = num::parse(text);
    return quantity && *quantity > 0 ? *quantity : 0.0;
}

bool discountFitsLine(double discount, double lineSum) {
    // Both ends are excluded: 10.00 off a line of 10.00 does not fit, while 9.99 does.
    return discount > 0 && discount < lineSum;
}

// The catalogue is held by reference, so it must outlive the sale.
SaleInProgress::SaleInProgress(const CatalogueCache &catalogue, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue) {}

std::optional<DiscountEntry> SaleInProgress::checkDiscount() const {
    if (!m_standing)
        return std::nullopt;
    return m_standing->entry;
}

double SaleInProgress::lineSum(const QString &code) const {
    const Product *product = m_catalogue.product(code);
    const QString *quantity = m_cart.find(code);
    if (!product || !quantity)
        return 0.0;
    // The sold price wins over the catalogue's, but the product must still be in the catalogue, or
    // the line has already counted 0 above.
    if (const std::optional<QString> sold = soldPrice(code))
        return num::parse(*sold).value_or(0.0) * cartQuantity(*quantity);
    return productPrice(*product).value_or(0.0) * cartQuantity(*quantity);
}

double SaleInProgress::productSum(const QString &code) const {
    return lineSum(code) - m_productDiscount.value(code, 0.0);
}

double SaleInProgress::subtotal() const {
    double total = 0.0;
    for (const auto &[code, quantity] : m_cart)
        total += lineSum(code);
    // Rounded once, after adding: three lines of 1.004 make 3.01, where rounding each line first
    // would make 3.00.
    return num::centRound(total);
}

double SaleInProgress::discountTotal() const {
    double sum = 0.0;
    for (const auto &[code, lineDiscount] : m_productDiscount)
        sum += lineDiscount;
    // Callers rely on this write even when they ignore the result: it replaces the amount that
    // discount() shows.
    m_shownDiscount = sum;
    return sum;
}

double SaleInProgress::cartSumWithDiscount() const {
    double sum = 0.0;
    for (const auto &[code, quantity] : m_cart)
        sum += productSum(code);
    return num::centRound(sum);
}

CheckoutFigures SaleInProgress::checkoutFigures() const {
    const double sub = subtotal();
    const double discount = discountTotal();
    const double rest = sub - discount;
    return {sub, discount, rest > 0 ? rest : 0.0};
}

QStringList SaleInProgress::unpricedLines() const {
    QStringList codes;
    for (const auto &[code, quantity] : m_cart) {
        const Product *product = m_catalogue.product(code);
        // A product that is not in the catalogue is skipped, not reported as unpriced.
        if (product && !soldPrice(code) && !productPrice(*product))
            codes.append(code);
    }
    return codes;
}

QString SaleInProgress::priceText(const QString &code) const {
    return soldPrice(code).value_or(m_catalogue.products().value(code).priceRetailUAH);
}

QString SaleInProgress::productName(const QString &code) const {
    const Product *product = m_catalogue.product(code);
    return product ? product->name : code;
}

AddedProduct SaleInProgress::addProduct(const Product &product) {
    if (m_refund)
        return addRefundUnit(product);
    const AddedProduct added{.needsWeight = product.is_weight == u"1",
                             .needsExciseLabel = m_catalogue.exciseRate(product) > 0,
                             .refusal = {}};
    // Adding a weighed product again also goes back to "0", so the new weight replaces the earlier
    // one instead of adding to it.
    if (added.needsWeight) {
        // The weight is asked for next; until it comes the line counts nothing.
        m_cart.insert(product.code, QStringLiteral("0"));
    } else {
        // A product new to the cart has no quantity to read, counts as 0 and becomes "1"; "2"
        // becomes "3".
        const double quantity = num::parse(m_cart.value(product.code)).value_or(0);
        m_cart.insert(product.code, num::fixed(quantity + 1, 0));
    }
    rebalanceDiscounts();
    emit changed();
    return added;
}

void SaleInProgress::putLine(const QString &code, const QString &quantity) {
    // With nullptr a quantity cut down by the refund limit is stored without a reason for the
    // caller.
    m_cart.insert(code, withinRefund(code, quantity, nullptr));
    rebalanceDiscounts();
    emit changed();
}

std::optional<QString> SaleInProgress::soldPrice(const QString &code) const {
    // Nothing here tells lineSum, unpricedLines and priceText to use the catalogue price instead.
    if (!m_refund || !m_refundable.contains(code))
        return std::nullopt;
    return m_refundable.price(code);
}

bool SaleInProgress::setQuantity(const QString &code, const QString &quantity, QString *capped) {
    if (!m_cart.contains(code))
        return false;
    m_cart.insert(code, withinRefund(code, quantity, capped));
    rebalanceDiscounts();
    emit changed();
    return true;
}

void SaleInProgress::removeLine(const QString &code) {
    if (!m_cart.contains(code))
        return;
    // This must run before forgetLine, which erases the share being subtracted. With 10.00 spread
    // as 6.00 and 4.00, removing the second line leaves 6.00 as both value and figure, so the next
    // rebalance spreads 6.00. A percent entry needs no change, since it is worked out again from
    // the new subtotal.
    if (m_standing && !m_standing->entry.percent) {
        // The rest of a money discount is what the other lines still hold.
        const double rest = num::centRound(discountTotal() - m_productDiscount.value(code, 0.0));
        m_standing->value = rest;
        m_standing->entry.figure = num::shortest(rest);
    }
    forgetLine(code);
    // Called for its side effect: discount() must stop counting the removed line.
    discountTotal();
    emit changed();
}

QString SaleInProgress::addExciseLabel(const QString &code, const QString &label) {
    if (m_refund && m_refundable.goesBackByLabel(code))
        return chooseReturnedLabel(code, label);
    m_exciseLabels[code].append(label);
    emit changed();
    return QString();
}

// Neither rebalances nor signals; the caller has to do that after its last removal.
void SaleInProgress::forgetLine(const QString &code) {
    m_cart.remove(code);
    m_productDiscount.remove(code);
    m_exciseLabels.remove(code);
}

DiscountOutcome SaleInProgress::setCheckDiscount(const DiscountEntry &entry) {
    if (discountsFixed())
        return DiscountOutcome::Fixed;
    // Checked before anything is stored, so a figure that is not a number leaves even the defaults.
    const std::optional<double> value = num::parse(entry.figure);
    if (!value)
        return DiscountOutcome::NotANumber;
    // Stored before spreading because a refusal runs dropDiscounts, which resets this entry; in
    // the other order the refused figure would remain as the default.
    m_lastEntry = entry;
    const DiscountOutcome outcome = spreadCheckDiscount({entry, *value});
    emit changed();
    return outcome;
}

DiscountOutcome SaleInProgress::setDiscount(bool percent, const QString &figure) {
    if (discountsFixed())
        return DiscountOutcome::Fixed;
    const std::optional<double> value = num::parse(figure);
    if (!value)
        return DiscountOutcome::NotANumber;
    const DiscountOutcome outcome = spreadCheckDiscount({{percent, figure}, *value});
    emit changed();
    return outcome;
}

// Taken by value: a refusal clears `m_standing`, which may be where `standing` came from.
DiscountOutcome SaleInProgress::spreadCheckDiscount(StandingDiscount standing) {
    const double total = subtotal();
    const double amount = discountAmount(standing.entry.percent, standing.value, total);
    DiscountOutcome outcome = DiscountOutcome::Refused;
    double spread = 0;
    // 100 percent of 50.00 is not below 50.00 and is refused. The same test runs on every
    // rebalance: a standing 20.00 is dropped once the cart falls to 15.00, and does not return
    // when the cart grows again.
    if (amount > 0 && amount < total) {
        spread = amount;
        m_standing = standing;
        outcome = DiscountOutcome::Applied;
    } else {
        dropDiscounts();
    }
    m_shownDiscount = spread;

    // Each share is taken of the rounded subtotal, so the shares may add up to a little less than the
    // amount. A share that is not below its line sum (a line worth 0, or a subtotal of 0 giving NaN)
    // is stored as 0: a present entry, so the line shows and sends a discount of 0.
    m_productDiscount.clear();
    for (const auto &[code, quantity] : m_cart) {
        const double sum = lineSum(code);
        // Spreading 10.00 over lines of 60.00 and 40.00 gives 60 * 10 / 100 = 6.00 and 4.00.
        const double share = sum * spread / total;
        m_productDiscount.insert(code, share < sum ? share : 0.0);
    }
    return outcome;
}

void SaleInProgress::rebalanceDiscounts() {
    // The refund case comes first, so a refunded line's discount is recomputed for its current
    // quantity from what the check sold, whatever else is set.
    if (m_refund) {
        for (const auto &[code, quantity] : m_cart)
            if (m_refundable.contains(code))
                m_productDiscount.insert(code, m_refundable.discountFor(code, quantity));
    } else if (m_standing) {
        spreadCheckDiscount(*m_standing);
    } else {
        // A discount of 5.00 on a line that drops from 8.00 to 4.00 becomes 0 and stays 0 if the
        // quantity goes back up, because the entered figure is not kept per line.
        for (auto &[code, discount] : m_productDiscount)
            if (discount != 0 && !discountFitsLine(discount, lineSum(code)))
                discount = 0;
    }
    // Replaces the spread amount as the shown discount with the sum of the stored shares.
    discountTotal();
}

DiscountOutcome SaleInProgress::setLineDiscount(const QString &code, const DiscountEntry &entry) {
    if (discountsFixed())
        return DiscountOutcome::Fixed;
    if (!m_cart.contains(code) || !m_catalogue.product(code))
        return DiscountOutcome::Ignored;
    const std::optional<double> value = num::parse(entry.figure);
    if (!value)
        return DiscountOutcome::NotANumber;
    m_lastEntry = entry;
    const double sum = lineSum(code);
    const double amount = discountAmount(entry.percent, *value, sum);
    qCDebug(lcSale).noquote() << "line discount" << code << num::shortest(amount);
    const bool fits = discountFitsLine(amount, sum);
    // A refused discount still overwrites the line's earlier one, with an entry of 0;
    // removeLineDiscount leaves no entry at all.
    m_productDiscount.insert(code, fits ? amount : 0.0);
    // The lines no longer hold one spread amount, so a later change must not spread it again over
    // this line's own discount.
    m_standing.reset();
    discountTotal();
    emit changed();
    return fits ? DiscountOutcome::Applied : DiscountOutcome::Refused;
}

DiscountOutcome SaleInProgress::removeLineDiscount(const QString &code) {
    if (discountsFixed())
        return DiscountOutcome::Fixed;
    if (!m_cart.contains(code) || !m_catalogue.product(code))
        return DiscountOutcome::Ignored;
    m_productDiscount.remove(code);
    // Otherwise the next change of quantity would spread the check discount again and give this
    // line a share back.
    m_standing.reset();
    discountTotal();
    emit changed();
    return DiscountOutcome::Removed;
}

// Sends no signal, since spreadCheckDiscount and clear() call it in the middle of their own
// changes and their callers or they themselves signal at the end.
void SaleInProgress::dropDiscounts() {
    m_lastEntry = DiscountEntry();
    m_shownDiscount = 0;
    m_productDiscount.clear();
    m_standing.reset();
}

DiscountOutcome SaleInProgress::clearDiscount() {
    if (discountsFixed())
        return DiscountOutcome::Fixed;
    dropDiscounts();
    emit changed();
    return DiscountOutcome::Removed;
}

DiscountOutcome SaleInProgress::applyCustomer(const Customer &customer) {
    m_customer = customer;
    const DiscountOutcome outcome = setDiscount(true, customer.discount);
    // The customer is attached whatever becomes of the discount. These two outcomes return from
    // setDiscount before it signals, so the signal is sent here; the others have already sent it.
    if (outcome == DiscountOutcome::NotANumber || outcome == DiscountOutcome::Fixed)
        emit changed();
    return outcome;
}

void SaleInProgress::clearCustomer() {
    m_customer.reset();
    emit changed();
}

QString SaleInProgress::ensureSaleId() {
    // Repeated calls return the same identity until clear() empties it.
    if (m_saleId.isEmpty())
        m_saleId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_saleId;
}

void SaleInProgress::clear() {
    m_saleId.clear();
    m_refund.reset();
    m_cart.clear();
    m_refundable = RefundableCheck();
    m_exciseLabels.clear();
    m_customer.reset();
    dropDiscounts();
    // Sent only after all fields are reset, so a listener never sees a half-cleared sale.
    emit changed();
}

void SaleInProgress::catalogueChanged() {
    QStringList gone;
    // Codes are collected first because forgetLine removes from m_cart, which must not change
    // while it is being iterated.
    for (const auto &[code, quantity] : m_cart)
        if (!m_catalogue.product(code))
            gone.append(code);
    for (const QString &code : gone)
        forgetLine(code);
    rebalanceDiscounts();
    // Prices may have moved too, so any sale in progress is drawn again.
    if (!m_cart.isEmpty() || !gone.isEmpty())
        emit changed();
}

} // namespace tovira
