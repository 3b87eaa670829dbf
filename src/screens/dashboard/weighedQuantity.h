#pragma once
#include <QCoroTask>
#include <QString>

namespace tovira {

struct AppContext;

// Asks on the keypad for the weight of the weighed line `code` just put into the cart, in `decimals`
// places, and sets it. Left without a weight, the line goes with whatever discount and labels it
// carried; a refund that cannot take the weight says so and keeps what the check allows. The answer
// belongs to that line even should the screen that asked be gone by then.
QCoro::Task<> askWeighedQuantity(AppContext &app, QString code, int decimals);

} // namespace tovira
