/*
 * Stages the dashboard with its side drawer open. The cashier is applied to the shared state
 * before the dashboard is shown, and the drawer is then searched for in the window and opened by
 * name. A missing dashboard or drawer fails the entry with its own message.
 */
#include "config/config.h"
#include "dashboard/dashBoardActivityState.h"
#include "models/account.h"
#include "tour/tourEntry.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tovira {

namespace {

// A cashier at a non-fiscal register with an address, so that every header line shows.
User demoCashier() {
    // The cashier's name, the register's label and its address are repeated in the entry's
    // expected texts, so change them together.
    User user;
    user.id = QStringLiteral("u7");
    user.cashiername = QStringLiteral("Олена Коваль");
    user.currentTerminal.terminalNo = QStringLiteral("17");
    user.currentTerminal.label = QStringLiteral("Каса №1 «Садова»");
    user.currentTerminal.address.label = QStringLiteral("м. Львів, вул. Садова, 3");
    user.currentTerminal.fiscalMode = QStringLiteral("0");
    return user;
}

// The drawer is no item: it hangs off the page item that declares it.
QObject *findDrawer(QQuickItem *item) {
    // Looks at the item's direct children only; the recursion below does the descending, item by
    // item.
    if (QObject *drawer = item->findChild<QObject *>(QStringLiteral("drawer"), Qt::FindDirectChildrenOnly))
        return drawer;
    // Follows the visual tree, depth first, and stops at the first match. Nullptr means that
    // neither this item nor any below it holds a drawer.
    for (QQuickItem *child : item->childItems())
        if (QObject *drawer = findDrawer(child))
            return drawer;
    return nullptr;
}

void openDrawer(TourStage &stage) {
    AppFixture &app = stage.app;
    app.config.setPrefs(&app.preferences);
    app.config.applyUser(demoCashier());
    // Opened without a reload, since the user has just been set by hand.
    QObject *state = stage.show(ScreenId::DashBoard, QVariant::fromValue(DashBoardArgs{.reload = false}));
    QVERIFY2(state, "the dashboard did not show");
    QObject *drawer = findDrawer(stage.window()->contentItem());
    QVERIFY2(drawer, "the dashboard has no drawer");
    // The drawer is known here only as a QObject, so open is called by name; the check fails if
    // there is no such method.
    QVERIFY(QMetaObject::invokeMethod(drawer, "open"));
}

} // namespace

static const TourEntries entries{
    {"drawer",
     openDrawer,
     {.shows = {"Олена Коваль", "Каса №1 «Садова»", "м. Львів, вул. Садова, 3", "Пристрої", "Зміна",
                "Каталог", "Клієнти", "Чеки", "Кабінет", "Вийти"}}},
};

} // namespace tovira
