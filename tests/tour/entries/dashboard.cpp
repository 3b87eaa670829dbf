#include "config.h"
#include "dashBoardActivityState.h"
#include "exciseLabelEntry.h"
#include "tourEntry.h"

#include <QSize>

namespace tovira {

namespace {

struct Good {
    const char *code;
    const char *name;
    const char *price;
    const char *category;
    bool weighed = false;
    const char *stock = nullptr;
    const char *minimum = "0";
    bool excise = false;
};

// A corner of the demo shop; the tour has no back office, so the pictures stay blank.
const Good kGoods[] = {
    {"1001", "Яблука Гала", "42.90", "1", true},
    {"1002", "Банани", "64.50", "1", true},
    {"1013", "Кріп, пучок", "15.00", "1"},
    {"1014", "Молоко «Галичина» 2,5% 900 мл", "39.90", "2", false, "24", "10"},
    {"1015", "Кефір «Яготинський» 1% 900 г", "42.50", "2", false, "4", "8"},
    {"1016", "Сметана «Простоквашино» 20% 350 г", "45.90", "2"},
    {"1025", "Хліб «Український» 750 г", "32.00", "3"},
    {"1026", "Батон нарізний 500 г", "27.50", "3"},
    {"1034", "Торт на замовлення", "-1", "3"},
    {"1035", "Крупа гречана 1 кг", "58.90", "4"},
    {"1039", "Олія соняшникова «Олейна» 850 мл", "71.90", "4", false, "2", "6"},
    {"1046", "Вода «Моршинська» негазована 1,5 л", "22.90", "5", false, "48", "24"},
    {"1049", "Кока-Кола 1 л", "37.90", "5"},
    {"1056", "Горілка «Хортиця» Класична 0,5 л", "189.00", "6", false, "18", "6", true},
    {"1062", "Сигарети «Marlboro» Red", "105.00", "6", false, "40", "20", true},
};

const char *const kCategories[] = {"Овочі та фрукти", "Молочні продукти", "Хліб і випічка", "Бакалія",
                                   "Напої",           "Алкоголь і тютюн"};

void fillDemoShop(Config &config) {
    config.categories.append(Category{QString(), QStringLiteral("Всі")});
    for (int i = 0; i < int(std::size(kCategories)); ++i) {
        const Category category{QString::number(i + 1), QString::fromUtf8(kCategories[i])};
        config.categories.append(category);
        config.categoriesMap.insert(category.id, category);
    }
    config.taxGroupsMap.insert(QStringLiteral("1"),
                               TaxGroup{QStringLiteral("1"), QStringLiteral("ПДВ 20%"), QStringLiteral("А"),
                                        QStringLiteral("20"), QStringLiteral("0")});
    config.taxGroupsMap.insert(QStringLiteral("2"),
                               TaxGroup{QStringLiteral("2"), QStringLiteral("ПДВ 20% + акциз"),
                                        QStringLiteral("Б"), QStringLiteral("20"), QStringLiteral("5")});
    for (const Good &good : kGoods) {
        Product product;
        product.code = QString::fromLatin1(good.code);
        product.name = QString::fromUtf8(good.name);
        product.priceRetailUAH = QString::fromLatin1(good.price);
        product.categoryId = QString::fromLatin1(good.category);
        product.is_weight = good.weighed ? QStringLiteral("1") : QStringLiteral("0");
        product.units_name = good.weighed ? QStringLiteral("кг") : QStringLiteral("шт");
        product.track = good.stock ? QStringLiteral("1") : QStringLiteral("0");
        product.cur_adr_ostatok = QString::fromLatin1(good.stock ? good.stock : "0");
        product.minimum_stock = QString::fromLatin1(good.minimum);
        product.tax_group = good.excise ? QStringLiteral("2") : QStringLiteral("1");
        product.barcode = QStringLiteral("48200") + product.code.rightJustified(7, u'0') + u'7';
        config.products.insert(product.code, product);
    }
}

// The dashboard over the demo shop, as opened after a finished sale: the caches as they are.
DashBoardActivityState *showDashboard(TourStage &stage, const QString &gridPreference = QString()) {
    AppFixture &app = stage.app;
    app.config.prefs = &app.preferences;
    if (!gridPreference.isNull())
        app.preferences.values.insert(prefKeys::grid, gridPreference);
    fillDemoShop(app.config);
    return qobject_cast<DashBoardActivityState *>(
        stage.show(ScreenId::DashBoard, {{dashBoardArgs::reload, false}}));
}

} // namespace

static const TourEntries entries{
    {"dashboard-grid", [](TourStage &stage) { showDashboard(stage); }},
    {"dashboard-list",
     [](TourStage &stage) {
         stage.app.config.cart.insert(QStringLiteral("1014"), QStringLiteral("2"));
         stage.app.config.cart.insert(QStringLiteral("1001"), QStringLiteral("0.350"));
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
