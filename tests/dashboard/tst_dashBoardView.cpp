// The real dashboard in the real main window, reached as after a start with a signed-in cashier,
// against the local back office with its demo shop.
#include "common/shell.h"
#include "dashboard/exciseLabelEntry.h"
#include "fixtures/tillFixture.h"
#include "fixtures/viewRig.h"
#include "login/loginState.h"
#include "screens.h"
#include "support/quickItems.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Links the statically built QML module into the test program; without it the engine would not
// find the till's screens and types.
Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;
using namespace tovira::test;

class TestDashBoardView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tappedGoodsShowTheirSubtotal();
    void weighedExciseGoodAsksItsLabelOverTheKeypad();
    void closingTheExciseDialogEndsItsEntry();
    void drawerShowsTheCashierAndSignsOut();

private:
    QQuickItem *item(const QString &objectName) const;
    DashBoardActivityState *state() const;
    // The helpers that check something return void, because the QVERIFY and QTRY macros leave a
    // function with a plain return.
    void tap(const QString &objectName);
    void typeText(const QString &objectName, const QString &text);
    void typeKeys(const QString &text);
    // Opens the dashboard as start-up does for a signed-in cashier and waits until it takes taps.
    void openLoadedDashboard();

    std::unique_ptr<DashboardFixture> m_fixture;
    std::unique_ptr<ViewRig> m_rig;
};

void TestDashBoardView::init() {
    m_fixture = std::make_unique<DashboardFixture>();
    QVERIFY(m_fixture->signIn());
    m_rig = std::make_unique<ViewRig>();
    QString errors;
    QVERIFY2(m_rig->load(errors), qPrintable(errors));
    TillFixture &till = m_fixture->till;
    // Joins the two halves: the production screens run in the rig's window but get the till's
    // configuration, network access and dialogs. The context refers to objects of m_fixture, which
    // therefore has to outlive the rig.
    m_rig->attach(productionScreens(),
                  AppContext{till.config, till.api, till.settings, &till.preferences, till.connectivity,
                             till.urlLauncher, m_rig->shell.navigator(), till.dialogs});
    // Key events and active focus need an active window, so no test begins before that.
    QVERIFY(QTest::qWaitForWindowActive(m_rig->shell.window()));
}

void TestDashBoardView::cleanup() {
    // The screens go first, because they still refer to the till inside the fixture.
    m_rig.reset();
    m_fixture.reset();
}

// An item of the dashboard's view, nullptr when there is no such item (now).
QQuickItem *TestDashBoardView::item(const QString &objectName) const {
    return findItem(m_rig->shell.navigator().currentView(), objectName);
}

// Gives nullptr while another screen is current, since the cast fails there. The tests use this to
// wait until the dashboard is shown or shown again.
DashBoardActivityState *TestDashBoardView::state() const {
    QQuickItem *view = m_rig->shell.navigator().currentView();
    return view ? qobject_cast<DashBoardActivityState *>(view->property("state").value<QObject *>())
                : nullptr;
}

void TestDashBoardView::tap(const QString &objectName) {
    QQuickItem *target = item(objectName);
    QVERIFY2(target && target->isVisible(), qPrintable(objectName));
    clickCentre(m_rig->shell.window(), *target);
}

void TestDashBoardView::typeText(const QString &objectName, const QString &text) {
    tap(objectName);
    // The click only asks for the focus; keys sent before the field has it would go elsewhere.
    QTRY_VERIFY(item(objectName)->hasActiveFocus());
    typeKeys(text);
}

// One key a character, Cyrillic included, into whatever has the focus.
void TestDashBoardView::typeKeys(const QString &text) {
    // The character travels as the event's text with an unknown key code, because Cyrillic letters
    // have no key code of their own to click.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, m_rig->shell.window(), Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
}

void TestDashBoardView::openLoadedDashboard() {
    // The start page finds the stored user name and opens the dashboard, which loads everything.
    m_rig->shell.navigator().replaceAll(ScreenId::Start);
    // The waits follow the start-up: the dashboard appears, the chain ends, the separately loaded
    // user arrives, and the page transition finishes.
    QTRY_VERIFY(state());
    QTRY_VERIFY(!state()->loading());
    QTRY_VERIFY(!m_fixture->till.config.session.cashierName().isEmpty());
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());
    // The overlay takes every tap until it has faded out.
    QObject *overlay =
        m_rig->shell.navigator().currentView()->findChild<QObject *>(QStringLiteral("progressOverlay"));
    QVERIFY(overlay);
    QTRY_VERIFY(!overlay->property("visible").toBool());
}

