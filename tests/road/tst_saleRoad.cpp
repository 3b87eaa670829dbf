// The road every sale takes, on the real views in the real main window against the local back office:
// signed in, goods tapped on the dashboard, the cart, paid in cash with change or split with a card
// type, the completion screen with its QR code, the receipt printed, and the next sale started on an
// empty cart, on a screen stack that does not grow from sale to sale.
#include "cart/cartActivityState.h"
#include "common/printerReceiptPrinting.h"
#include "complete/completeActivityState.h"
#include "fixtures/tillFixture.h"
#include "fixtures/viewRig.h"
#include "keyboard/keyboardActivityState.h"
#include "payment/paymentActivityState.h"
#include "platform/printer/printerFactory.h"
#include "road/tillSecrets.h"
#include "sales/saleJournal.h"
#include "sales/salesOperations.h"
#include "screens.h"
#include "support/quickItems.h"
#include "support/testMain.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;
using tovira::test::findItem;

class TestSaleRoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saleToTheNextSale_data();
    void saleToTheNextSale();
    void nextSalesLeaveOnlyTheDashboard();

private:
    QQuickItem *top() const { return m_rig->shell.navigator().currentView(); }
    QQuickItem *item(const QString &objectName) const { return findItem(top(), objectName); }
    QString text(const QString &objectName) const;
    template <class State> State *state() const;
    void tap(const QString &objectName);
    // Waits until the screen of `State` is on top, settled, and takes taps.
    template <class State> void waitFor();
    void ringUp(const QString &search, const QStringList &names);
    void pay(const QStringList &steps);
    // Bread paid in cash at the amount proposed, up to the completion screen; each view it passed
    // through (the dashboard, the cart, the payment screen) is appended to `passed`.
    void sellBreadForCash(QList<QPointer<QQuickItem>> &passed);
    static QStringList described(const QList<Payment> &payments);

    std::unique_ptr<test::SecretWatch> m_console;
    std::unique_ptr<DashboardFixture> m_shop;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SaleJournal> m_journal;
    PrinterSetup m_printer;
    std::unique_ptr<PrinterReceiptPrinting> m_receipt;
    std::unique_ptr<ViewRig> m_rig;
};

void TestSaleRoad::init() {
    m_console = std::make_unique<test::SecretWatch>();
    m_shop = std::make_unique<DashboardFixture>();
    QVERIFY(m_shop->signIn());
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_journal = std::make_unique<SaleJournal>(m_folder->filePath(QStringLiteral("sales")));
    // The shop's printer is a file here: the till writes the receipt's ESC/POS into it.
    TillFixture &till = m_shop->till;
    till.settings.printer = QStringLiteral("file:") + m_folder->filePath(QStringLiteral("receipts.bin"));
    till.settings.receiptFooter = QStringLiteral("tovira.example/till");
    m_printer = makeReceiptPrinter(till.settings);
    QVERIFY2(m_printer.printer, qPrintable(m_printer.error));
    m_receipt = std::make_unique<PrinterReceiptPrinting>(*m_printer.printer, till.settings.receiptFooter,
                                                         till.dialogs);

    m_rig = std::make_unique<ViewRig>();
    QString errors;
    QVERIFY2(m_rig->load(errors), qPrintable(errors));
    AppContext context{till.config,
                       till.api,
                       till.settings,
                       &till.preferences,
                       till.connectivity,
                       till.urlLauncher,
                       m_rig->shell.navigator(),
                       till.dialogs};
    context.saleJournal = m_journal.get();
    context.receipt = m_receipt.get();
    m_rig->attach(productionScreens(), context);
    QVERIFY(QTest::qWaitForWindowActive(m_rig->shell.window()));
}

void TestSaleRoad::cleanup() {
    // Nothing the sale wrote to the console gives away a secret.
    if (!QTest::currentTestFailed())
        test::verifyNoSecretLogged(*m_console, m_shop->till);
    m_rig.reset();
    m_receipt.reset();
    m_printer = {};
    m_journal.reset();
    m_folder.reset();
    m_shop.reset();
    m_console.reset();
}

