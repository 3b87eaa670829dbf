/*
 * Registers pictures of the customer and product screens, filled from the demo back office. An
 * entry that needs data first loads the shop into its own config, then picks a record there if the
 * screen wants one and passes it in the screen's arguments. A missing shop, record or stock
 * movement marks the test as failed, and the tour then takes no picture. The new customer form
 * needs no data and loads none.
 */
#include "api/toviraApi.h"
#include "backoffice/backOfficeServer.h"
#include "catalogue/catalogueLoader.h"
#include "config/config.h"
#include "customer/customerActivityState.h"
#include "customerDetails/customerDetailsActivityState.h"
#include "customers/customersActivityState.h"
#include "platform/preferences.h"
#include "product/productActivityState.h"
#include "productDetails/productDetailsActivityState.h"
#include "products/productsActivityState.h"
#include "tour/tourEntry.h"

#include <QCoroTask>
#include <QTest>
#include <memory>

namespace tovira {

namespace {

// The demo shop's user, goods, categories and customers in the entry's shared state, and its stock
// service for the entry's screens. False, with the entry failed, when they did not come.
bool demoShopLoaded(AppFixture &app) {
    const QUrl office = demoBackOffice().baseUrl();
    Settings settings = fixtures::offlineSettings();
    // The offline settings have every host closed, so the API and the images are pointed at the
    // demo office.
    settings.apiBase = settings.imageHost = office;
    // The copy above serves the loading here; the screens go by the fixture's own settings, so
    // their stock address is set there, before a screen is shown.
    app.settings.stockBase = office;
    ToviraAPI api(settings);
    // The login gets throwaway preferences, which leaves the fixture's own as they were.
    MemoryPreferences preferences;
    // The order matters: the login must answer "1" before anything is loaded, and && stops at the
    // first step that fails. waitFor runs an event loop until each task ends, so the loading is
    // finished on return.
    const bool loaded =
        QCoro::waitFor(api.login(preferences, settings.demoEmail, settings.demoPassword)) == u"1" &&
        QCoro::waitFor(loadUser(api, app.config)) &&
        QCoro::waitFor(loadProducts(api, settings, app.config)) &&
        QCoro::waitFor(loadCategories(api, app.config)) && QCoro::waitFor(loadCustomers(api, app.config));
    // A load can succeed and still bring an empty list, which would give a picture of an empty
    // screen.
    if (!loaded || app.config.catalogue.customers().isEmpty() || app.config.catalogue.products().isEmpty()) {
        // qFail records the failure but does not leave the function, so the return must follow,
        // and the callers must stop on false.
        QTest::qFail("the demo shop did not load", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Customers with a card but no telephone are passed over, since the details picture expects both
// "Контакти" and "Карта". Null when nobody has both.
const Customer *firstCustomerWithCard(const Config &config) {
    for (const auto &[id, customer] : config.catalogue.customers())
        if (!customer.card.isEmpty() && !customer.tel.isEmpty())
            return &customer;
    return nullptr;
}

// Any `track` other than "1", an empty one included, counts as untracked. Products without a tax
// group are skipped in both cases.
const Product *firstProduct(const Config &config, bool tracked) {
    for (const auto &[code, product] : config.catalogue.products())
        if ((product.track == u"1") == tracked && !product.tax_group.isEmpty())
            return &product;
    return nullptr;
}

// It marks the test as failed and returns, so the caller still has to check the pointer before
// using it. The void pointer lets it take customers and products alike.
void failWithout(const void *found, const char *what) {
    if (!found)
        QTest::qFail(what, __FILE__, __LINE__);
}

} // namespace

// Each entry runs with a fresh fixture, so each loads the shop again instead of relying on an
// earlier one.
static const TourEntries entries{
    // Browsing, every customer with the balance colours.
    {"customers",
     [](TourStage &stage) {
         if (demoShopLoaded(stage.app))
             stage.show(ScreenId::Customers, QVariant::fromValue(CustomersArgs{.choose = false}));
     },
     {.shows = {"Клієнти", "Іван Петренко"}}},
    // Chosen for the cart, searched in capitals by a part of the names.
    {"customers-choose",
     [](TourStage &stage) {
         if (!demoShopLoaded(stage.app))
             return;
         auto *list = qobject_cast<CustomersActivityState *>(
             stage.show(ScreenId::Customers, QVariant::fromValue(CustomersArgs{.choose = true})));
         // The search is set on the state after the screen is up, as typing would do it.
         if (list)
             list->setSearchText(QStringLiteral("КО"));
     },
     {.shows = {"КО"}}},
    {"customer-form-new",
     [](TourStage &stage) { stage.show(ScreenId::Customer); },
     {.shows = {"Новий клієнт", "Додати"}}},
    {"customer-details",
     [](TourStage &stage) {
         if (!demoShopLoaded(stage.app))
             return;
         const Customer *customer = firstCustomerWithCard(stage.app.config);
         failWithout(customer, "the demo shop has no customer with a card");
         if (customer)
             stage.show(ScreenId::CustomerDetails, QVariant::fromValue(CustomerDetailsArgs{*customer}));
     },
     {.shows = {"Клієнт", "Контакти", "Карта", "Знижка"}}},
    {"products",
     [](TourStage &stage) {
         if (demoShopLoaded(stage.app))
             stage.show(ScreenId::Products);
     },
     {.shows = {"Каталог", "Яблука Гала"}}},
    {"product-form-edit",
     [](TourStage &stage) {
         if (!demoShopLoaded(stage.app))
             return;
         const Product *product = firstProduct(stage.app.config, false);
         failWithout(product, "the demo shop has no untracked product");
         if (product)
             stage.show(ScreenId::Product, QVariant::fromValue(ProductFormArgs{*product}));
     },
     {.shows = {"Опис"}}},
    // A tracked good's deliveries, sales and write-offs, over more than one day.
    {"product-details",
     [](TourStage &stage) {
         if (!demoShopLoaded(stage.app))
             return;
         const Product *product = firstProduct(stage.app.config, true);
         failWithout(product, "the demo shop has no tracked product");
         if (!product)
             return;
         auto *details = qobject_cast<ProductDetailsActivityState *>(
             stage.show(ScreenId::ProductDetails, QVariant::fromValue(ProductDetailsArgs{*product})));
         if (!details)
             return;
         // The movements come after the screen is shown, and the tour's own waiting looks at the
         // page stack and the images, not at this list. Both conditions are needed: a list that is
         // not fetching may also have nothing in it. It gives up after 15 seconds.
         if (!QTest::qWaitFor([details] { return !details->fetching() && !details->isEmpty(); }, 15000))
             QTest::qFail("no stock movements came", __FILE__, __LINE__);
         // Each day opens with a heading, and a bool adds 0 or 1, so this counts days: heading,
         // row, row, heading, row gives 2, which is just enough.
         qsizetype days = 0;
         for (const ListItem &item : details->items())
             days += std::holds_alternative<HeadingItem>(item);
         if (days < 2)
             QTest::qFail("the movements are of one day only", __FILE__, __LINE__);
     },
     {.shows = {"Stock Movement"}}},
};

} // namespace tovira
