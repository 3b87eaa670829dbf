#include "screens.h"

#include "addDiscountActivityState.h"
#include "addProductDiscountActivityState.h"
#include "cartActivityState.h"
#include "completeActivityState.h"
#include "dashBoardActivityState.h"
#include "keyboardActivityState.h"
#include "loginState.h"
#include "myHomePageState.h"
#include "paymentActivityState.h"
#include "saleActivityState.h"
#include "salesActivityState.h"
#include "shiftActivityState.h"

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
    screens.add<ScreenId::AddDiscount, AddDiscountActivityState>(
        QStringLiteral("addDiscount/AddDiscountActivity.qml"));
    screens.add<ScreenId::AddProductDiscount, AddProductDiscountActivityState>(
        QStringLiteral("addProductDiscount/AddProductDiscountActivity.qml"));
    screens.add<ScreenId::Payment, PaymentActivityState>(QStringLiteral("payment/PaymentActivity.qml"));
    screens.add<ScreenId::Complete, CompleteActivityState>(QStringLiteral("complete/CompleteActivity.qml"));
    screens.add<ScreenId::Shift, ShiftActivityState>(QStringLiteral("shift/ShiftActivity.qml"));
    screens.add<ScreenId::Sales, SalesActivityState>(QStringLiteral("sales/SalesActivity.qml"));
    screens.add<ScreenId::Sale, SaleActivityState>(QStringLiteral("saleView/SaleActivity.qml"));
    return screens;
}

} // namespace tovira
