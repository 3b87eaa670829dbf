#pragma once
#include "config/orderedMap.h"
#include "config/refundableCheck.h"
#include "models/catalogue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovira {

class CatalogueCache;

// What became of a discount the cashier entered or a customer brought.
enum class DiscountOutcome {
    Applied,    // the discount is spread over the lines or set on its line
    Refused,    // the figure came to nothing or to the whole sum: no discount (entries of 0)
    Removed,    // the entry screen's delete icon: the discount is gone
    NotANumber, // the figure is not a number: nothing changed
    Ignored,    // for a line no longer in the cart: nothing changed
    Fixed,      // a refund: its discounts are the refunded check's and stay as they are
};

// The money figures of a check on its way to payment.
struct CheckoutFigures {
    double subtotal = 0; // cent-rounded sum of the lines
    double discount = 0; // sum of the line discounts, unrounded
    double total = 0;    // subtotal - discount, or 0 when that is not above 0
};

// A discount as the cashier typed it: percent or hryvnias, and the figure.
struct DiscountEntry {
    bool percent = true;
    QString figure;
    bool operator==(const DiscountEntry &) const = default;
};

// What the till must still ask for a product just put into the cart.
struct AddedProduct {
    bool needsWeight = false;      // a weighed product: its line counts 0 until the weight is typed
    bool needsExciseLabel = false; // an excise product: the unit's label is scanned next
    QString refusal;               // a refund that cannot take it: nothing was added, and why
};

// The check being refunded: its guid, fiscal number and the acquirer id of its card payment.
struct RefundOf {
    QString guid;
    QString fiscal;
    QString rrn;
};

// The sale in progress: the cart's lines with their quantities, line discounts and excise labels,
// the check discount the cashier entered, the customer and what is being refunded. It outlives the
// screens that show it; every change goes through its methods and ends in `changed`. The line sums
// take prices from the catalogue cache it is given. A discount always ends up as money on each line
// (`productDiscount`); a check discount spreads one amount over the lines present and is kept as
// entered, so every later change of the cart spreads it again.
// A refund holds only goods of the refunded check, at their sold prices and discounts: the cashier may
// lower quantities and take lines out, never add past what the check still allows nor touch a discount.
class SaleInProgress : public QObject {
    Q_OBJECT
public:
    static inline const QString currencyLabel = QStringLiteral("грн");

    explicit SaleInProgress(const CatalogueCache &catalogue, QObject *parent = nullptr);

    // product code -> quantity as decimal text, in the order the goods were added.
    const OrderedMap<QString, QString> &cart() const { return m_cart; }
    // product code -> line discount, money.
    const OrderedMap<QString, double> &productDiscount() const { return m_productDiscount; }
    // product code -> labels in scanning order.
    const OrderedMap<QString, QStringList> &exciseLabels() const { return m_exciseLabels; }
    const std::optional<Customer> &selectedCustomer() const { return m_customer; }
    bool isRefund() const { return m_refund.has_value(); }
    QString refundFrom() const { return m_refund ? m_refund->guid : QString(); }
    QString refundFromFiscal() const { return m_refund ? m_refund->fiscal : QString(); }
    QString refundFromRnn() const { return m_refund ? m_refund->rrn : QString(); }
    // What of the refunded check can still go back; empty outside a refund.
    const RefundableCheck &refundable() const { return m_refundable; }
    // The dashboard's notice while a refund is in the cart; "" otherwise.
    QString refundBanner() const;
    bool isEmpty() const { return m_cart.isEmpty(); }

    // The check discount standing over the lines, as entered; none after a line discount, the
    // delete icon, a refusal or clearing.
    std::optional<DiscountEntry> checkDiscount() const;
    // Kind and figure of the last check or line discount entered: the defaults of the entry screens.
    const DiscountEntry &lastDiscountEntry() const { return m_lastEntry; }
    bool discountIsPercent() const { return m_lastEntry.percent; }
    QString discountText() const { return m_lastEntry.figure; }

    // Figures, unrounded unless said; an unpriced line, a code missing from the cart and a product
    // missing from the catalogue are worth 0.
    double lineSum(const QString &code) const;
    double productSumBeforeDiscount(const QString &code) const { return lineSum(code); }
    double productSum(const QString &code) const;
    // The cent-rounded sum of the lines.
    double subtotal() const;
    // Sum of all line discounts; also what `discount` shows from now on.
    double discountTotal() const;
    // The check's discount as last shown: right after a check discount was spread, the amount spread
    // (cent-rounded); after `discountTotal`, the sum of the line discounts.
    double discount() const { return m_shownDiscount; }
    // Amount to pay: the cent-rounded sum of the lines after their discounts.
    double cartSumWithDiscount() const;
    CheckoutFigures checkoutFigures() const;
    // Codes of the lines whose product has no usable price, in cart order; a refunded line has its
    // sold price.
    QStringList unpricedLines() const;
    // The unit price a line is sold or refunded at, as text: the sold price of a refunded line,
    // otherwise the catalogue's.
    QString priceText(const QString &code) const;

