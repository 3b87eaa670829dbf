#pragma once
#include "config.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace tovira {

// What became of a discount the cashier entered or a customer brought.
enum class DiscountOutcome {
    Applied,    // the discount is spread over the lines or set on its line
    Refused,    // the figure came to nothing or to the whole sum: no discount (entries of 0)
    Removed,    // the entry screen's delete icon: the discount is gone
    NotANumber, // the figure is not a number: nothing changed
    Ignored,    // an answer of the wrong shape, or for a line no longer in the cart: nothing changed
};

// The money figures of a check on its way to payment.
struct CheckoutFigures {
    double subtotal = 0; // cent-rounded sum of the lines
    double discount = 0; // sum of the line discounts, unrounded
    double total = 0;    // subtotal - discount, or 0 when that is not above 0
};

// The discounts of the sale in progress, as the cart screen works them. A discount always ends up as
// money on each cart line (`productDiscount`); a check discount spreads one amount over the lines
// present at that moment. The fields live as long as one cart screen; the line discounts live in
// `config` and outlive it. Nothing is cached: every figure is taken again from the shared maps.
class CartDiscounts {
public:
    explicit CartDiscounts(Config &config);

    // The check's discount: the sum of the line discounts, except right after a check discount (set,
    // answered or brought by a customer), which leaves the amount it spread until `discountTotal` runs.
    double discount() const { return discount_; }
    // Kind and figure of the last check or line discount entered: the defaults of the entry screens.
    bool discountIsPercent() const { return discountIsPercent_; }
    QString discountText() const { return discountText_; }

    // Line sum of `code` before and after its discount; unrounded, 0 for an unpriced line.
    double productSumBeforeDiscount(const QString &code) const;
    double productSum(const QString &code) const;
    // Amount to pay: the cent-rounded sum of the lines after their discounts.
    double cartSumWithDiscount();
    // Sum of all line discounts, unrounded; also stored as `discount`.
    double discountTotal();

    // Check discount: `figure` percent of the subtotal, or `figure` hryvnias, cent-rounded, spread over
    // the lines in proportion to their sums; earlier line discounts are replaced. An amount of 0 or
    // less, or not below the subtotal, clears every discount and leaves each line an entry of 0.
    // A figure that is not a number changes nothing. Does not store its arguments as the defaults.
    DiscountOutcome setDiscount(bool percent, const QString &figure);
    // No discount at all; the defaults go back to percent and an empty figure.
    void clearDiscount();

    // The entry screens answer lists of bool and QString items; any other shape is Ignored.
    // Answer of the check discount screen: [percent flag, figure] or empty (its delete icon).
    DiscountOutcome applyCheckDiscountAnswer(const QVariantList &answer);
    // Answer of the line discount screen opened for `code`: [code, percent flag, figure] or empty
    // (its delete icon, which removes that line's discount). Only that line changes.
    DiscountOutcome applyLineDiscountAnswer(const QString &code, const QVariantList &answer);
    // The customer chosen for the sale: attached, and their discount, a percentage of the subtotal,
    // replaces every discount ("0" removes them all). A discount that is not a number changes none.
    DiscountOutcome applyCustomer(const Customer &customer);

    // Removes a line with its discount and labels; the other lines keep theirs, so a check discount
    // shrinks by the removed line's share.
    void removeLine(const QString &code);
    // Sets the quantity of a line still in the cart (false when it is gone) and runs `quantityChanged`.
    bool setQuantity(const QString &code, const QString &quantity);
    // After a quantity changed: a check discount entered on this screen is spread again, same kind
    // and figure (the figure as entered, also after a line was removed), over the new subtotal, so no
    // line keeps a share cut for another quantity. Without one, line discounts that no longer fit
    // below their line sum become 0.
    void quantityChanged();

    // The figures handed to payment, taken afresh.
    CheckoutFigures checkoutFigures();

private:
    struct EnteredDiscount {
        bool percent = true;
        QString figure;
        double value = 0; // the figure read as a number
    };

    DiscountOutcome spreadCheckDiscount(EnteredDiscount entered);
    void rememberDefaults(bool percent, const QString &figure);

    Config &config_;
    double discount_ = 0;
    bool discountIsPercent_ = true;
    QString discountText_;
    // The check discount the lines hold, while they hold nothing else; a line discount, the delete
    // icon or a refusal ends it.
    std::optional<EnteredDiscount> checkDiscount_;
};

} // namespace tovira
