#include "backOfficeServer.h"
#include "catalogueOperations.h"
#include "config.h"
#include "dashBoardActivityState.h"
#include "exciseLabelEntry.h"
#include "preferences.h"
#include "tourEntry.h"
#include "toviraApi.h"

#include <QCoroTask>
#include <QSize>
#include <memory>

namespace tovira {

namespace {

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

// Signs the demo cashier in and loads the user, the goods and the categories into the shared state,
// as the dashboard's own load does.
bool loadDemoShop(Config &config) {
    Settings settings = AppFixture::offlineSettings();
    settings.apiBase = settings.imageHost = demoBackOffice().baseUrl();
    ToviraAPI api(settings);
    MemoryPreferences preferences;
    if (QCoro::waitFor(api.login(preferences, settings.demoEmail, settings.demoPassword)) != u"1")
        return false;
    const Outcome<User> user = QCoro::waitFor(api.getUser());
    Outcome<ProductCatalogue> catalogue = QCoro::waitFor(getProductCatalogue(api, settings));
    const Outcome<Categories> categories = QCoro::waitFor(getcategories(api));
    if (!user || !catalogue || !categories)
        return false;
    config.applyUser(*user);
    replaceProductCache(config, std::move(*catalogue));
    config.categories.append(Category{QString(), QStringLiteral("Всі")});
    for (const Category &category : categories->data) {
        config.categories.append(category);
        config.categoriesMap.insert(category.id, category);
    }
    return true;
}

// The code of the demo shop's product of that name.
QString codeOf(const Config &config, const QString &name) {
    for (const auto &[code, product] : config.products)
        if (product.name == name)
            return code;
    return QString();
}

// The dashboard over the demo shop, as opened after a finished sale: the caches as they are.
DashBoardActivityState *showDashboard(TourStage &stage, const QString &gridPreference = QString()) {
    AppFixture &app = stage.app;
    app.config.prefs = &app.preferences;
    if (!gridPreference.isNull())
        app.preferences.values.insert(prefKeys::grid, gridPreference);
    if (app.config.products.isEmpty() && !loadDemoShop(app.config))
        qWarning("the demo shop did not load");
    return qobject_cast<DashBoardActivityState *>(
        stage.show(ScreenId::DashBoard, {{dashBoardArgs::reload, false}}));
}

} // namespace

static const TourEntries entries{
    {"dashboard-grid", [](TourStage &stage) { showDashboard(stage); }},
    {"dashboard-list",
     [](TourStage &stage) {
         Config &config = stage.app.config;
         loadDemoShop(config);
         config.cart.insert(codeOf(config, QStringLiteral("Молоко «Галичина» 2,5% 900 мл")),
                            QStringLiteral("2"));
         config.cart.insert(codeOf(config, QStringLiteral("Яблука Гала")), QStringLiteral("0.350"));
         showDashboard(stage, QStringLiteral("0"));
     }},
    {"dashboard-search",
     [](TourStage &stage) {
         showDashboard(stage, QStringLiteral("0"))->setSearchText(QStringLiteral("мол"));
     }},
    {"dashboard-wide", [](TourStage &stage) { showDashboard(stage); }, QSize(801, 780)},
    {"excise-dialog",
     [](TourStage &stage) {
         DashBoardActivityState *state = showDashboard(stage);
         state->selectCategory(6);
         state->tapProduct(0);
         state->exciseEntry()->setText(QStringLiteral("ФІЕ123456"));
     }},
};

} // namespace tovira
