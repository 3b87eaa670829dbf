// The stock movements in the real main window: a list too short to fill the page asks for the next
// page by itself, as a scroll to its end would; one that fills it waits for the scroll.
#include "fixtures/appFixture.h"
#include "fixtures/viewRig.h"
#include "people/stockPages.h"
#include "productDetails/productDetailsActivityState.h"
#include "screens.h"
#include "support/testMain.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;
using namespace tovira::test;

class PeopleViewsTest : public QObject {
    Q_OBJECT
private slots:
    void shortListAsksForMore_data();
    void shortListAsksForMore();
};

void PeopleViewsTest::shortListAsksForMore_data() {
    QTest::addColumn<QList<int>>("pages"); // movements on each page the service has
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("short pages, then nothing older") << QList<int>{2, 2, 0} << QStringList{"1", "2", "3"};
    QTest::newRow("a short page, then one that fills the view") << QList<int>{2, 30} << QStringList{"1", "2"};
    QTest::newRow("a first page that fills the view") << QList<int>{30} << QStringList{"1"};
}

void PeopleViewsTest::shortListAsksForMore() {
    QFETCH(QList<int>, pages);
    QFETCH(QStringList, asked);
    ScriptedHttpServer stock;
    AppFixture app(stockAt(stock));
    for (qsizetype page = 0; page < pages.size(); ++page)
        stock.enqueueJson(stockPage(pages[page], QDate(2026, 12, 15).addDays(-page).toString(Qt::ISODate)));
    // More than the view asks for: a request too many would be answered and show.
    stock.enqueueJson(stockPage(1, QStringLiteral("2026-11-01")));
    ViewRig rig;
    QString errors;
    QVERIFY2(rig.load(errors), qPrintable(errors));
    rig.attach(productionScreens(), app.withSeams(rig.shell.navigator(), app.dialogs));
    QVERIFY(QTest::qWaitForWindowExposed(rig.shell.window()));

    Product tracked;
    tracked.code = QStringLiteral("104");
    tracked.id = QStringLiteral("id-104");
    tracked.track = QStringLiteral("1");
    rig.shell.navigator().replaceAll(ScreenId::ProductDetails,
                                     QVariant::fromValue(ProductDetailsArgs{tracked}));

    QTRY_COMPARE_WITH_TIMEOUT(askedOffsets(stock), asked, 20000);
    QQuickItem *view = rig.shell.navigator().currentView();
    QVERIFY(view);
    auto *state = qobject_cast<ProductDetailsActivityState *>(view->property("state").value<QObject *>());
    QVERIFY(state);
    QTRY_VERIFY(!state->fetching());
    // Laid out and settled: nothing more is asked for until the cashier scrolls.
    QTest::qWait(300);
    QCOMPARE(askedOffsets(stock), asked);
    QVERIFY(app.dialogs.shown.isEmpty());
}

TOVIRA_TEST_MAIN(PeopleViewsTest)
#include "tst_peopleViews.moc"
