/*
 * Stages the cart in several states and the discount screens for a check and for a line. The cart
 * entries with goods fill the shared catalogue and sale first and open the screen afterwards.
 * Where the cart would ask another screen for a discount or a customer, the answer is queued in
 * the navigator before the cart's method is called. The line actions are uncovered with real mouse
 * events on the window, and the helpers wait for an item to show before they touch it.
 */
#include "addDiscount/addDiscountActivityState.h"
#include "addProductDiscount/addProductDiscountActivityState.h"
#include "cart/cartActivityState.h"
#include "config/config.h"
#include "fixtures/products.h"
#include "support/quickItems.h"
#include "tour/tourEntry.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tovira {

namespace {

// Plain literals in UTF-8, with price and quantity as text: "0.350" reaches the sale exactly as
// written.
struct Good {
    const char *code;
    const char *name;
    const char *price;
    const char *quantity;
    const char *unit;
};

// Puts the goods in the catalogue and in the sale, in the order given. It does not clear what is
// already there.
void fillCart(Config &config, std::initializer_list<Good> goods) {
    for (const Good &good : goods) {
        const QString unit = QString::fromUtf8(good.unit);
        // Weighed goods are told by their unit alone: "кг" gives is_weight "1", while "шт" gives
        // "0".
        const Product product{.code = QString::fromUtf8(good.code),
                              .name = QString::fromUtf8(good.name),
                              .units_name = unit,
                              .is_weight =
                                  unit == QStringLiteral("кг") ? QStringLiteral("1") : QStringLiteral("0"),
                              .priceRetailUAH = QString::fromUtf8(good.price)};
        config.catalogue.putProduct(product);
        // The sale line carries just the code and the quantity, so name, unit and price have to
        // come from the product put in the catalogue before it.
        config.sale.putLine(product.code, QString::fromUtf8(good.quantity));
    }
}

// Nullptr when the screen shown is not the cart, so entries that go on to call the cart check the
// result first.
CartActivityState *showCart(TourStage &stage) {
    return qobject_cast<CartActivityState *>(stage.show(ScreenId::Cart));
}

// The item called objectName once it shows: the cart makes its rows a few at a time, and a swipe
// uncovers an action as it slides.
QQuickItem *shownItem(TourStage &stage, const QString &objectName) {
    QQuickItem *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        // Searched afresh on every poll, because the item may not exist yet when the wait begins.
        found = test::findItem(stage.window()->contentItem(), objectName);
        return found && found->isVisible() && found->opacity() > 0;
    });
    // After a timeout, found may still point at an item that exists but is hidden, so the result
    // of the wait decides.
    return shown ? found : nullptr;
}

// A mouse drag across a cart line as a cashier's swipe, from and to as fractions of its width.
QQuickItem *swipeLine(TourStage &stage, const QString &code, qreal from, qreal to) {
    QQuickItem *line = shownItem(stage, QStringLiteral("cartLine-") + code);
    if (!line)
        return nullptr;
    const auto at = [line](qreal x) {
        return line->mapToScene(QPointF(line->width() * x, line->height() / 2)).toPoint();
    };
    QTest::mousePress(stage.window(), Qt::LeftButton, {}, at(from));
    // Small moves make it a drag and not a jump. From 0.8 to 0.2 a step is 0.06 of the width:
    // 0.74, 0.68 and so on down to 0.2, with 10 ms before each move.
    const int steps = 10;
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(stage.window(), at(from + (to - from) * step / steps), 10);
    QTest::mouseRelease(stage.window(), Qt::LeftButton, {}, at(to), 10);
    return line;
}

} // namespace

