/*
 * Builds the table that ties a ScreenId to the state class behind the screen and to the path of
 * its QML view. The id and the class are template arguments, so a misspelt one does not compile,
 * while the path is plain text that the compiler cannot check. The folder in a path is the same as
 * the folder of that state's header in the includes above, so a moved screen needs both changed.
 */
#include "screens.h"

#include "addDiscount/addDiscountActivityState.h"
#include "addProductDiscount/addProductDiscountActivityState.h"
#include "cart/cartActivityState.h"
#include "complete/completeActivityState.h"
#include "customer/customerActivityState.h"
#include "customerDetails/customerDetailsActivityState.h"
#include "customers/customersActivityState.h"
#include "dashboard/dashBoardActivityState.h"
#include "devices/devicesActivityState.h"
#include "keyboard/keyboardActivityState.h"
#include "login/loginState.h"
#include "openPayments/openPaymentsActivityState.h"
#include "payment/paymentActivityState.h"
#include "product/productActivityState.h"
#include "productDetails/productDetailsActivityState.h"
#include "products/productsActivityState.h"
#include "saleView/saleActivityState.h"
#include "sales/salesActivityState.h"
#include "shift/shiftActivityState.h"
#include "start/myHomePageState.h"

namespace tovira {

// One line a screen. A ScreenId without a line here cannot be opened: the navigator says so on
// the console and stays where it is.
ScreenRegistry productionScreens() {
    ScreenRegistry screens;
    screens.add<ScreenId::Start, MyHomePageState>(QStringLiteral("start/MyHomePage.qml"));
    screens.add<ScreenId::Login, LoginState>(QStringLiteral("login/Login.qml"));
    screens.add<ScreenId::DashBoard, DashBoardActivityState>(
        QStringLiteral("dashboard/DashBoardActivity.qml"));
    screens.add<ScreenId::Keyboard, KeyboardActivityState>(QStringLiteral("keyboard/KeyboardActivity.qml"));
    screens.add<ScreenId::Cart, CartActivityState>(QStringLiteral("cart/CartActivity.qml"));
    // The two discount screens have separate ids, state classes and folders; a change to one
    // registration does not carry over to the other.
    screens.add<ScreenId::AddDiscount, AddDiscountActivityState>(
        QStringLiteral("addDiscount/AddDiscountActivity.qml"));
    screens.add<ScreenId::AddProductDiscount, AddProductDiscountActivityState>(
        QStringLiteral("addProductDiscount/AddProductDiscountActivity.qml"));
    screens.add<ScreenId::Payment, PaymentActivityState>(QStringLiteral("payment/PaymentActivity.qml"));
    screens.add<ScreenId::Complete, CompleteActivityState>(QStringLiteral("complete/CompleteActivity.qml"));
    screens.add<ScreenId::Shift, ShiftActivityState>(QStringLiteral("shift/ShiftActivity.qml"));
    screens.add<ScreenId::OpenPayments, OpenPaymentsActivityState>(
        QStringLiteral("openPayments/OpenPaymentsActivity.qml"));
    screens.add<ScreenId::Devices, DevicesActivityState>(QStringLiteral("devices/DevicesActivity.qml"));
    // Sales is the history list and Sale the view of a single check. The names differ by one
    // letter, but their views lie in different folders, sales and saleView.
    screens.add<ScreenId::Sales, SalesActivityState>(QStringLiteral("sales/SalesActivity.qml"));
    // SalesActivityState opens this screen by its id and passes the tapped sale in SaleArgs.
    screens.add<ScreenId::Sale, SaleActivityState>(QStringLiteral("saleView/SaleActivity.qml"));
    // The customers and the catalogue.
    screens.add<ScreenId::Customers, CustomersActivityState>(
        QStringLiteral("customers/CustomersActivity.qml"));
    screens.add<ScreenId::Customer, CustomerActivityState>(QStringLiteral("customer/CustomerActivity.qml"));
    screens.add<ScreenId::CustomerDetails, CustomerDetailsActivityState>(
        QStringLiteral("customerDetails/CustomerDetailsActivity.qml"));
    screens.add<ScreenId::Products, ProductsActivityState>(QStringLiteral("products/ProductsActivity.qml"));
    screens.add<ScreenId::Product, ProductActivityState>(QStringLiteral("product/ProductActivity.qml"));
    screens.add<ScreenId::ProductDetails, ProductDetailsActivityState>(
        QStringLiteral("productDetails/ProductDetailsActivity.qml"));
    // The table is returned by value, so the caller owns it and this function keeps nothing.
    return screens;
}

} // namespace tovira
