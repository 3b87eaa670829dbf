// The day's checks and the check view in the real main window against the local back office: the
// overlay while the list loads, a tap into the check, its receipt printed again and its refund.
#include "cart/cartActivityState.h"
#include "common/saleSeams.h"
#include "common/shell.h"
#include "fixtures/historyDesk.h"
#include "fixtures/viewRig.h"
#include "saleView/saleActivityState.h"
#include "sales/salesActivityState.h"
#include "screens.h"
#include "support/quickItems.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// The linker drops a statically linked QML module unless something refers to its plugin class;
// this line does, so the window's QML can import it.
Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;
using namespace tovira::test;

class HistoryViewsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fromTheListToTheRefund();

private:
    QQuickItem *item(const QString &objectName) const;
    template <typename State> State *shownState() const;
    void tap(const QString &objectName);

    std::unique_ptr<HistoryDesk> m_desk;
    // Made once with the test object and not renewed by init(), so what it records would carry
    // over into a further slot.
    RecordingReceiptPrinting m_receipts;
    std::unique_ptr<ViewRig> m_rig;
};

// The desk comes first because the context is built from its till; the rig must exist before its
// navigator can go into that context.
void HistoryViewsTest::init() {
    m_desk = std::make_unique<HistoryDesk>();
    QVERIFY(m_desk->ready());
    m_rig = std::make_unique<ViewRig>();
    QString errors;
    QVERIFY2(m_rig->load(errors), qPrintable(errors));
    TillFixture &till = m_desk->till;
    AppContext context{till.config,
                       till.api,
                       till.settings,
                       &till.preferences,
                       till.connectivity,
                       till.urlLauncher,
                       m_rig->shell.navigator(),
                       till.dialogs};
    context.receipt = &m_receipts;
    m_rig->attach(productionScreens(), context);
    QVERIFY(QTest::qWaitForWindowActive(m_rig->shell.window()));
}

void HistoryViewsTest::cleanup() {
    // The rig goes first: its screens were given a context that points into the desk's till.
    m_rig.reset();
    m_desk.reset();
}

QQuickItem *HistoryViewsTest::item(const QString &objectName) const {
    return findItem(m_rig->shell.navigator().currentView(), objectName);
}

// Null both when no view is shown and when the view's state is of another class, so QTRY_VERIFY on
// it waits for the right screen to come up.
template <typename State> State *HistoryViewsTest::shownState() const {
    QQuickItem *view = m_rig->shell.navigator().currentView();
    return view ? qobject_cast<State *>(view->property("state").value<QObject *>()) : nullptr;
}

// The target itself is not waited for: it must exist and be visible once the stack and the overlay
// have settled. A failed check returns from tap() only; the caller runs on with the failure
// recorded.
void HistoryViewsTest::tap(const QString &objectName) {
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());
    // The overlay takes every tap until it has faded out.
    if (QObject *overlay =
            m_rig->shell.navigator().currentView()->findChild<QObject *>(QStringLiteral("progressOverlay")))
        QTRY_VERIFY(!overlay->property("visible").toBool());
    QQuickItem *target = item(objectName);
    QVERIFY2(target && target->isVisible(), qPrintable(objectName));
    clickCentre(m_rig->shell.window(), *target);
}

void HistoryViewsTest::fromTheListToTheRefund() {
    Config &config = m_desk->till.config;
    config.sale.putLine(m_desk->code(QStringLiteral("Рис довгозерновий 1 кг")), "2");
    // Paid with exactly the cart's total; the view, the receipt and the refund are later compared
    // with this check's guid.
    const std::optional<Check> sold = m_desk->sellCart({cash(m_desk->cartTotal())});
    QVERIFY(sold);
    // Emptied so that the total read at the end comes from the refund, not from this sale.
    config.clearCart();

    // The list's load is held back so the overlay can be seen over the screen being built.
    m_desk->server.failNext(QStringLiteral("check/get_checks"), backoffice::Failure::delay(2000));
    // The delay is set before the screen opens because it applies to the next request. Its 2000 ms
    // ends well within the five seconds QTRY_VERIFY waits by default.
    m_rig->shell.navigator().replaceAll(ScreenId::Sales);
    QTRY_VERIFY(shownState<SalesActivityState>());
    QObject *overlay =
        m_rig->shell.navigator().currentView()->findChild<QObject *>(QStringLiteral("progressOverlay"));
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->property("visible").toBool());
    QTRY_VERIFY(!shownState<SalesActivityState>()->loading());
    QTRY_VERIFY(!overlay->property("visible").toBool());

    tap(QStringLiteral("typeName"));
    QTRY_VERIFY(shownState<SaleActivityState>());
    SaleActivityState *view = shownState<SaleActivityState>();
    QTRY_VERIFY(!view->loading());
    QCOMPARE(view->check().guid, sold->guid);
    QCOMPARE(view->lines().size(), 1);

    tap(QStringLiteral("printButton"));
    QTRY_COMPARE(m_receipts.printed.size(), 1);
    QCOMPARE(m_receipts.printed[0].guid, sold->guid);

    tap(QStringLiteral("refundButton"));
    QTRY_VERIFY(shownState<CartActivityState>());
    QVERIFY(config.sale.isRefund());
    QCOMPARE(config.sale.refundFrom(), sold->guid);
    // Both sides are texts, so the check's sum is parsed and written again with two decimals
    // before they are compared.
    QCOMPARE(m_desk->cartTotal(), num::fixed(*num::parse(sold->sum), 2));
    QVERIFY(m_desk->till.dialogs.shown.isEmpty());
}

TOVIRA_TEST_MAIN(HistoryViewsTest)
#include "tst_historyViews.moc"