static const TourEntries entries{
    // 10.00 x 3, 25.50 x 1 and 89.90 x 0.350 kg after 10 % off the check: 86.97, 8.70, 78.27.
    {"cart-worked-example",
     [](TourStage &stage) {
         // The goods come to 30.00 + 25.50 + 31.465 = 86.965, shown as 86.97. Ten percent of that
         // is 8.70, which leaves 78.27.
         fillCart(stage.app.config, {{"1025", "Хліб «Український» 750 г", "10.00", "3", "шт"},
                                     {"1014", "Молоко «Галичина» 2,5% 900 мл", "25.50", "1", "шт"},
                                     {"1071", "Сир «Гауда» ваговий", "89.90", "0.350", "кг"}});
         CartActivityState *cart = showCart(stage);
         if (!cart)
             return;
         // Queued before addDiscount() runs, as that call takes the answer from here instead of a
         // cashier. True marks the 10 as a percentage.
         stage.app.navigator.answers.append(ScreenResult(
             QVariant::fromValue(DiscountAnswer{.entry = {true, QStringLiteral("10")}, .removed = false})));
         cart->addDiscount();
     },
     {.shows = {"Хліб «Український» 750 г", "Сир «Гауда» ваговий", "86.97", "8.70", "78.27"}}},
    {"cart-empty", [](TourStage &stage) { showCart(stage); }, {.shows = {"Додайте товари в чек"}}},
    // A line swiped away and removed with its action, then the two actions uncovered on the others.
    {"cart-line-actions",
     [](TourStage &stage) {
         fillCart(stage.app.config, {{"1025", "Хліб «Український» 750 г", "10.00", "3", "шт"},
                                     {"1014", "Молоко «Галичина» 2,5% 900 мл", "25.50", "1", "шт"},
                                     {"1049", "Кока-Кола 1 л", "37.90", "1", "шт"}});
         showCart(stage);
         // A swipe to the left uncovers the removal. Its button is looked up after the swipe,
         // because shownItem() accepts it only once it is visible.
         QVERIFY2(swipeLine(stage, "1014", 0.8, 0.2), "no line 1014");
         QQuickItem *remove = shownItem(stage, "removeLineAction");
         QVERIFY2(remove, "the removal is not uncovered");
         test::clickCentre(stage.window(), *remove);
         // The click may take effect later, so the sale is polled until the line is gone. The next
         // swipes then start on a cart without it.
         QTRY_VERIFY(!stage.app.config.sale.cart().contains("1014"));
         // Opposite directions on the two lines left, so that the picture holds both actions at
         // once.
         QVERIFY(swipeLine(stage, "1025", 0.2, 0.8));
         QVERIFY(swipeLine(stage, "1049", 0.8, 0.2));
     },
     {.shows = {"Хліб «Український» 750 г", "Кока-Кола 1 л"}, .hides = {"Молоко «Галичина» 2,5% 900 мл"}}},
    // A refund of a fiscal check, with excise labels on a line and the customer attached.
    {"cart-refund",
     [](TourStage &stage) {
         Config &config = stage.app.config;
         fillCart(config, {{"1056", "Горілка «Хортиця» Класична 0,5 л", "189.00", "2", "шт"},
                           {"1049", "Кока-Кола 1 л", "37.90", "1", "шт"}});
         // Two bottles on the line, hence two different labels under the same product code.
         config.sale.addExciseLabel("1056", "AAAB0012345");
         config.sale.addExciseLabel("1056", "AAAB0012346");
         // The second of the three values is the one expected on the screen, 3000123456.
         config.sale.startRefund({"7f3c2a10-5b8e-4d21-9c47-2e0a6b1d9f83", "3000123456", "412345678901"});
         CartActivityState *cart = showCart(stage);
         if (!cart)
             return;
         const Customer customer{"c-9", "Іван Петренко", "0671234567", "ivan@shop.ua", "0", "5", ""};
         // As with the discount above, the chosen customer has to be queued before addCustomer()
         // asks for one.
         stage.app.navigator.answers.append(ScreenResult(QVariant::fromValue(customer)));
         cart->addCustomer();
     },
     {.shows = {"Горілка «Хортиця» Класична 0,5 л", "Кока-Кола 1 л", "Іван Петренко", "3000123456"}}},
    {"discount-check-percent",
     [](TourStage &stage) {
         // The empty second argument means the discount is for the whole check; the discount on a
         // line passes a product code there.
         stage.show(ScreenId::AddDiscount, QVariant::fromValue(DiscountArgs{{true, ""}, QString()}));
     },
     {.shows = {"Знижка на чек", "%", "Застосувати"}}},
    // Opened on percent, 50 typed, then toggled to an amount.
    {"discount-check-amount",
     [](TourStage &stage) {
         auto *screen = qobject_cast<AddDiscountActivityState *>(
             stage.show(ScreenId::AddDiscount, QVariant::fromValue(DiscountArgs{{true, "50"}, QString()})));
         if (screen)
             screen->togglePercent();
     },
     {.shows = {"Знижка на чек", "грн", "50"}}},
    {"discount-line",
     [](TourStage &stage) {
         // Here the second argument names the line's product, 1025, and the 15 is a percentage
         // because the flag is true.
         stage.show(ScreenId::AddProductDiscount, QVariant::fromValue(DiscountArgs{{true, "15"}, "1025"}));
     },
     {.shows = {"Знижка на позицію", "15"}}},
};

} // namespace tovira