void TestDashBoardView::tappedGoodsShowTheirSubtotal() {
    openLoadedDashboard();
    QCOMPARE(item(QStringLiteral("cartButton"))->property("text").toString(), QStringLiteral("0.00"));
    QVERIFY(item(QStringLiteral("goodsGrid")));
    // The tiles show the pictures that the back office serves.
    const QString apples = m_fixture->product(QStringLiteral("Яблука Гала"))->code;
    // Tiles are created by the view as it lays itself out, so the tile has to be waited for even
    // though the product is already in the cache.
    QTRY_VERIFY(item(QStringLiteral("productTile_") + apples));
    QQuickItem *picture = findItem(item(QStringLiteral("productTile_") + apples), QStringLiteral("picture"));
    QVERIFY(picture);
    QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
    QVERIFY(picture->property("implicitWidth").toInt() > 0);

    tap(QStringLiteral("categoryTab_2"));
    QTRY_COMPARE(state()->currentCategory(), 2); // "Молочні продукти"
    tap(QStringLiteral("viewModeButton"));
    QTRY_VERIFY(item(QStringLiteral("goodsList")));
    QCOMPARE(m_fixture->till.preferences.values.value(QStringLiteral("grid")), QStringLiteral("0"));

    // A search looks through every page and hides the tabs.
    typeText(QStringLiteral("searchField"), QStringLiteral("хліб"));
    QTRY_VERIFY(!item(QStringLiteral("categoryTabs"))->isVisible());
    const QString wheat = m_fixture->product(QStringLiteral("Хліб «Український» 750 г"))->code;
    const QString rye = m_fixture->product(QStringLiteral("Хліб житній «Бородинський» 400 г"))->code;
    // The row of the second bread shows that the search has been applied, and only then are the
    // rows tapped.
    QTRY_VERIFY(item(QStringLiteral("productRow_") + rye));
    // Two wheat loaves at 32.00 and one rye loaf at 29.90 make the 93.90 expected below. Tapping
    // wheat again after rye shows that a repeated tap raises the existing line to "2".
    tap(QStringLiteral("productRow_") + wheat);
    tap(QStringLiteral("productRow_") + rye);
    tap(QStringLiteral("productRow_") + wheat);

    QTRY_COMPARE(item(QStringLiteral("cartButton"))->property("text").toString(),
                 QStringLiteral("93.90 грн"));
    QCOMPARE(m_fixture->till.config.sale.cart().value(wheat), QStringLiteral("2"));
    QQuickItem *quantity =
        findItem(item(QStringLiteral("productRow_") + wheat), QStringLiteral("cartQuantity"));
    QVERIFY(quantity && quantity->isVisible());
    QCOMPARE(quantity->property("text").toString(), QStringLiteral("2 X "));
    QVERIFY(m_fixture->till.dialogs.shown.isEmpty());
}

// A weighed product under excise duty: the keypad opens for its weight and the label dialog comes
// over it; the scanner's Cyrillic letters arrive in Latin ones, then the weight is typed.
void TestDashBoardView::weighedExciseGoodAsksItsLabelOverTheKeypad() {
    openLoadedDashboard();
    Config &config = m_fixture->till.config;
    // Taken after the load, because loading replaces the goods in the cache that this reference
    // points into.
    const Product &apples = *m_fixture->product(QStringLiteral("Яблука Гала"));
    setExciseRate(config, apples.tax_group, QStringLiteral("5"));
    QTRY_VERIFY(item(QStringLiteral("productTile_") + apples.code));

    tap(QStringLiteral("productTile_") + apples.code);

    QTRY_VERIFY(item(QStringLiteral("keyConfirm")));
    // Searched from the window's root, because the current view is now the keypad and the label
    // field belongs to a dialog above it.
    QQuickItem *field = findItem(m_rig->shell.window()->contentItem(), QStringLiteral("exciseLabelField"));
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible() && field->hasActiveFocus());
    // On a Ukrainian keyboard Ф and І sit on the keys of A and S, so a scanner typing "AS1" under
    // that layout delivers "ФІ1". The field turns it back.
    typeKeys(QStringLiteral("ФІ1"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("AS1"));
    QTest::keyClick(m_rig->shell.window(), Qt::Key_Return);
    QTRY_VERIFY(!field->isVisible());
    QCOMPARE(config.sale.exciseLabels().value(apples.code), QStringList{QStringLiteral("AS1")});
    // The cart line already exists with a weight of zero while the keypad is open; confirming the
    // weight replaces it.
    QCOMPARE(config.sale.cart().value(apples.code), QStringLiteral("0"));

    // The digits 3, 5 and 0 are thousandths, so they give "0.350". tap() finds the keys because
    // the keypad is the current view.
    for (const char *key : {"key3", "key5", "key0", "keyConfirm"})
        tap(QString::fromLatin1(key));
    QTRY_VERIFY(state());
    QCOMPARE(config.sale.cart().value(apples.code), QStringLiteral("0.350"));
    // 42.90 times 0.35 is 15.015, exactly on half a cent. The expected text goes through the
    // application's own rounding, so it does not depend on how the product falls in floating
    // point.
    QTRY_COMPARE(item(QStringLiteral("cartButton"))->property("text").toString(),
                 num::fixed(num::centRound(42.9 * 0.35), 2) + QStringLiteral(" грн"));
}

