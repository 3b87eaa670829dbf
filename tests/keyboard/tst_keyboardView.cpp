/*
 * Opens the number keypad with a starting weight of 0.000 and checks its layout, its taps and its
 * indifference to a hardware keyboard. init() builds a new program context and window for each
 * test and waits until the keypad stands still, since the tests measure and click by real
 * geometry. They reach the QML items by objectName and read the outcome in two places: the text
 * and colour of those items, and the steps kept by the recording navigator. As a confirmed value
 * is only recorded there, the keypad stays open and can still be examined.
 */
#include "common/shell.h"
#include "fixtures/appFixture.h"
#include "fixtures/viewRig.h"
#include "keyboard/keyboardActivityState.h"
#include "screens.h"
#include "support/testMain.h"

#include <QColor>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Refers to the statically linked QML module, which the linker could otherwise drop, leaving its
// types unknown to the engine.
Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;

using Move = RecordingNavigator::Move;

// The keypad on the real main window, tapped with the mouse; its own moves go to the recording
// navigator.
class TestKeyboardView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysFillTheLowerPartInEqualShares();
    void tapsTypeAndConfirm();
    void hardwareKeysTypeNothing();

private:
    QQuickItem *item(const char *objectName) const;
    void tap(const char *objectName);
    QString shownValue() const { return item("value")->property("text").toString(); }
    QColor tickColour() const { return item("confirmIcon")->property("color").value<QColor>(); }

    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<ViewRig> m_rig;
    // Borrowed from the window's navigator: set by init() and valid only as long as m_rig lives.
    QQuickItem *m_view = nullptr;
};

void TestKeyboardView::init() {
    m_app = std::make_unique<AppFixture>();
    m_rig = std::make_unique<ViewRig>();
    QString errors;
    QVERIFY2(m_rig->load(errors), qPrintable(errors));
    // Two navigators are in play. The keypad gets the recording one through its context, while the
    // shell's own navigator, used below, puts the keypad on the screen. Opening it therefore
    // leaves the recorded steps empty.
    m_rig->attach(productionScreens(), m_app->withSeams(m_app->navigator, m_rig->shell.dialogs()));
    QVERIFY(QTest::qWaitForWindowActive(m_rig->shell.window()));

    const KeyboardParams weight{.title = "Яблука Голден",
                                .hint = "Кількість, кг",
                                .value = "0.000",
                                .isDecimal = true,
                                .fractionDigits = 3};
    replaceAllScreens<ScreenId::Keyboard>(m_rig->shell.navigator(), weight);
    m_view = m_rig->shell.navigator().currentView();
    QVERIFY(m_view);
    // While the stack is busy with its transition the view may still be moving, and a click aimed
    // at a key's centre could miss it.
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());
    // Drawing a frame lays out the grid of keys before they are measured or tapped.
    m_rig->shell.window()->grabWindow();
}

void TestKeyboardView::cleanup() {
    // The rig goes first, because the view in it was built on the context that m_app provides.
    m_rig.reset();
    m_app.reset();
    m_view = nullptr;
}

namespace {

// Searched through the drawn items: delegates of a Repeater are not QObject children of the view.
QQuickItem *findDrawn(QQuickItem *root, QLatin1String objectName) {
    // Depth first, starting with the root itself; the first match wins, so a name used twice
    // yields the earlier item.
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findDrawn(child, objectName))
            return found;
    return nullptr;
}

} // namespace

QQuickItem *TestKeyboardView::item(const char *objectName) const {
    QQuickItem *found = findDrawn(m_view, QLatin1String(objectName));
    // QVERIFY cannot be used in a function that returns a value. Ending the program here lets
    // callers use the result without a null check.
    if (!found)
        qFatal("The keypad has no item %s", objectName);
    return found;
}

void TestKeyboardView::tap(const char *objectName) {
    const QQuickItem *key = item(objectName);
    // Scene coordinates are what the window expects for a click, however deeply the key is nested.
    const QPointF centre = key->mapToScene(QPointF(key->width() / 2, key->height() / 2));
    QTest::mouseClick(m_rig->shell.window(), Qt::LeftButton, {}, centre.toPoint());
}

void TestKeyboardView::keysFillTheLowerPartInEqualShares() {
    const QQuickItem *keys = item("keys");
    QCOMPARE(keys->width(), m_view->width());
    QVERIFY(keys->height() > m_view->height() / 2);
    for (const char *name : {"key1", "key5", "key9", "keyBackspace", "key0", "keyConfirm"}) {
        // A third of the width and a quarter of the height mean three columns by four rows with no
        // gaps: a grid 360 wide has keys 120 wide.
        QCOMPARE(item(name)->width(), keys->width() / 3);
        QCOMPARE(item(name)->height(), keys->height() / 4);
    }
    // Mapped into the grid's coordinates, the confirm key must end exactly in the bottom right
    // corner, so no strip is left over there.
    const QRectF confirm = item("keyConfirm")->mapRectToItem(keys, item("keyConfirm")->boundingRect());
    QCOMPARE(confirm.bottomRight(), QPointF(keys->width(), keys->height()));
}

void TestKeyboardView::tapsTypeAndConfirm() {
    const QColor grey("#9e9e9e"), deepOrange("#ff5722");
    QCOMPARE(shownValue(), "0.000");
    QCOMPARE(item("hint")->property("text").toString(), "Кількість, кг");
    QCOMPARE(tickColour(), grey);

    // With the value still at zero the tick is grey and confirming makes no move.
    tap("keyConfirm");
    QVERIFY(m_app->navigator.steps.isEmpty());

    // Digits enter at the right and push the others left: 0.003, 0.035, 0.350. Backspace shifts
    // back to 0.035, and the next 0 restores 0.350.
    tap("key3");
    tap("key5");
    tap("key0");
    QCOMPARE(shownValue(), "0.350");
    QCOMPARE(tickColour(), deepOrange);
    tap("keyBackspace");
    QCOMPARE(shownValue(), "0.035");
    tap("key0");

    tap("keyConfirm");
    QCOMPARE(m_app->navigator.steps.size(), 1);
    QCOMPARE(m_app->navigator.steps.first().move, Move::Pop);
    // The result is the text as shown, with its trailing zero, and not a number.
    QCOMPARE(m_app->navigator.steps.first().value, ScreenResult(QVariant(QStringLiteral("0.350"))));
}

// A tapped key must not keep the focus, or Space and Enter would press it again.
void TestKeyboardView::hardwareKeysTypeNothing() {
    // Starts from a value other than zero, so that a working Backspace or a repeated 7 (0.077)
    // would show.
    tap("key7");
    QCOMPARE(shownValue(), "0.007");
    QWindow *window = m_rig->shell.window();
    for (const Qt::Key key : {Qt::Key_5, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,
                              Qt::Key_Period, Qt::Key_Comma})
        QTest::keyClick(window, key);
    // Had both 5 and Backspace worked above, they would cancel out (0.075, then 0.007 again).
    // These further digits would still change the value.
    for (const char typed : {'1', '2', '.', '5'})
        QTest::keyClick(window, typed);
    QCOMPARE(shownValue(), "0.007");
    QVERIFY(m_app->navigator.steps.isEmpty());
}

TOVIRA_TEST_MAIN(TestKeyboardView)
#include "tst_keyboardView.moc"
