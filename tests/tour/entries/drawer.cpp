#include "account.h"
#include "config.h"
#include "dashBoardActivityState.h"
#include "tourEntry.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tovira {

namespace {

// A cashier at a non-fiscal register with an address, so that every header line shows.
User demoCashier() {
    User user;
    user.id = QStringLiteral("u7");
    user.cashiername = QStringLiteral("Олена Коваль");
    user.currentTerminal.terminalNo = QStringLiteral("17");
    user.currentTerminal.label = QStringLiteral("Каса №1 «Садова»");
    user.currentTerminal.address.label = QStringLiteral("м. Львів, вул. Садова, 3");
    user.currentTerminal.fiscalMode = QStringLiteral("0");
    return user;
}

void openDrawer(TourStage &stage) {
    AppFixture &app = stage.app;
    app.config.setPrefs(&app.preferences);
    app.config.applyUser(demoCashier());
    QObject *state = stage.show(ScreenId::DashBoard, QVariant::fromValue(DashBoardArgs{.reload = false}));
    QVERIFY2(state, "the dashboard did not show");
    QObject *drawer = stage.window()->contentItem()->findChild<QObject *>(QStringLiteral("drawer"));
    QVERIFY2(drawer, "the dashboard has no drawer");
    QVERIFY(QMetaObject::invokeMethod(drawer, "open"));
}

} // namespace

static const TourEntries entries{{"drawer", openDrawer}};

} // namespace tovira
