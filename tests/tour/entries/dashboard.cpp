#include "api/toviraApi.h"
#include "backoffice/backOfficeServer.h"
#include "catalogue/catalogueLoader.h"
#include "config/config.h"
#include "dashboard/dashBoardActivityState.h"
#include "dashboard/exciseLabelEntry.h"
#include "platform/preferences.h"
#include "tour/tourEntry.h"

#include <QCoroTask>
#include <QSize>
#include <QTest>
#include <memory>

namespace tovira {

// The local back office with its demo shop, in-process for the whole tour: the dashboards show its
// goods, categories and pictures as the till loads them.
backoffice::BackOfficeServer &demoBackOffice() {
    static const std::unique_ptr<backoffice::BackOfficeServer> server = [] {
        auto started = std::make_unique<backoffice::BackOfficeServer>(
            backoffice::BackOfficeOptions::fromSettings(Settings::compiledDefaults()));
        started->listen(0);
        return started;
    }();
    return *server;
}

namespace {

// Signs the demo cashier in and loads the user, the goods and the categories into the shared state,
// as the dashboard's own load does.
bool loadDemoShop(Config &config) {
    Settings settings = fixtures::offlineSettings();
    settings.apiBase = settings.imageHost = demoBackOffice().baseUrl();
    ToviraAPI api(settings);
    MemoryPreferences preferences;
    if (QCoro::waitFor(api.login(preferences, settings.demoEmail, settings.demoPassword)) != u"1")
        return false;
    return QCoro::waitFor(loadUser(api, config)) && QCoro::waitFor(loadProducts(api, settings, config)) &&
           QCoro::waitFor(loadCategories(api, config));
}

// The code of the demo shop's product of that name.
QString codeOf(const Config &config, const QString &name) {
    for (const auto &[code, product] : config.catalogue.products())
        if (product.name == name)
            return code;
    return QString();
}

// The demo shop in the entry's shared state, loaded unless already there. False, with the entry failed, when
// it could not be loaded or came without goods: a picture of an empty dashboard shows nothing.
bool demoShopReady(Config &config) {
    if (config.catalogue.products().isEmpty() && !loadDemoShop(config)) {
        QTest::qFail("the demo shop did not load", __FILE__, __LINE__);
        return false;
    }
    if (config.catalogue.products().isEmpty() || config.catalogue.categories().size() < 2) {
        QTest::qFail("the demo shop came without goods or categories", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// The dashboard over the demo shop, as opened after a finished sale: the caches as they are. Nullptr
// when the shop did not load (the entry has then failed).
DashBoardActivityState *showDashboard(TourStage &stage, const QString &gridPreference = QString()) {
    AppFixture &app = stage.app;
    app.config.setPrefs(&app.preferences);
    if (!gridPreference.isNull())
        app.preferences.values.insert(prefKeys::grid, gridPreference);
    if (!demoShopReady(app.config))
        return nullptr;
    return qobject_cast<DashBoardActivityState *>(
        stage.show(ScreenId::DashBoard, QVariant::fromValue(DashBoardArgs{.reload = false})));
}

} // namespace

static const TourEntries entries{
    {"dashboard-grid", [](TourStage &stage) { showDashboard(stage); }, {.shows = {"Каса", "Яблука Гала"}}},
    {"dashboard-list",
     [](TourStage &stage) {
         Config &config = stage.app.config;
         if (!demoShopReady(config))
             return;
         const QString milk = codeOf(config, QStringLiteral("Молоко «Галичина» 2,5% 900 мл"));
         const QString apples = codeOf(config, QStringLiteral("Яблука Гала"));
         QVERIFY2(!milk.isEmpty() && !apples.isEmpty(), "the demo shop lacks the goods of the cart");
         config.sale.putLine(milk, QStringLiteral("2"));
         config.sale.putLine(apples, QStringLiteral("0.350"));
         showDashboard(stage, QStringLiteral("0"));
     },
     {.shows = {"Яблука Гала", "Банани"}}},
    {"dashboard-search",
     [](TourStage &stage) {
         if (DashBoardActivityState *state = showDashboard(stage, QStringLiteral("0")))
             state->setSearchText(QStringLiteral("мол"));
     },
     {.shows = {"мол", "Молоко «Галичина» 2,5% 900 мл"}, .hides = {"Яблука Гала"}}},
    {"dashboard-wide",
     [](TourStage &stage) { showDashboard(stage); },
     {.shows = {"Каса", "Яблука Гала"}},
     QSize(801, 780)},
    {"excise-dialog",
     [](TourStage &stage) {
         DashBoardActivityState *state = showDashboard(stage);
         if (!state)
             return;
         state->selectCategory(6);
         state->tapProduct(0);
         QVERIFY2(state->exciseEntry(), "the last page's first product asks no excise label");
         state->exciseEntry()->setText(QStringLiteral("ФІЕ123456"));
     },
     {.shows = {"Акцизна марка", "AST123456", "OK"}}},
};

} // namespace tovira
