#pragma once
#include <QString>

namespace tovira {

// Every screen the navigator can show. Each later screen adds its value here and a
// view plus a state factory in the screen registry.
enum class ScreenId {
    Start,
    Login,
    DashBoard,
    Keyboard,
    Cart,
    AddDiscount,
    AddProductDiscount,
    Payment,
    Customers,
    Complete,
    Shift,
    Sales,
    Sale,
    // The customers and the catalogue.
    Customer,
    CustomerDetails,
    Products,
    Product,
    ProductDetails,
    // What the shop still has to settle.
    OpenPayments,
    // The counter's devices.
    Devices,
    Count, // not a screen: the number of them
};

QString screenName(ScreenId id);

} // namespace tovira
