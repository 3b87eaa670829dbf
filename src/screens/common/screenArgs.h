#pragma once
#include "config/saleInProgress.h"
#include "config/saleMap.h"
#include "models/catalogue.h"
#include "models/check.h"
#include "models/sale.h"
#include "platform/navigator.h"
#include "platform/screenId.h"

#include <QCoroTask>
#include <QDebug>
#include <QMetaType>
#include <QString>
#include <optional>
#include <utility>

namespace tovira {

// What each screen is opened with and what it answers, as typed values. A screen is opened with
// its own Args (a default one when none is given) and answers only its own Answer; anything else
// is a programming error, said on the console and read as no answer.

// Neither args nor an answer.
struct NoArgs {
    bool operator==(const NoArgs &) const = default;
};
struct NoAnswer {
    bool operator==(const NoAnswer &) const = default;
};

// The dashboard: with `reload`, it loads the user and the catalogue when it starts.
struct DashBoardArgs {
    bool reload = true;
    bool operator==(const DashBoardArgs &) const = default;
};

// The numeric keypad, e.g. for a weight:
//     KeyboardParams{.title = product.name, .hint = "Кількість, кг", .value = "0.000",
//                    .isDecimal = true, .fractionDigits = 3}
// It answers the confirmed text (e.g. "0.350" or "12").
struct KeyboardParams {
    QString title; // the product name, payment type's label
    QString hint; // grey line under the value ("Кількість, кг", "Кількість", "Сума оплати")
    QString value; // starting text, shown unchanged until the first key; any text
    // true: digits shift in from the right with fractionDigits decimals; false: a whole number.
    bool isDecimal = false;
    int fractionDigits = 0; // 3 for weight, 2 for money; kept within 0..15 by the keypad
    bool operator==(const KeyboardParams &) const = default;
};

// The discount entry screens: the kind and figure to start from and, for the line screen, the
// product code of its line.
struct DiscountArgs {
    DiscountEntry entry;
    QString code;
    bool operator==(const DiscountArgs &) const = default;
};

// What a discount entry screen answers: the kind and figure as typed ("Застосувати"; percent and
// "0" for an empty field), or `removed` from its delete icon.
struct DiscountAnswer {
    DiscountEntry entry;
    bool removed = false;
    bool operator==(const DiscountAnswer &) const = default;
};

// The customers list: with `choose`, a tap answers the customer.
struct CustomersArgs {
    bool choose = false;
    bool operator==(const CustomersArgs &) const = default;
};

// Payment: the sale map of the cart.
struct PaymentArgs {
    SaleMap sale;
    bool operator==(const PaymentArgs &) const = default;
};

// The completion screen: the sale map as sent and the check the back office issued for it.
struct CompleteArgs {
    SaleMap sale;
    Check check;
    bool operator==(const CompleteArgs &) const = default;
};

// The check view: the history list's record of the check.
struct SaleArgs {
    Sale sale;
    bool operator==(const SaleArgs &) const = default;
};

// The customer form: a customer to edit, or none for a new one. It answers "" after a save.
struct CustomerFormArgs {
    std::optional<Customer> customer;
    bool operator==(const CustomerFormArgs &) const = default;
};

// A customer's details. They answer "" once the customer was saved from them.
struct CustomerDetailsArgs {
    Customer customer;
    bool operator==(const CustomerDetailsArgs &) const = default;
};

// The product form: a product to edit, or none for a new one. It answers "" after a save or a delete.
struct ProductFormArgs {
    std::optional<Product> product;
    bool operator==(const ProductFormArgs &) const = default;
};

// A tracked product's stock movements. They answer "" once the product was saved or deleted from them.
struct ProductDetailsArgs {
    Product product;
    bool operator==(const ProductDetailsArgs &) const = default;
};

// The table itself: one specialisation a screen. A ScreenId without one cannot be opened.
template <ScreenId> struct ScreenTypes;
template <> struct ScreenTypes<ScreenId::Start> {
    using Args = NoArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Login> {
    using Args = NoArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::DashBoard> {
    using Args = DashBoardArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Keyboard> {
    using Args = KeyboardParams;
    using Answer = QString;
};
// The cart answers "" from its empty state's only button.
template <> struct ScreenTypes<ScreenId::Cart> {
    using Args = NoArgs;
    using Answer = QString;
};
template <> struct ScreenTypes<ScreenId::AddDiscount> {
    using Args = DiscountArgs;
    using Answer = DiscountAnswer;
};
template <> struct ScreenTypes<ScreenId::AddProductDiscount> {
    using Args = DiscountArgs;
    using Answer = DiscountAnswer;
};
template <> struct ScreenTypes<ScreenId::Payment> {
    using Args = PaymentArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Customers> {
    using Args = CustomersArgs;
    using Answer = Customer;
};

template <> struct ScreenTypes<ScreenId::Complete> {
    using Args = CompleteArgs;
    using Answer = NoAnswer;
};

template <> struct ScreenTypes<ScreenId::Shift> {
    using Args = NoArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::OpenPayments> {
    using Args = NoArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Devices> {
    using Args = NoArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Sales> {
    using Args = NoArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Sale> {
    using Args = SaleArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Customer> {
    using Args = CustomerFormArgs;
    using Answer = QString;
};
template <> struct ScreenTypes<ScreenId::CustomerDetails> {
    using Args = CustomerDetailsArgs;
    using Answer = QString;
};
template <> struct ScreenTypes<ScreenId::Products> {
    using Args = NoArgs;
    using Answer = NoAnswer;
};
template <> struct ScreenTypes<ScreenId::Product> {
    using Args = ProductFormArgs;
    using Answer = QString;
};
template <> struct ScreenTypes<ScreenId::ProductDetails> {
    using Args = ProductDetailsArgs;
    using Answer = QString;
};

template <ScreenId id> using ScreenArgsOf = typename ScreenTypes<id>::Args;
template <ScreenId id> using ScreenAnswerOf = typename ScreenTypes<id>::Answer;

// The value a screen was opened with as its Args: the default when none was given.
template <typename Args> Args screenArgsOf(ScreenId id, const QVariant &args) {
    if (args.metaType() == QMetaType::fromType<Args>())
        return args.value<Args>();
    if (args.isValid())
        qWarning().noquote() << screenName(id) << "was opened with args of another type:" << args.typeName();
    return Args();
}

// A screen's answer as its Answer; nothing after back or when it is of another type.
template <typename Answer> std::optional<Answer> screenAnswerOf(ScreenId id, const ScreenResult &answer) {
    if (!answer)
        return std::nullopt;
    if (answer->metaType() == QMetaType::fromType<Answer>())
        return answer->value<Answer>();
    qWarning().noquote() << screenName(id) << "answered a value of another type:" << answer->typeName();
    return std::nullopt;
}

// Opens the screen `id` with its args and resumes with its typed answer (nothing after back).
template <ScreenId id>
QCoro::Task<std::optional<ScreenAnswerOf<id>>> openScreen(Navigator &navigator, ScreenArgsOf<id> args = {}) {
    const ScreenResult answer = co_await navigator.push(id, QVariant::fromValue(std::move(args)));
    co_return screenAnswerOf<ScreenAnswerOf<id>>(id, answer);
}

template <ScreenId id> void replaceScreen(Navigator &navigator, ScreenArgsOf<id> args = {}) {
    navigator.replace(id, QVariant::fromValue(std::move(args)));
}

template <ScreenId id> void replaceAllScreens(Navigator &navigator, ScreenArgsOf<id> args = {}) {
    navigator.replaceAll(id, QVariant::fromValue(std::move(args)));
}

} // namespace tovira

Q_DECLARE_METATYPE(tovira::NoArgs)
Q_DECLARE_METATYPE(tovira::NoAnswer)
Q_DECLARE_METATYPE(tovira::DashBoardArgs)
Q_DECLARE_METATYPE(tovira::KeyboardParams)
Q_DECLARE_METATYPE(tovira::DiscountArgs)
Q_DECLARE_METATYPE(tovira::DiscountAnswer)
Q_DECLARE_METATYPE(tovira::CustomersArgs)
Q_DECLARE_METATYPE(tovira::PaymentArgs)
Q_DECLARE_METATYPE(tovira::CompleteArgs)
Q_DECLARE_METATYPE(tovira::SaleArgs)
Q_DECLARE_METATYPE(tovira::CustomerFormArgs)
Q_DECLARE_METATYPE(tovira::CustomerDetailsArgs)
Q_DECLARE_METATYPE(tovira::ProductFormArgs)
Q_DECLARE_METATYPE(tovira::ProductDetailsArgs)
