/*
 * Checks where the start page sends the cashier, given what the preferences hold. Each row fills
 * the in-memory store, runs route() to its end and compares the one recorded navigation step, the
 * key handed to the API and the preferences kept in the config. A stored user name leads to the
 * dashboard with a reload, and its absence to the login screen. The key is passed on independently
 * of that choice.
 */
#include "common/screenArgs.h"
#include "fixtures/appFixture.h"
#include "start/myHomePageState.h"
#include "support/testMain.h"

#include <QCoroTask>
#include <QTest>

using namespace tovira;

using Move = RecordingNavigator::Move;

class TestMyHomePage : public QObject {
    Q_OBJECT
private slots:
    void routesFromTheStoredUser_data();
    void routesFromTheStoredUser();
    void routesOnce();
};

void TestMyHomePage::routesFromTheStoredUser_data() {
    QTest::addColumn<bool>("storeOpened");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<ScreenId>("screen");
    QTest::addColumn<QVariant>("args");
    QTest::addColumn<std::optional<QString>>("authKey");

    const QVariantMap none;
    const QVariant noArgs = QVariant::fromValue(NoArgs());
    const QVariant reload = QVariant::fromValue(DashBoardArgs{.reload = true});
    // No key at all, which is distinct from an empty one: the row "empty key stays empty" expects
    // an empty string instead.
    const std::optional<QString> noKey;

    QTest::newRow("first start, empty store") << true << none << ScreenId::Login << noArgs << noKey;
    QTest::newRow("user without a key")
        << true << QVariantMap{{"username", "kasa@shop.ua"}} << ScreenId::DashBoard << reload << noKey;
    QTest::newRow("user and key") << true << QVariantMap{{"username", "kasa@shop.ua"}, {"authKey", "k-17"}}
                                  << ScreenId::DashBoard << reload << std::optional<QString>("k-17");
    // An empty name counts as no user, yet the key still reaches the API.
    QTest::newRow("empty user name") << true << QVariantMap{{"username", ""}, {"authKey", "k-17"}}
                                     << ScreenId::Login << noArgs << std::optional<QString>("k-17");
    QTest::newRow("after sign-out only the key")
        << true << QVariantMap{{"authKey", "k-17"}} << ScreenId::Login << noArgs
        << std::optional<QString>("k-17");
    QTest::newRow("empty key stays empty") << true << QVariantMap{{"username", "u"}, {"authKey", ""}}
                                           << ScreenId::DashBoard << reload << std::optional<QString>("");
    // The values are there but the context gets a null store, so neither the name nor the key may
    // have any effect.
    QTest::newRow("store not obtained")
        << false << QVariantMap{{"username", "u"}, {"authKey", "k-17"}} << ScreenId::Login << noArgs << noKey;
}

void TestMyHomePage::routesFromTheStoredUser() {
    QFETCH(bool, storeOpened);
    QFETCH(QVariantMap, stored);
    QFETCH(ScreenId, screen);
    QFETCH(QVariant, args);
    QFETCH(std::optional<QString>, authKey);

    AppFixture app;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        app.preferences.values.insert(it.key(), it.value().toString());
    if (!storeOpened)
        app.context.preferences = nullptr;
    MyHomePageState state(app.context);

    QCoro::waitFor(state.route());

    QCOMPARE(app.config.prefs(), storeOpened ? &app.preferences : nullptr);
    QCOMPARE(app.api.authKey, authKey);
    QCOMPARE(app.navigator.steps.size(), 1);
    const auto &step = app.navigator.steps.first();
    QCOMPARE(step.move, Move::ReplaceAll);
    QCOMPARE(step.id, screen);
    QCOMPARE(step.args, args);
    // Routing reads the store only: no network check, no dialog, nothing written.
    QCOMPARE(app.connectivity.asked, 0);
    QVERIFY(app.dialogs.shown.isEmpty());
    // Compared with the row's own size, since those are the only values put in.
    QCOMPARE(app.preferences.values.size(), stored.size());
}

void TestMyHomePage::routesOnce() {
    AppFixture app;
    MyHomePageState state(app.context);
    // start() does not wait for the routing, so both calls are made before the first result is
    // awaited.
    state.start();
    state.start();
    QTRY_COMPARE(app.navigator.steps.size(), 1);
    // Lets a second, late navigation show itself before the count is taken again.
    QTest::qWait(10);
    QCOMPARE(app.navigator.steps.size(), 1);
}

TOVIRA_TEST_GUILESS_MAIN(TestMyHomePage)
#include "tst_myHomePage.moc"
