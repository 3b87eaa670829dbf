/*
 * Turns one visit to the keypad into the quantity of a cart line. The keypad opens at zero in the
 * wanted number of places, and the coroutine is suspended until it closes. A typed text goes to
 * the sale as it stands, while a keypad left without one removes the line. What follows the wait
 * uses only the application's sale and the line's code, never the screen that asked.
 */
#include "dashboard/weighedQuantity.h"

#include "common/appContext.h"
#include "common/screenArgs.h"
#include "config/config.h"
#include "text/numberText.h"
#include "utils/standardDialogs.h"

#include <QLoggingCategory>
#include <QStringList>

namespace tovira {

// Under the dashboard's category: the dashboard is the screen that asks.
Q_LOGGING_CATEGORY(lcWeighing, "tovira.dashboard")

namespace {

QString cartForConsole(const SaleInProgress &sale) {
    QStringList lines;
    for (const auto &[code, quantity] : sale.cart())
        lines.append(code + u'=' + quantity);
    return lines.join(u", ");
}

// Out of the coroutine below: g++ 12 rejects QStringLiteral inside a coroutine body.
KeyboardParams weightKeypad(const Product *product, int decimals) {
    return {.title = product ? product->name : QString(),
            .hint = QStringLiteral("Кількість, ") + (product ? product->units_name : QString()),
            .value = num::fixed(0, decimals),
            .isDecimal = true,
            .fractionDigits = decimals};
}

QString refundTitle() {
    return QStringLiteral("Повернення");
}

} // namespace

// The code is taken by value, so the coroutine owns its copy while the keypad is open; app is only
// a reference and has to outlive that wait.
QCoro::Task<> askWeighedQuantity(AppContext &app, QString code, int decimals) {
    const KeyboardParams params = weightKeypad(app.config.catalogue.product(code), decimals);
    const std::optional<QString> typed = co_await openScreen<ScreenId::Keyboard>(app.navigator, params);
    SaleInProgress &sale = app.config.sale;
    if (!typed) {
        sale.removeLine(code);
        qCInfo(lcWeighing).noquote() << "cart:" << cartForConsole(sale);
        co_return;
    }
    QString capped;
    sale.setQuantity(code, *typed, &capped);
    if (!capped.isEmpty())
        oneButtonDialog(app.dialogs, nullptr, refundTitle(), capped);
}

} // namespace tovira
