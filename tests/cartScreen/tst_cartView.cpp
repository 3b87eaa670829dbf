/*
 * Drives the cart and discount screens in a real window with synthetic mouse and key events, then
 * checks what the items show. Before each test a new AppFixture, which holds the sale, and a new
 * ViewRig, which holds the shell, are built and joined. Items are looked up by name in the view
 * now on top of the stack, so after a navigation a test waits for the stack to settle before it
 * looks anything up.
 */
#include "common/shell.h"
#include "fixtures/appFixture.h"
#include "fixtures/cartFixture.h"
#include "fixtures/viewRig.h"
#include "screens.h"
#include "support/quickItems.h"
#include "support/testMain.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;
using namespace tovira::cartTest;
using tovira::test::findItem;

namespace {

// A null item counts as not showing. isVisible already covers hidden parents, while opacity is the
// item's own value.
bool showing(const QQuickItem *item) {
    return item && item->isVisible() && item->opacity() > 0;
}

} // namespace

// The cart and the discount screens on the real views, driven with the mouse as on a desktop till.
class TestCartView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void removeALineThenDiscountTheCheck();
    void percentSwitchSlidesToAmount();

private:
    QQuickItem *top() const { return m_rig->shell.navigator().currentView(); }
    QQuickItem *item(const QString &name) const { return findItem(top(), name); }
    QString text(const QString &name) const;
    void tap(QQuickItem *target);
    void swipe(QQuickItem *target, qreal fromX, qreal toX);
    void waitForStack();

    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<ViewRig> m_rig;
};

void TestCartView::init() {
    m_app = std::make_unique<AppFixture>();
    m_rig = std::make_unique<ViewRig>();
    QString errors;
    QVERIFY2(m_rig->load(errors), qPrintable(errors));
    QVERIFY(QTest::qWaitForWindowActive(m_rig->shell.window()));
    // The views must have loaded before this. The app is given the shell's own navigator and
    // dialogs, so the screens move the real stack.
    m_rig->attach(productionScreens(), m_app->withSeams(m_rig->shell.navigator(), m_rig->shell.dialogs()));
}

void TestCartView::cleanup() {
    // The rig goes first, because its screens were attached with objects from m_app.
    m_rig.reset();
    m_app.reset();
}

QString TestCartView::text(const QString &name) const {
    QQuickItem *found = item(name);
    // A missing item gives a text such as "<no totalLabel>", so a failed compare names what was
    // not found.
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

void TestCartView::tap(QQuickItem *target) {
    QVERIFY(target);
    test::clickCentre(m_rig->shell.window(), *target);
}

// A mouse drag across `target` from fromX to toX (fractions of its width), in small steps.
void TestCartView::swipe(QQuickItem *target, qreal fromX, qreal toX) {
    QVERIFY(target);
    QQuickWindow *window = m_rig->shell.window();
    const auto at = [&](qreal x) {
        return target->mapToScene(QPointF(target->width() * x, target->height() / 2)).toPoint();
    };
    QTest::mousePress(window, Qt::LeftButton, {}, at(fromX));
    const int steps = 10;
    for (int step = 1; step <= steps; ++step) {
        // From 0.8 to 0.2 each step moves 0.06 of the width: step 5 is at 0.5 and step 10 at toX,
        // where the button is released.
        QTest::mouseMove(window, at(fromX + (toX - fromX) * step / steps), 10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(toX), 10);
}

void TestCartView::waitForStack() {
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());
}

void TestCartView::removeALineThenDiscountTheCheck() {
    fillCart(m_app->config, {{"A", "10.00", "3"}, {"B", "25.50", "1"}, {"D", "20.00", "1"}});
    m_rig->shell.navigator().replaceAll(ScreenId::Cart);
    waitForStack();
    // 3 x 10.00 + 25.50 + 20.00 = 75.50.
    QCOMPARE(text("totalLabel"), "Всього 75.50грн");
    QCOMPARE(text("discountButton"), "Додати знижку");
    QVERIFY(!showing(item("toPayLabel")));

    // The rows are made a few at a time once the view shows.
    QTRY_VERIFY(item("cartLine-B"));
    QQuickItem *lineB = item("cartLine-B");
    swipe(lineB, 0.8, 0.2);
    QQuickItem *remove = findItem(lineB, "removeLineAction");
    QTRY_VERIFY(showing(remove));
    tap(remove);

    // The row is looked up by name again, since lineB may be deleted together with its line.
    QTRY_VERIFY(!item("cartLine-B"));
    QCOMPARE(m_app->config.sale.cart().keys(), QStringList({"A", "D"}));
    QCOMPARE(text("totalLabel"), "Всього 50.00грн");

    QQuickItem *cart = top();
    tap(item("discountButton"));
    QTRY_VERIFY(top() != cart);
    waitForStack();
    QQuickItem *field = item("figureField");
    QVERIFY(field);
    // Nothing clicks the field: it has to take the focus by itself, and the keys sent to the
    // window below depend on that.
    QTRY_VERIFY(field->hasActiveFocus());
    for (const char key : {'1', '0'})
        QTest::keyClick(m_rig->shell.window(), key);
    QCOMPARE(field->property("text").toString(), "10");
    tap(item("applyButton"));

    // Comparing pointers shows that the same cart view came back, not a new one built in its
    // place.
    QTRY_COMPARE(top(), cart);
    // 10 percent of the remaining 50.00 is 5.00, which leaves 45 to pay.
    QTRY_COMPARE(text("discountButton"), "Знижка: 5.00");
    QVERIFY(showing(item("toPayLabel")));
    QCOMPARE(text("toPayLabel"), "До сплати: 45.0 грн");
    QVERIFY(showing(item("clearDiscountButton")));
}

void TestCartView::percentSwitchSlidesToAmount() {
    fillCart(m_app->config, {{"A", "10.00", "3"}});
    replaceAllScreens<ScreenId::AddDiscount>(m_rig->shell.navigator(), DiscountArgs{{true, ""}, QString()});
    waitForStack();
    QQuickItem *toggle = item("percentSwitch");
    QVERIFY(toggle);
    QQuickItem *knob = findItem(toggle, "knob");
    QVERIFY(knob);
    QCOMPARE(item("figureField")->property("placeholderText").toString(), "0 %");
    QVERIFY(toggle->property("showsPercent").toBool());
    QCOMPARE(knob->x(), toggle->width() - 4 - knob->width());

    tap(toggle);

    QTRY_VERIFY(toggle->property("showsAmount").toBool());
    // This compare does not wait, so showsAmount may turn true only once the knob rests at its
    // left end, 4 from the edge.
    QCOMPARE(knob->x(), 4.0);
    QVERIFY(!toggle->property("showsPercent").toBool());
    QCOMPARE(item("figureField")->property("placeholderText").toString(), "0.00");
    QCOMPARE(findItem(toggle, "pill")->property("color").value<QColor>(), QColor("#9E9E9E"));
}

TOVIRA_TEST_MAIN(TestCartView)
#include "tst_cartView.moc"
