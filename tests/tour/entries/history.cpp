#include "catalogue/catalogueLoader.h"
#include "common/saleSeams.h"
#include "fixtures/historyDesk.h"
#include "saleView/saleActivityState.h"
#include "sales/salesActivityState.h"
#include "sales/salesOperations.h"
#include "shift/shiftActivityState.h"
#include "text/numberText.h"
#include "tour/tourEntry.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace tovira {

namespace {

const QString rice = QStringLiteral("Рис довгозерновий 1 кг");
const QString coffee = QStringLiteral("Кава мелена «Ambassador» 225 г");

// A local back office with its database in a file that the tour may reach into.
struct TourShop : HistoryDesk {
    explicit TourShop(backoffice::BackOfficeOptions options)
        : HistoryDesk(options)
        , databasePath(options.databasePath) {}
    QString databasePath;
};

// A shop of its own for each picture, kept until the next one opens. Nothing when the demo shop does not
// load (the entry has failed).
TourShop *freshShop() {
    static QTemporaryDir folder;
    static int opened = 0;
    static std::unique_ptr<TourShop> shop;
    if (opened == 0)
        qAddPostRoutine([] { shop.reset(); }); // its sockets go before the application does
    shop.reset();
    auto options = backoffice::BackOfficeOptions::fromSettings(fixtures::demoShopSettings());
    options.databasePath = folder.filePath(QStringLiteral("shop%1.db").arg(++opened));
    shop = std::make_unique<TourShop>(std::move(options));
    if (!shop->ready()) {
        QTest::qFail("the demo shop did not load", __FILE__, __LINE__);
        return nullptr;
    }
    return shop.get();
}

// The shop of the entry being staged, opened by shopSettings() before its program starts.
TourShop *currentShop = nullptr;

// A fresh shop, and the program's settings pointing at it.
Settings shopSettings() {
    currentShop = freshShop();
    Settings settings = fixtures::demoShopSettings();
    if (currentShop)
        settings.apiBase = settings.imageHost = currentShop->server.baseUrl();
    return settings;
}

// The tour's till signed in at the entry's shop with its user and goods loaded; its shop, or nothing
// (the entry has failed).
TourShop *joinShop(TourStage &stage) {
    AppFixture &app = stage.app;
    app.config.setPrefs(&app.preferences);
    const bool joined = currentShop &&
                        QCoro::waitFor(app.api.login(app.preferences, app.settings.demoEmail,
                                                     app.settings.demoPassword)) == u"1" &&
                        QCoro::waitFor(loadUser(app.api, app.config)) &&
                        QCoro::waitFor(loadProducts(app.api, app.settings, app.config));
    if (!joined)
        QTest::qFail("the tour's till did not sign in", __FILE__, __LINE__);
    return joined ? currentShop : nullptr;
}

// The first of the shop's customers with a phone, or none.
std::optional<Customer> customerWithPhone(HistoryDesk &desk) {
    if (!QCoro::waitFor(loadCustomers(desk.till.api, desk.till.config)))
        return std::nullopt;
    for (const auto &[id, customer] : desk.till.config.catalogue.customers())
        if (!customer.tel.isEmpty() && !customer.name.isEmpty())
            return customer;
    return std::nullopt;
}

// A morning's trade: a sale in cash, a deposit, and a discounted sale to a customer paid in part by
// card. The discounted sale's check, or nothing (the entry has failed).
std::optional<Check> trade(HistoryDesk &desk) {
    Config &config = desk.till.config;
    config.sale.putLine(desk.code(rice), "2");
    const bool first = desk.sellCart({cash(desk.cartTotal())}).has_value();
    config.clearCart();
    const bool deposited = QCoro::waitFor(depositing(desk.till.api, QStringLiteral("200"))).accepted();
    const std::optional<Customer> customer = customerWithPhone(desk);
    std::optional<Check> sold;
    if (first && deposited && customer) {
        config.sale.putLine(desk.code(rice), "1");
        config.sale.putLine(desk.code(coffee), "1");
        config.sale.applyCustomer(*customer);
        config.sale.setCheckDiscount({true, "10"});
        const QString byCard = num::fixed(*num::parse(desk.cartTotal()) - 50, 2);
        sold = desk.sellCart({cash("50.00"), card(byCard, "RRN-4417")},
                             QStringLiteral("Покупець попросив пакет"));
        config.clearCart();
    }
    if (!sold)
        QTest::qFail(qPrintable(QStringLiteral("the morning's trade failed: ") + desk.till.api.err()),
                     __FILE__, __LINE__);
    return sold;
}

template <typename State> State *waitLoaded(QObject *shown) {
    auto *state = qobject_cast<State *>(shown);
    if (!state || !QTest::qWaitFor([state] { return !state->loading(); }))
        QTest::qFail("the screen did not load", __FILE__, __LINE__);
    return state;
}

// The list record of the check with that guid, as the day's list gives it.
std::optional<Sale> recordOf(AppContext &context, const QString &guid) {
    SalesActivityState list(context);
    QCoro::waitFor(list.getsalesapi());
    for (const ListItem &item : list.items())
        if (const auto *sale = std::get_if<Sale>(&item); sale && sale->guid == guid)
            return *sale;
    QTest::qFail("the check is not among the day's", __FILE__, __LINE__);
    return std::nullopt;
}

// The morning's discounted sale as the tour's till lists it.
std::optional<Sale> tradedSale(TourStage &stage) {
    TourShop *shop = joinShop(stage);
    const std::optional<Check> sold = shop ? trade(*shop) : std::nullopt;
    return sold ? recordOf(stage.app.context, sold->guid) : std::nullopt;
}

// The coffee of the discounted sale comes back in cash.
bool refundCoffee(HistoryDesk &desk, const Check &sold) {
    const std::optional<Sale> record = recordOf(desk.till.context, sold.guid);
    if (!record)
        return false;
    SaleActivityState view(desk.till.context, SaleArgs{*record});
    QCoro::waitFor(view.getSaleProductsApi());
    QCoro::waitFor(view.beginRefund());
    desk.till.config.sale.removeLine(desk.code(rice));
    const bool refunded = desk.sellCart({cash(desk.cartTotal())}).has_value();
    desk.till.config.clearCart();
    return refunded;
}

// The shop's first document of the day moved to five minutes before midnight, as a shift that ran
// past midnight leaves it: the back office still gives it among today's, its time says yesterday.
bool backdateFirstDocument(const QString &databasePath) {
    const QString connection = QStringLiteral("tour-backdate");
    bool moved = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        QSqlQuery query(db);
        const QString yesterday =
            QDate::currentDate().addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 23:55:00");
        moved = db.open() && query.prepare(QStringLiteral(
                                 "UPDATE checks SET record = json_set(record, '$.created', ?,"
                                 " '$.created_date_time', ?) WHERE id = (SELECT MIN(id) FROM checks)"));
        query.addBindValue(yesterday);
        query.addBindValue(yesterday);
        moved = moved && query.exec() && query.numRowsAffected() == 1;
    }
    QSqlDatabase::removeDatabase(connection);
    if (!moved)
        QTest::qFail("the first document could not be moved to yesterday", __FILE__, __LINE__);
    return moved;
}

} // namespace