QString TestSaleRoad::text(const QString &objectName) const {
    QQuickItem *found = item(objectName);
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

template <class State> State *TestSaleRoad::state() const {
    QQuickItem *view = top();
    return view ? qobject_cast<State *>(view->property("state").value<QObject *>()) : nullptr;
}

void TestSaleRoad::tap(const QString &objectName) {
    // Rows made by the last change are placed at the next polish; a tap before it lands elsewhere.
    QVERIFY(QQuickTest::qWaitForPolish(m_rig->shell.window()));
    QTRY_VERIFY2(item(objectName) && item(objectName)->isVisible(), qPrintable(objectName));
    test::clickCentre(m_rig->shell.window(), *item(objectName));
}

template <class State> void TestSaleRoad::waitFor() {
    QTRY_VERIFY(state<State>());
    QTRY_VERIFY(!m_rig->shell.stack()->property("busy").toBool());
    // A screen's progress overlay takes every tap until it has faded out.
    if (QObject *overlay = top()->findChild<QObject *>(QStringLiteral("progressOverlay")))
        QTRY_VERIFY2_WITH_TIMEOUT(!overlay->property("visible").toBool(), State::staticMetaObject.className(),
                                  30000);
}

// The goods of `names` (each a tap) found by a search for `search` on the dashboard.
void TestSaleRoad::ringUp(const QString &search, const QStringList &names) {
    tap(QStringLiteral("searchField"));
    QTRY_VERIFY(item(QStringLiteral("searchField"))->hasActiveFocus());
    for (const QChar character : search)
        QTest::sendKeyEvent(QTest::Click, m_rig->shell.window(), Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    for (const QString &name : names) {
        const Product *product = m_shop->product(name);
        QVERIFY2(product, qPrintable(name));
        tap(QStringLiteral("productTile_") + product->code);
    }
}

// Each step "key=digits" chooses the payment type `key` and, with digits, types its amount on the
// keypad; without, the amount proposed (what is left to pay) stays.
void TestSaleRoad::pay(const QStringList &steps) {
    for (const QString &step : steps) {
        const QString key = step.section(u'=', 0, 0);
        const QString digits = step.section(u'=', 1);
        tap(QStringLiteral("payTypeCard_") + key);
        if (digits.isEmpty())
            continue;
        tap(QStringLiteral("paymentRow_") + key);
        waitFor<KeyboardActivityState>();
        for (const QChar digit : digits)
            tap(QStringLiteral("key") + digit);
        tap(QStringLiteral("keyConfirm"));
        waitFor<PaymentActivityState>();
    }
}

void TestSaleRoad::sellBreadForCash(QList<QPointer<QQuickItem>> &passed) {
    passed.append(top());
    ringUp(QStringLiteral("хліб"), {QStringLiteral("Хліб «Український» 750 г")});
    QTRY_COMPARE(text(QStringLiteral("cartButton")), QStringLiteral("32.00 грн"));
    tap(QStringLiteral("cartButton"));
    waitFor<CartActivityState>();
    passed.append(top());
    tap(QStringLiteral("payButton"));
    waitFor<PaymentActivityState>();
    passed.append(top());
    pay({QStringLiteral("1")});
    QTRY_COMPARE(text(QStringLiteral("payButton")), QStringLiteral("Сплатити 32.00"));
    tap(QStringLiteral("payButton"));
    waitFor<CompleteActivityState>();
}

// The payments of a check as "pay_code value", with "provided remains" when cash was handed over.
QStringList TestSaleRoad::described(const QList<Payment> &payments) {
    QStringList lines;
    for (const Payment &payment : payments) {
        QString line = QString::number(payment.pay_code) + u' ' + payment.value;
        if (!payment.provided.isEmpty())
            line += u' ' + payment.provided + u' ' + payment.remains;
        lines << line;
    }
    return lines;
}

void TestSaleRoad::saleToTheNextSale_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("rowChange");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("payments");

    QTest::newRow("cash with change") << QStringList{"1=10000"} << "Решта \n6.10"
                                      << "Решта\n 6.10" << QStringList{"0 93.90 100.00 6.10"};
    // Part in cash, the rest on the plain card type, which is proposed what is left.
    QTest::newRow("cash and card") << QStringList{"1=5000", "5="} << ""
                                   << "" << QStringList{"0 50.00 50.00 0.00", "1 43.90"};
}

void TestSaleRoad::saleToTheNextSale() {
    QFETCH(QStringList, steps);
    QFETCH(QString, rowChange);
    QFETCH(QString, change);
    QFETCH(QStringList, payments);
    TillFixture &till = m_shop->till;
    const QString wheat = QStringLiteral("Хліб «Український» 750 г");
    const QString rye = QStringLiteral("Хліб житній «Бородинський» 400 г");
    // Start-up finds the stored user name and opens the dashboard, which loads everything.
    m_rig->shell.navigator().replaceAll(ScreenId::Start);
    waitFor<DashBoardActivityState>();
    QTRY_VERIFY(!till.config.session.cashierName().isEmpty());
    ringUp(QStringLiteral("хліб"), {wheat, rye, wheat});
    QTRY_COMPARE(text(QStringLiteral("cartButton")), QStringLiteral("93.90 грн"));

    tap(QStringLiteral("cartButton"));
    waitFor<CartActivityState>();
    QTRY_COMPARE(text(QStringLiteral("totalLabel")), QStringLiteral("Всього 93.90грн"));
    tap(QStringLiteral("payButton"));
    waitFor<PaymentActivityState>();
    QTRY_VERIFY(item(QStringLiteral("emptyBody")) && item(QStringLiteral("emptyBody"))->isVisible());

    pay(steps);
    QTRY_COMPARE(text(QStringLiteral("payButton")), QStringLiteral("Сплатити 93.90"));
    QQuickItem *rowChangeLabel =
        findItem(item(QStringLiteral("paymentRow_1")), QStringLiteral("changeLabel"));
    QVERIFY(rowChangeLabel);
    QCOMPARE(rowChangeLabel->isVisible(), !rowChange.isEmpty());
    QCOMPARE(rowChangeLabel->property("text").toString(), rowChange);
    tap(QStringLiteral("payButton"));

    waitFor<CompleteActivityState>();
    QCOMPARE(text(QStringLiteral("paidLabel")), QStringLiteral("Сплачено\n93.90 грн"));
    QCOMPARE(item(QStringLiteral("changeLabel"))->isVisible(), !change.isEmpty());
    QCOMPARE(text(QStringLiteral("changeLabel")), change);
    QQuickItem *qr = item(QStringLiteral("qrPicture"));
    QVERIFY(qr && qr->isVisible());
    QTRY_COMPARE(qr->property("status").toInt(), 1); // Image.Ready
    QVERIFY(qr->property("implicitWidth").toInt() > 0);
    const Check issued = state<CompleteActivityState>()->args().check;
    QVERIFY(!issued.ordertaxnum.isEmpty());
    QCOMPARE(issued.sum, QStringLiteral("93.90"));
    QCOMPARE(described(issued.payments), payments);
    // VAT of 20 % within the price of the bread.
    QCOMPARE(issued.taxes.size(), 1);
    QCOMPARE(issued.taxes[0].prc + u' ' + issued.taxes[0].sum, QStringLiteral("20.00 15.65"));
    QVERIFY(till.config.sale.isEmpty());

    // The print button sends the issued check's receipt to the shop's printer.
    tap(QStringLiteral("printButton"));
    QFile receipts(m_folder->filePath(QStringLiteral("receipts.bin")));
    QTRY_VERIFY(receipts.exists() && receipts.size() > 0);
    QVERIFY(receipts.open(QIODevice::ReadOnly));
    const QByteArray job = receipts.readAll();
    for (const QString &expected : {issued.ordertaxnum, issued.fiscal_link, till.settings.receiptFooter})
        QVERIFY2(job.contains(expected.toLatin1()), qPrintable(expected));

    // The next sale starts on an empty cart, on a dashboard that takes taps at once.
    tap(QStringLiteral("newCheckButton"));
    waitFor<DashBoardActivityState>();
    QCOMPARE(text(QStringLiteral("cartButton")), QStringLiteral("0.00"));
    QVERIFY(till.config.sale.isEmpty());
    ringUp(QStringLiteral("хліб"), {wheat});
    QTRY_COMPARE(text(QStringLiteral("cartButton")), QStringLiteral("32.00 грн"));

    // One check at the back office, the journal's, and nothing said to the cashier on the way.
    const std::optional<Sales> day = QCoro::waitFor(getSales(till.api, {{"limit", "1"}, {"offset", "1"}}));
    QVERIFY(day);
    QCOMPARE(day->data.size(), 1);
    QCOMPARE(day->data[0].guid, issued.guid);
    QCOMPARE(day->data[0].sum, QStringLiteral("93.90"));
    const QList<JournalEntry> entries = m_journal->entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].state, JournalEntry::State::Issued);
    QCOMPARE(entries[0].guid, issued.guid);
    QVERIFY(till.dialogs.shown.isEmpty());
}

