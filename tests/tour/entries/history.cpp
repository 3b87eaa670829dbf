#include "historyDesk.h"
#include "saleActivityState.h"
#include "salesActivityState.h"
#include "shiftActivityState.h"
#include "tourEntry.h"

#include <QTest>
#include <memory>
#include <vector>

namespace tovira {

namespace {

const QString rice = QStringLiteral("Рис довгозерновий 1 кг");
const QString coffee = QStringLiteral("Кава мелена «Ambassador» 225 г");

// A local back office of its own for each picture, kept for the whole tour.
HistoryDesk &freshShop() {
    static std::vector<std::unique_ptr<HistoryDesk>> shops;
    shops.push_back(std::make_unique<HistoryDesk>());
    if (!shops.back()->ready())
        qWarning("the demo shop did not load");
    return *shops.back();
}

// The tour's till signed in at that back office with its user and goods loaded.
void joinShop(TourStage &stage, HistoryDesk &desk) {
    AppFixture &app = stage.app;
    app.settings.apiBase = app.settings.imageHost = desk.server.baseUrl();
    app.config.setPrefs(&app.preferences);
    if (QCoro::waitFor(app.api.login(app.preferences, desk.till.settings.demoEmail,
                                     desk.till.settings.demoPassword)) != u"1" ||
        !QCoro::waitFor(loadUser(app.api, app.config)) ||
        !QCoro::waitFor(loadProducts(app.api, app.settings, app.config)))
        qWarning("the tour's till did not sign in");
}

// A morning's trade: a sale in cash, a discounted one paid in part by card, a deposit.
Check trade(HistoryDesk &desk) {
    Config &config = desk.till.config;
    config.sale.putLine(desk.code(rice), "2");
    desk.sellCart({cash("135.00")});
    config.clearCart();
    QCoro::waitFor(depositing(desk.till.api, QStringLiteral("200")));
    config.sale.putLine(desk.code(rice), "1");
    config.sale.putLine(desk.code(coffee), "1");
    config.sale.setCheckDiscount({true, "10"});
    const std::optional<Check> sold =
        desk.sellCart({cash("50.00"), card(num::fixed(*num::parse(desk.cartTotal()) - 50, 2), "RRN-4417")},
                      QStringLiteral("Покупець попросив пакет"));
    config.clearCart();
    return sold.value_or(Check());
}

template <typename State> State *waitLoaded(QObject *shown) {
    auto *state = qobject_cast<State *>(shown);
    if (state && !QTest::qWaitFor([state] { return !state->loading(); }))
        qWarning("the screen did not load");
    return state;
}

Sale recordOf(TourStage &stage, const QString &guid) {
    SalesActivityState list(stage.app.context);
    QCoro::waitFor(list.getsalesapi());
    for (const ListItem &item : list.items())
        if (const auto *sale = std::get_if<Sale>(&item); sale && sale->guid == guid)
            return *sale;
    return Sale();
}

// The check view of the morning's discounted sale.
Sale tradedSale(TourStage &stage) {
    HistoryDesk &desk = freshShop();
    const Check sold = trade(desk);
    joinShop(stage, desk);
    return recordOf(stage, sold.guid);
}

} // namespace

static const TourEntries entries{
    {"shift-closed",
     [](TourStage &stage) {
         joinShop(stage, freshShop());
         waitLoaded<ShiftActivityState>(stage.show(ScreenId::Shift));
     }},
    {"shift-open",
     [](TourStage &stage) {
         HistoryDesk &desk = freshShop();
         trade(desk);
         joinShop(stage, desk);
         auto *shift = waitLoaded<ShiftActivityState>(stage.show(ScreenId::Shift));
         if (shift)
             shift->setDepositAmount(QStringLiteral("12.345"));
     }},
    {"sales-list",
     [](TourStage &stage) {
         HistoryDesk &desk = freshShop();
         const Check sold = trade(desk);
         joinShop(stage, desk);
         // The discounted sale's coffee comes back.
         SaleActivityState view(stage.app.context, SaleArgs{recordOf(stage, sold.guid)});
         QCoro::waitFor(view.getSaleProductsApi());
         view.refund();
         stage.app.config.sale.removeLine(desk.code(rice));
         SaleMap map = buildSaleMap(stage.app.config, QString());
         map.insert(QStringLiteral("created_by"), stage.app.config.session.userId());
         map.insert(QStringLiteral("modified_by"), stage.app.config.session.userId());
         map.insert(
             QStringLiteral("payments"),
             HistoryDesk::paymentsText({cash(num::fixed(stage.app.config.sale.checkoutFigures().total, 2))}));
         map.insert(QStringLiteral("is_refund"), QStringLiteral("true"));
         map.insert(QStringLiteral("refund_from"), stage.app.config.sale.refundFrom());
         map.insert(QStringLiteral("refund_from_fiscal"), stage.app.config.sale.refundFromFiscal());
         QCoro::waitFor(sale(stage.app.api, map));
         stage.app.config.clearCart();
         waitLoaded<SalesActivityState>(stage.show(ScreenId::Sales));
     }},
    {"sales-empty",
     [](TourStage &stage) {
         joinShop(stage, freshShop());
         waitLoaded<SalesActivityState>(stage.show(ScreenId::Sales));
     }},
    {"sale-view",
     [](TourStage &stage) {
         const Sale sale = tradedSale(stage);
         waitLoaded<SaleActivityState>(stage.show(ScreenId::Sale, QVariant::fromValue(SaleArgs{sale})));
     }},
    {"sale-view-nonfiscal",
     [](TourStage &stage) {
         Sale sale = tradedSale(stage);
         sale.ordertaxnum.clear();
         sale.comment.clear();
         waitLoaded<SaleActivityState>(stage.show(ScreenId::Sale, QVariant::fromValue(SaleArgs{sale})));
     }},
    {"cart-refund-from-check",
     [](TourStage &stage) {
         SaleActivityState view(stage.app.context, SaleArgs{tradedSale(stage)});
         QCoro::waitFor(view.getSaleProductsApi());
         view.refund();
         stage.show(ScreenId::Cart);
     }},
};

} // namespace tovira