// A counted excise product tapped twice: its label dialog closed by a tap outside, then by the back
// action, ends that unit's entry without a label, and the next tap brings the dialog up again.
void TestDashBoardView::closingTheExciseDialogEndsItsEntry() {
    openLoadedDashboard();
    Config &config = m_fixture->till.config;
    const Product &bread = *m_fixture->product(QStringLiteral("Хліб «Український» 750 г"));
    setExciseRate(config, bread.tax_group, QStringLiteral("5"));
    typeText(QStringLiteral("searchField"), QStringLiteral("Український"));
    const QString tile = QStringLiteral("productTile_") + bread.code;
    QTRY_VERIFY(item(tile));
    QObject *dialog =
        m_rig->shell.navigator().currentView()->findChild<QObject *>(QStringLiteral("exciseLabelDialog"));
    QVERIFY(dialog);

    for (int unit = 1; unit <= 2; ++unit) {
        tap(tile);
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The pointer clears itself if the entry is destroyed, so the wait below accepts both an
        // entry that is over and one that is already gone.
        const QPointer<ExciseLabelEntry> entry = state()->exciseEntry();
        QVERIFY(entry);
        // A point in the window's corner lies outside the dialog and closes it the first time;
        // Escape stands for the back action the second time.
        if (unit == 1)
            QTest::mouseClick(m_rig->shell.window(), Qt::LeftButton, {}, QPoint(4, 4));
        else
            QTest::keyClick(m_rig->shell.window(), Qt::Key_Escape);
        // All three waits are needed before the next round: the entry has ended, the state has let
        // go of it, and the dialog no longer covers the tile.
        QTRY_VERIFY(!entry || entry->isOver());
        QTRY_VERIFY(!state()->exciseEntry());
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The unit stays in the cart although its label was not entered: "1" after the first
        // round, "2" after the second.
        QCOMPARE(config.sale.cart().value(bread.code), QString::number(unit));
    }
    QVERIFY(config.sale.exciseLabels().value(bread.code).isEmpty());
}

void TestDashBoardView::drawerShowsTheCashierAndSignsOut() {
    openLoadedDashboard();
    TillFixture &till = m_fixture->till;
    tap(QStringLiteral("drawerButton"));
    QObject *drawer = m_rig->shell.navigator().currentView()->findChild<QObject *>(QStringLiteral("drawer"));
    QVERIFY(drawer);
    QTRY_VERIFY(drawer->property("opened").toBool());
    // A drawer is a popup whose content is shown in the window's overlay, so its lines are
    // searched from its own content item and not through item().
    auto *content = drawer->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    const auto textOf = [&](const QString &name) {
        QQuickItem *line = findItem(content, name);
        return line ? line->property("text").toString() : QStringLiteral("<none>");
    };
    QCOMPARE(textOf(QStringLiteral("cashierLine")), QStringLiteral("Олена Коваль"));
    QCOMPARE(textOf(QStringLiteral("terminalLine")), QStringLiteral("Каса 1 "));

    // The cabinet opens in the browser and the drawer stays.
    QQuickItem *cabinet = findItem(content, QStringLiteral("cabinetEntry"));
    QVERIFY(cabinet);
    clickCentre(m_rig->shell.window(), *cabinet);
    // The launcher only records the address, so no browser opens during the test.
    QTRY_COMPARE(till.urlLauncher.launched.size(), 1);
    QCOMPARE(till.urlLauncher.launched.first().path(),
             till.settings.cabinetUrl.path() + QStringLiteral("/reports"));
    QVERIFY(drawer->property("opened").toBool());

    QQuickItem *logout = findItem(content, QStringLiteral("logoutEntry"));
    QVERIFY(logout);
    clickCentre(m_rig->shell.window(), *logout);
    // Signing out has to end on the login screen, recognised by the type of its state object.
    QTRY_VERIFY(m_rig->shell.navigator().currentView() &&
                qobject_cast<LoginState *>(
                    m_rig->shell.navigator().currentView()->property("state").value<QObject *>()));
    // A depth of one means that the dashboard was replaced, so there is no way back to it from the
    // login screen.
    QCOMPARE(m_rig->shell.navigator().depth(), 1);
    // Of the stored preferences only the one under authKey survives the sign-out, and the session
    // in memory is emptied as well.
    QCOMPARE(till.preferences.keys(), QStringList{prefKeys::authKey});
    QVERIFY(till.config.session.cashierName().isEmpty());
}

TOVIRA_TEST_MAIN(TestDashBoardView)
#include "tst_dashBoardView.moc"