// Each "Новий чек" starts the next sale on a stack of one fresh dashboard: the screens of the sale
// before (its dashboard, cart and completion screen) are gone, not kept alive and redrawn behind it.
void TestSaleRoad::nextSalesLeaveOnlyTheDashboard() {
    QuickNavigator &navigator = m_rig->shell.navigator();
    navigator.replaceAll(ScreenId::Start);
    waitFor<DashBoardActivityState>();
    QTRY_VERIFY(!m_shop->till.config.session.cashierName().isEmpty());
    QList<QPointer<QQuickItem>> earlierViews;
    for (int sale = 0; sale < 2; ++sale) {
        sellBreadForCash(earlierViews);
        if (QTest::currentTestFailed())
            return;
        earlierViews.append(top());
        tap(QStringLiteral("newCheckButton"));
        waitFor<DashBoardActivityState>();
    }

    QCOMPARE(navigator.depth(), 1);
    QCOMPARE(m_rig->shell.stack()->property("depth").toInt(), 1);
    QVERIFY(state<DashBoardActivityState>());
    // The views that left are deleted, their states with them, once the stack is still.
    QTRY_VERIFY(std::none_of(earlierViews.cbegin(), earlierViews.cend(),
                             [](const QPointer<QQuickItem> &view) { return !view.isNull(); }));
    // The new dashboard takes the next sale at once, and nothing was said to the cashier on the way.
    ringUp(QStringLiteral("хліб"), {QStringLiteral("Хліб «Український» 750 г")});
    QTRY_COMPARE(text(QStringLiteral("cartButton")), QStringLiteral("32.00 грн"));
    QVERIFY(m_shop->till.dialogs.shown.isEmpty());
    QCOMPARE(m_journal->entries().size(), 2);
}

TOVIRA_TEST_MAIN(TestSaleRoad)
#include "tst_saleRoad.moc"
