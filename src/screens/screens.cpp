#include "screens.h"

#include "addDiscountActivityState.h"
#include "addProductDiscountActivityState.h"
#include "cartActivityState.h"
#include "dashBoardActivityState.h"
#include "keyboardActivityState.h"
#include "loginState.h"
#include "myHomePageState.h"

namespace tovira {

// One line a screen. A ScreenId without a line here cannot be opened: the navigator says so on
// the console and stays where it is.
ScreenRegistry productionScreens() {
    ScreenRegistry screens;
    screens.add(ScreenId::Start, QStringLiteral("start/MyHomePage.qml"), stateFactory<MyHomePageState>());
    screens.add(ScreenId::Login, QStringLiteral("login/Login.qml"), stateFactory<LoginState>());
    screens.add(ScreenId::DashBoard, QStringLiteral("dashboard/DashBoardActivity.qml"),
                stateFactory<DashBoardActivityState>());
    screens.add(ScreenId::Keyboard, QStringLiteral("keyboard/KeyboardActivity.qml"),
                stateFactory<KeyboardActivityState>());
    screens.add(ScreenId::Cart, QStringLiteral("cart/CartActivity.qml"), stateFactory<CartActivityState>());
    screens.add(ScreenId::AddDiscount, QStringLiteral("addDiscount/AddDiscountActivity.qml"),
                stateFactory<AddDiscountActivityState>());
    screens.add(ScreenId::AddProductDiscount,
                QStringLiteral("addProductDiscount/AddProductDiscountActivity.qml"),
                stateFactory<AddProductDiscountActivityState>());
    return screens;
}

} // namespace tovira