static const TourEntries entries{
    {"shift-closed",
     [](TourStage &stage) {
         if (joinShop(stage))
             waitLoaded<ShiftActivityState>(stage.show(ScreenId::Shift));
     },
     {.shows = {"Відкрити зміну"}, .hides = {"Закрити зміну"}},
     {400, 780},
     shopSettings},
    {"shift-open",
     [](TourStage &stage) {
         TourShop *shop = joinShop(stage);
         if (!shop || !trade(*shop))
             return;
         // A counter with a receipt printer and a cash drawer behind it.
         static RecordingReceiptPrinting receipts;
         receipts.drawer = true;
         stage.context.receipt = &receipts;
         if (auto *shift = waitLoaded<ShiftActivityState>(stage.show(ScreenId::Shift)))
             shift->setDepositAmount(QStringLiteral("12.345"));
     },
     {.shows = {"Закрити зміну", "200.00", "Друкувати X-звіт", "Відкрити скриньку"}},
     {400, 780},
     shopSettings},
    {"sales-list",
     [](TourStage &stage) {
         TourShop *shop = joinShop(stage);
         const std::optional<Check> sold = shop ? trade(*shop) : std::nullopt;
         if (sold && refundCoffee(*shop, *sold) && backdateFirstDocument(shop->databasePath))
             waitLoaded<SalesActivityState>(stage.show(ScreenId::Sales));
     },
     {.shows = {"Чеки", "Покупець попросив пакет"}, .hides = {"За сьогодні операцї відсутні"}},
     {400, 780},
     shopSettings},
    {"sales-empty",
     [](TourStage &stage) {
         if (joinShop(stage))
             waitLoaded<SalesActivityState>(stage.show(ScreenId::Sales));
     },
     {.shows = {"За сьогодні операцї відсутні"}},
     {400, 780},
     shopSettings},
    {"sale-view",
     [](TourStage &stage) {
         if (const std::optional<Sale> sale = tradedSale(stage))
             waitLoaded<SaleActivityState>(stage.show(ScreenId::Sale, QVariant::fromValue(SaleArgs{*sale})));
     },
     {.shows = {"Рис довгозерновий 1 кг", "Кава мелена «Ambassador» 225 г", "Картка 144.85", "Повернення"}},
     {400, 780},
     shopSettings},
    {"sale-view-nonfiscal",
     [](TourStage &stage) {
         std::optional<Sale> sale = tradedSale(stage);
         if (!sale)
             return;
         // The same check as a till in non-fiscal mode lists it.
         sale->ordertaxnum.clear();
         sale->comment.clear();
         waitLoaded<SaleActivityState>(stage.show(ScreenId::Sale, QVariant::fromValue(SaleArgs{*sale})));
     },
     {.shows = {"Рис довгозерновий 1 кг", "Кава мелена «Ambassador» 225 г"}},
     {400, 780},
     shopSettings},
    {"cart-refund-from-check",
     [](TourStage &stage) {
         const std::optional<Sale> sale = tradedSale(stage);
         if (!sale)
             return;
         SaleActivityState view(stage.app.context, SaleArgs{*sale});
         QCoro::waitFor(view.getSaleProductsApi());
         QCoro::waitFor(view.beginRefund());
         if (!stage.app.config.sale.isRefund())
             QTest::qFail("the refund did not start", __FILE__, __LINE__);
         else
             stage.show(ScreenId::Cart);
     },
     {.shows = {"Рис довгозерновий 1 кг", "Кава мелена «Ambassador» 225 г"}},
     {400, 780},
     shopSettings},
};

} // namespace tovira