    // One more unit of `product`: a piece counts up; a weighed product's line is set to "0" until its
    // weight is typed. A check discount standing is spread again. In a refund only goods of the check
    // that can still go back are taken (the refusal says why not); an excise unit that goes back by
    // its label waits for the label (needsExciseLabel) before it counts.
    AddedProduct addProduct(const Product &product);
    // Sets the quantity of `code`, adding the line at the end when it is new, as a scanner or a
    // restored sale does; discounts as for setQuantity.
    void putLine(const QString &code, const QString &quantity);
    // Sets the quantity of a line still in the cart (false when it is gone). A check discount
    // standing is spread again over the new subtotal; otherwise line discounts that no longer fit
    // below their line sum become 0. A refunded line goes back at most as much as is left of it
    // (with the reason in *capped when it was asked for more), and no more units than labels chosen
    // when it goes back by label; its discount is its share of the sold one.
    bool setQuantity(const QString &code, const QString &quantity, QString *capped = nullptr);
    // The sold unit price of a refunded line; nothing for a line priced from the catalogue.
    std::optional<QString> soldPrice(const QString &code) const;
    // Takes a line out with its discount and labels; the other lines keep theirs, so a check discount
    // shrinks by the removed line's share (a money discount keeps the rest as its new figure). A
    // refunded line can come back from the dashboard at its sold price.
    void removeLine(const QString &code);
    // A scanned label of a unit of `code`; "" when taken. In a refund a label is one of the check's
    // labels still left for that product, and choosing it puts its unit into the refund; any other
    // label is refused, with the reason.
    QString addExciseLabel(const QString &code, const QString &label);
    // A refund: the unit of that label stays with the customer (its line goes with its last label).
    void removeExciseLabel(const QString &code, const QString &label);

    // Check discount: `figure` percent of the subtotal, or `figure` hryvnias, cent-rounded, spread over
    // the lines in proportion to their sums; earlier line discounts are replaced. An amount of 0 or
    // less, or not below the subtotal, clears every discount and leaves each line an entry of 0.
    // A figure that is not a number changes nothing. Remembered as the entry screens' default.
    DiscountOutcome setCheckDiscount(const DiscountEntry &entry);
    // The same, as a customer's discount brings it: the entry screens' defaults stay.
    DiscountOutcome setDiscount(bool percent, const QString &figure);
    // The line's own discount; any standing check discount ends. Refused (stored 0) when it does not
    // fit strictly between 0 and the line sum.
    DiscountOutcome setLineDiscount(const QString &code, const DiscountEntry &entry);
    // The line discount screen's delete icon: that line's discount entry goes.
    DiscountOutcome removeLineDiscount(const QString &code);
    // No discount at all; the defaults go back to percent and an empty figure. Always Removed.
    DiscountOutcome clearDiscount();
    // The customer chosen for the sale: attached, and their discount, a percentage of the subtotal,
    // replaces every discount ("0" removes them all). A discount that is not a number changes none.
    DiscountOutcome applyCustomer(const Customer &customer);
    // Detaches the customer; the discount they brought stays.
    void clearCustomer();

    // The sale's identity, from its first "Сплатити" until the sale state is cleared; "" before.
    const QString &saleId() const { return m_saleId; }
    // The identity, given now when the sale has none yet.
    QString ensureSaleId();

    // The sale becomes a refund of `check`: the cart holds, at their sold prices and discounts, all
    // that can still go back of `goods`, with the labels left; nothing else.
    void startRefund(const RefundOf &check, RefundableCheck goods);
    // The sale becomes a refund of `check` whose goods are the cart as it stands, as priced now.
    void startRefund(const RefundOf &check);
    // Empties the sale: lines, discounts, labels, customer, refund and the entered discount.
    void clear();
    // The catalogue changed: lines whose product left it go, with their discounts and labels, and
    // the discounts are brought in line with the new prices.
    void catalogueChanged();

signals:
    // The content of the cart changed.
    void changed();

private:
    struct StandingDiscount {
        DiscountEntry entry;
        double value = 0; // the figure read as a number
    };

    DiscountOutcome spreadCheckDiscount(StandingDiscount standing);
    // After any change of quantities or prices: the standing check discount spread again, or the
    // line discounts that no longer fit set to 0.
    void rebalanceDiscounts();
    void forgetLine(const QString &code);
    // Whether a change of the discounts is refused: a refund's discounts are the check's.
    bool discountsFixed() const { return m_refund.has_value(); }
    // The quantity a refunded line may take of what `quantity` asks; the reason when less.
    QString withinRefund(const QString &code, const QString &quantity, QString *capped);
    AddedProduct addRefundUnit(const Product &product);
    QString chooseReturnedLabel(const QString &code, const QString &label);
    QString productName(const QString &code) const;
    void dropDiscounts();

    const CatalogueCache &m_catalogue;
    OrderedMap<QString, QString> m_cart;
    OrderedMap<QString, double> m_productDiscount;
    OrderedMap<QString, QStringList> m_exciseLabels;
    std::optional<Customer> m_customer;
    std::optional<RefundOf> m_refund;
    QString m_saleId;
    RefundableCheck m_refundable;
    std::optional<StandingDiscount> m_standing;
    DiscountEntry m_lastEntry;
    mutable double m_shownDiscount = 0;
};

// The price of a product, when it has one: a number of 0 or more. The back office marks "no price"
// with "" or "-1"; such a product, like one whose price is not a number or is negative, is unpriced.
std::optional<double> productPrice(const Product &product);

// A cart quantity; text that is not a number, or is below 0, counts 0.
double cartQuantity(const QString &text);

// A line discount counts only strictly between 0 and its line sum.
bool discountFitsLine(double discount, double lineSum);

} // namespace tovira
