/*
 * Gives each screen id a fixed text name, and implements a navigator that shows nothing: a move is
 * only appended to `steps`, to be inspected afterwards. Just `push` yields a result, taken from
 * `answers`, so that list is filled before the navigating code runs. No stack is kept, so `pop`
 * and `replace` leave the earlier steps as they are.
 */
#include "platform/navigator.h"

namespace tovira {

// With no default label, a compiler that warns about unhandled enumerators can point at an id
// added without a name.
QString screenName(ScreenId id) {
    switch (id) {
    case ScreenId::Start:
        return QStringLiteral("MyHomePage");
    case ScreenId::Login:
        return QStringLiteral("Login");
    case ScreenId::DashBoard:
        return QStringLiteral("DashBoardActivity");
    case ScreenId::Keyboard:
        return QStringLiteral("KeyboardActivity");
    case ScreenId::Cart:
        return QStringLiteral("CartActivity");
    case ScreenId::AddDiscount:
        return QStringLiteral("AddDiscountActivity");
    case ScreenId::AddProductDiscount:
        return QStringLiteral("AddProductDiscountActivity");
    case ScreenId::Payment:
        return QStringLiteral("PaymentActivity");
    case ScreenId::Customers:
        return QStringLiteral("CustomersActivity");
    case ScreenId::Complete:
        return QStringLiteral("CompleteActivity");
    case ScreenId::Shift:
        return QStringLiteral("ShiftActivity");
    case ScreenId::Sales:
        return QStringLiteral("SalesActivity");
    case ScreenId::Sale:
        return QStringLiteral("SaleActivity");
    case ScreenId::Customer:
        return QStringLiteral("CustomerActivity");
    case ScreenId::CustomerDetails:
        return QStringLiteral("CustomerDetailsActivity");
    case ScreenId::Products:
        return QStringLiteral("ProductsActivity");
    case ScreenId::Product:
        return QStringLiteral("ProductActivity");
    case ScreenId::ProductDetails:
        return QStringLiteral("ProductDetailsActivity");
    case ScreenId::OpenPayments:
        return QStringLiteral("OpenPaymentsActivity");
    case ScreenId::Devices:
        return QStringLiteral("DevicesActivity");
    case ScreenId::Count:
        break;
    }
    return QStringLiteral("?");
}

QCoro::Task<ScreenResult> RecordingNavigator::push(ScreenId id, QVariant args) {
    // A QCoro task starts running when called, so the step is recorded even before the caller
    // awaits it.
    steps.append({Move::Push, id, args, std::nullopt});
    // With no answers left the push resumes with nullopt, as if the user went back.
    co_return answers.isEmpty() ? ScreenResult{} : answers.takeFirst();
}

void RecordingNavigator::replace(ScreenId id, QVariant args) {
    steps.append({Move::Replace, id, args, {}});
}

void RecordingNavigator::replaceAll(ScreenId id, QVariant args) {
    steps.append({Move::ReplaceAll, id, args, {}});
}

void RecordingNavigator::pop(ScreenResult value) {
    // `Start` only fills the field; it does not tell which screen closed.
    steps.append({Move::Pop, ScreenId::Start, {}, value});
}

} // namespace tovira
