// The day's checks and the check view through their state classes: the grouping under date
// headings, the rows' texts, the loads against the local back office, and the refund that the
// check view starts.
#include "common/saleSeams.h"
#include "fixtures/appFixture.h"
#include "fixtures/historyDesk.h"
#include "fixtures/products.h"
#include "saleView/refundStart.h"
#include "saleView/saleActivityState.h"
#include "sales/saleRowTexts.h"
#include "sales/salesActivityState.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QTest>
#include <QUrlQuery>

using namespace tovira;

namespace {

const QString rice = QStringLiteral("Рис довгозерновий 1 кг");
const QString coffee = QStringLiteral("Кава мелена «Ambassador» 225 г");
const QString transferTitle = QStringLiteral("Помилка передачі данних ...");

Sale saleAt(const QString &created) {
    Sale sale;
    sale.created = created;
    sale.operation_type = QStringLiteral("Продажа");
    return sale;
}

// The items as "H:<heading>" and "S:<created>".
QStringList describe(const QList<ListItem> &items) {
    QStringList described;
    for (const ListItem &item : items) {
        if (const auto *heading = std::get_if<HeadingItem>(&item))
            described.append(QStringLiteral("H:") + headingText(heading->heading));
        else if (const auto *sale = std::get_if<Sale>(&item))
            described.append(QStringLiteral("S:") + sale->created);
    }
    return described;
}

SaleProduct lineOf(const QString &code, const QString &quantity, const QString &price,
                   const QString &discount, const QStringList &labels = {}) {
    SaleProduct line;
    line.product = line.code = code;
    line.product_name = code;
    line.quantity = quantity;
    line.price = price;
    line.discount_sum = discount;
    line.excise_labels = labels;
    return line;
}

Product productOf(const QString &code, const QString &price) {
    return fixtures::goods(code, code, price);
}

// The history record of the check with that guid, as the list shows it.
std::optional<Sale> listed(HistoryDesk &desk, const QString &guid) {
    SalesActivityState list(desk.till.context);
    QCoro::waitFor(list.getsalesapi());
    for (const ListItem &item : list.items())
        if (const auto *sale = std::get_if<Sale>(&item); sale && sale->guid == guid)
            return *sale;
    return std::nullopt;
}

// A check view of `sale` with its check loaded.
std::unique_ptr<SaleActivityState> openedCheck(HistoryDesk &desk, const Sale &sale) {
    auto view = std::make_unique<SaleActivityState>(desk.till.context, SaleArgs{sale});
    view->start();
    return QTest::qWaitFor([&] { return !view->loading(); }) ? std::move(view) : nullptr;
}

} // namespace

class HistoryScreensTest : public QObject {
    Q_OBJECT

private slots:
    void groupsUnderDateHeadings_data();
    void groupsUnderDateHeadings();
    void rowTexts_data();
    void rowTexts();
    void listLoadsTheDaysChecks();
    void emptyDayAndTransferError();
    void failedRefreshKeepsTheList();
    void checkViewTexts();
    void messageLinkKeepsItsTexts();
    void refundRrn_data();
    void refundRrn();
    void emptyCheckRefund();
    void refundGathersLinesAtSoldPrices();
    void refundQuantityOnlyGoesDown();
    void refundPaysBackWhatWasPaid();
    void printsTheLoadedCheck_data();
    void printsTheLoadedCheck();
};

void HistoryScreensTest::groupsUnderDateHeadings_data() {
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("a day back in two runs")
        << QStringList{"2024-05-02 10:00:00", "2024-05-02 09:00:00", "2024-05-01 18:00:00",
                       "2024-05-02 08:00:00"}
        << QStringList{"H:2024.05.02",         "S:2024-05-02 10:00:00", "S:2024-05-02 09:00:00",
                       "H:2024.05.01",         "S:2024-05-01 18:00:00", "H:2024.05.02",
                       "S:2024-05-02 08:00:00"};
    QTest::newRow("no blank: the whole text") << QStringList{"2024-05-02", "2024-05-02"}
                                              << QStringList{"H:2024.05.02", "S:2024-05-02", "S:2024-05-02"};
    QTest::newRow("not a date: shown as sent")
        << QStringList{"вчора 10:00"} << QStringList{"H:вчора", "S:вчора 10:00"};
}

void HistoryScreensTest::groupsUnderDateHeadings() {
    QFETCH(QStringList, created);
    QFETCH(QStringList, items);
    QList<Sale> sales;
    for (const QString &moment : created)
        sales.append(saleAt(moment));
    QList<ListItem> listed;
    QString lastHeading;
    appendUnderHeadings(listed, lastHeading, sales);
    QCOMPARE(describe(listed), items);
}

void HistoryScreensTest::rowTexts_data() {
    QTest::addColumn<Sale>("sale");
    QTest::addColumn<QVariantMap>("expected");
    Sale plain = saleAt(QStringLiteral("2024-05-02 09:05:33"));
    plain.paytype = QStringLiteral("Готівка");
    plain.sum = QStringLiteral("78.27");
    QTest::newRow("sale, no payments text")
        << plain
        << QVariantMap{{"time", "09:05"}, {"fiscal", ""},         {"typeName", "Продаж"}, {"tone", "sale"},
                       {"bold", true},    {"payType", "Готівка"}, {"discount", ""},       {"sum", "78.27"}};
    Sale refund = plain;
    refund.operation_type = QStringLiteral("Возврат");
    refund.ordertaxnum = QStringLiteral("123");
    refund.discount = QStringLiteral("5");
    refund.payments = QStringLiteral(R"([{"pay_code":0,"label":"Готівка","value":"1"},)"
                                     R"({"pay_code":1,"label":"Картка","value":"2"}])");
    QTest::newRow("refund, two payments, discount 5") << refund
                                                      << QVariantMap{{"fiscal", "ФН123"},
                                                                     {"tone", "refund"},
                                                                     {"bold", true},
                                                                     {"payType", "Готівка Картка "},
                                                                     {"discount", "5грн"}};
    Sale deposit = plain;
    deposit.operation_type = QStringLiteral("Внесение");
    deposit.discount = QStringLiteral("0.00");
    QTest::newRow("deposit, zero discount")
        << deposit << QVariantMap{{"tone", "other"}, {"bold", false}, {"discount", ""}};
    Sale odd = plain;
    odd.created = QStringLiteral("вчора 10:00");
    odd.payments = QStringLiteral(R"({"label":"Готівка"})");
    odd.paytype = QStringLiteral("Готівка");
    QTest::newRow("unreadable payments and date")
        << odd << QVariantMap{{"time", "10:00"}, {"payType", "Готівка"}};
}

void HistoryScreensTest::rowTexts() {
    QFETCH(Sale, sale);
    QFETCH(QVariantMap, expected);
    const QVariantMap row = rowOf(sale);
    QCOMPARE(row.value("kind").toString(), QStringLiteral("sale"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(row.value(it.key()), it.value());
}

void HistoryScreensTest::listLoadsTheDaysChecks() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    desk.till.config.sale.putLine(desk.code(rice), "2");
    const std::optional<Check> sold = desk.sellCart({cash("135.00")});
    QVERIFY(sold);
    SalesActivityState list(desk.till.context);
    QCoro::waitFor(list.getsalesapi());
    QVERIFY(desk.till.dialogs.shown.isEmpty());
    QCOMPARE(list.items().size(), 2);
    QVERIFY(std::holds_alternative<HeadingItem>(list.items()[0]));
    const QVariantMap row = list.rows().at(1).toMap();
    QCOMPARE(row.value("typeName").toString(), QStringLiteral("Продаж"));
    QCOMPARE(row.value("sum").toString(), sold->sum);
    QCOMPARE(row.value("payType").toString(), QStringLiteral("Готівка "));

    // A tap opens the check view of that record.
    list.openSale(1);
    QCOMPARE(desk.till.navigator.steps.size(), 1);
    QCOMPARE(desk.till.navigator.steps[0].id, ScreenId::Sale);
    QCOMPARE(desk.till.navigator.steps[0].args.value<SaleArgs>().sale.guid, sold->guid);
}

// An empty day says so, and a tap there goes back to the dashboard; a load that failed says that
// instead, and a tap there tries again.
void HistoryScreensTest::emptyDayAndTransferError() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    SalesActivityState list(desk.till.context);
    QCoro::waitFor(list.getsalesapi());
    QVERIFY(list.empty());
    QVERIFY(desk.till.dialogs.shown.isEmpty());
    QCOMPARE(list.emptyStateText(), SalesActivityState::emptyText);
    list.tapEmptyState();
    QCOMPARE(desk.till.navigator.steps.size(), 1);
    QCOMPARE(desk.till.navigator.steps.first().move, RecordingNavigator::Move::Pop);

    TillFixture unreachable(QUrl(QStringLiteral("http://127.0.0.1:1")));
    SalesActivityState failed(unreachable.context);
    QCoro::waitFor(failed.getsalesapi());
    QVERIFY(!failed.loading());
    QCOMPARE(shownDialogs(unreachable.dialogs),
             QStringList{transferTitle + u'|' + SalesActivityState::loadFailedText});
    QCOMPARE(failed.emptyStateText(), SalesActivityState::loadFailedText);
    failed.tapEmptyState();
    QTRY_COMPARE_WITH_TIMEOUT(unreachable.dialogs.shown.size(), 2, 20000);
    QVERIFY(unreachable.navigator.steps.isEmpty());
}

// A pull-down whose load fails: the operations shown stay, under the transfer error, never the empty
// day's text (whose tap would close the screen). One that gets through shows the day afresh.
void HistoryScreensTest::failedRefreshKeepsTheList() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    desk.till.config.sale.putLine(desk.code(rice), "1");
    QVERIFY(desk.sellCart({cash(desk.cartTotal())}));
    desk.till.config.clearCart();
    SalesActivityState list(desk.till.context);
    QCoro::waitFor(list.getsalesapi());
    const QList<ListItem> shown = list.items();
    QCOMPARE(shown.size(), 2);

    desk.server.failNext(QStringLiteral("check/get_checks"), backoffice::Failure{});
    list.refresh();
    QVERIFY(!list.empty()); // kept while the new list is on its way
    QTRY_VERIFY_WITH_TIMEOUT(!list.loading() && !desk.till.dialogs.shown.isEmpty(), 20000);
    QCOMPARE(shownDialogs(desk.till.dialogs),
             QStringList{transferTitle + u'|' + SalesActivityState::loadFailedText});
    QVERIFY(list.items() == shown);
    QVERIFY(!list.empty());

    desk.till.config.sale.putLine(desk.code(coffee), "1");
    QVERIFY(desk.sellCart({cash(desk.cartTotal())}));
    list.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!list.loading() && list.items().size() == 3, 20000);
    QVERIFY(std::holds_alternative<HeadingItem>(list.items()[0]));
    QCOMPARE(desk.till.dialogs.shown.size(), 1);
}

void HistoryScreensTest::checkViewTexts() {
    AppFixture app;
    Sale sale = saleAt(QStringLiteral("2024-05-02 09:05:33"));
    sale.sum = QStringLiteral("21");
    const SaleActivityState nonFiscal(app.context, SaleArgs{sale});
    QCOMPARE(nonFiscal.fiscalText(), QStringLiteral("Не фіскальний чек \n"));
    QCOMPARE(nonFiscal.createdText(), QStringLiteral("2024.05.02 09:05"));
    QCOMPARE(nonFiscal.totalText(), QStringLiteral("Всього 21.00"));
    QVERIFY(nonFiscal.canRefund());
    sale.operation_type = QStringLiteral("Возврат");
    sale.ordertaxnum = QStringLiteral("3000");
    const SaleActivityState refund(app.context, SaleArgs{sale});
    QCOMPARE(refund.fiscalText(), QStringLiteral("ФН3000\n"));
    QCOMPARE(refund.title(), QStringLiteral("Повернення"));
    QVERIFY(!refund.canRefund());

    QCOMPARE(lineAmountText(lineOf("A", "2", "10.5", "0")), QStringLiteral("21.00"));
    QCOMPARE(lineAmountText(lineOf("A", "2", "null", "0")), QString());
}

void HistoryScreensTest::messageLinkKeepsItsTexts() {
    AppFixture app;
    app.settings.chatHost = QUrl(QStringLiteral("http://127.0.0.1:9"));
    Sale sale = saleAt(QStringLiteral("2024-05-02 09:05:33"));
    sale.phone = QStringLiteral("+380 50 123&4");
    SaleActivityState view(app.context, SaleArgs{sale});
    const QUrl url = view.messageUrl();
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.path(), QStringLiteral("/send"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue("phone", QUrl::FullyDecoded), sale.phone);
    QVERIFY(url.toString(QUrl::FullyEncoded).contains("%2B380"));
    QCOMPARE(query.queryItems().size(), 2);
}

void HistoryScreensTest::refundRrn_data() {
    QTest::addColumn<QList<TillPaymentLine>>("payments");
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<QString>("rrn");
    QTest::newRow("cash and card") << QList<TillPaymentLine>{cash("35.00"), card("100.00", "RRN-1")} << true
                                   << QStringLiteral("RRN-1");
    QTest::newRow("two cards: the second")
        << QList<TillPaymentLine>{card("35.00", "RRN-1"), card("100.00", "RRN-2")} << true
        << QStringLiteral("RRN-2");
    QTest::newRow("cash only") << QList<TillPaymentLine>{cash("135.00")} << true << QString();
    QTest::newRow("listed without a fiscal number")
        << QList<TillPaymentLine>{cash("35.00"), card("100.00", "RRN-1")} << false << QStringLiteral("RRN-1");
}

void HistoryScreensTest::refundRrn() {
    QFETCH(QList<TillPaymentLine>, payments);
    QFETCH(bool, fiscal);
    QFETCH(QString, rrn);
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    config.sale.putLine(desk.code(rice), "2");
    const std::optional<Check> sold = desk.sellCart(payments);
    QVERIFY(sold);
    config.clearCart();
    // Whatever the cart held before, customer included, goes.
    config.sale.putLine(desk.code(coffee), "1");
    config.sale.applyCustomer(Customer{});
    std::optional<Sale> sale = listed(desk, sold->guid);
    QVERIFY(sale);
    if (!fiscal)
        sale->ordertaxnum.clear();
    auto view = openedCheck(desk, *sale);
    QVERIFY(view);
    QCOMPARE(view->fiscalText().startsWith(u"Не фіскальний"), !fiscal);
    QVERIFY(view->canRefund());
    view->refund();
    QVERIFY(config.sale.isRefund());
    QCOMPARE(config.sale.refundFromRnn(), rrn);
    QCOMPARE(config.sale.refundFrom(), sold->guid);
    QCOMPARE(config.sale.refundFromFiscal(), sold->ordertaxnum);
    QCOMPARE(config.sale.cart().keys(), QStringList{desk.code(rice)});
    QVERIFY(!config.sale.selectedCustomer());
    QCOMPARE(desk.till.navigator.steps.last().id, ScreenId::Cart);
}

void HistoryScreensTest::emptyCheckRefund() {
    AppFixture app;
    app.config.sale.putLine("A", "1");
    SaleActivityState view(app.context, SaleArgs{saleAt(QStringLiteral("2024-05-02 09:05:33"))});
    view.refund();
    QCOMPARE(shownDialogs(app.dialogs), QStringList{"Чек пустий|Додайте товари в чек"});
    QVERIFY(app.config.sale.isEmpty());
    QVERIFY(!app.config.sale.isRefund());
    QVERIFY(app.navigator.steps.isEmpty());
}

void HistoryScreensTest::refundGathersLinesAtSoldPrices() {
    CatalogueCache catalogue;
    catalogue.putProduct(productOf("A", "12.00"));
    catalogue.putProduct(productOf("B", "5.00"));
    Check check;
    check.sales = {lineOf("A", "2", "10.00", "1.00", {"L1", "L2"}), lineOf("gone", "1", "3.00", "0"),
                   lineOf("A", "1", "11.00", "0.50", {"L3"}), lineOf("B", "1", "5.00", "")};
    const RefundLines refund = refundLinesOf(check, catalogue);
    QCOMPARE(refund.leftOut, QStringList{"gone"});
    QCOMPARE(refund.lines.size(), 2);
    const SoldLine &a = refund.lines[0].second;
    QCOMPARE(refund.lines[0].first, QStringLiteral("A"));
    QCOMPARE(a.quantity, QStringLiteral("3"));
    QCOMPARE(a.price, QStringLiteral("11.00"));
    // Paid 20.00 + 11.00 - 1.50 = 29.50; at 11.00 a piece the line asks 33.00, so 3.50 comes off.
    QCOMPARE(num::fixed(a.discount, 2), QStringLiteral("3.50"));
    QCOMPARE(a.exciseLabels, (QStringList{"L1", "L2", "L3"}));
    QCOMPARE(refund.lines[1].second.quantity, QStringLiteral("1"));

    Config config;
    config.catalogue.putProduct(productOf("A", "12.00"));
    config.sale.putSoldLine("A", a);
    QCOMPARE(num::fixed(config.sale.checkoutFigures().total, 2), QStringLiteral("29.50"));
    QCOMPARE(config.sale.exciseLabels().value("A"), (QStringList{"L1", "L2", "L3"}));
}

void HistoryScreensTest::refundQuantityOnlyGoesDown() {
    Config config;
    config.catalogue.putProduct(productOf("A", "99.00"));
    config.sale.putSoldLine("A", SoldLine{"4", "10.00", 2.00, {}});
    QCOMPARE(num::fixed(config.sale.checkoutFigures().total, 2), QStringLiteral("38.00"));
    QVERIFY(config.sale.setQuantity("A", "6"));
    QCOMPARE(config.sale.cart().value("A"), QStringLiteral("4"));
    QVERIFY(config.sale.setQuantity("A", "1"));
    QCOMPARE(config.sale.cart().value("A"), QStringLiteral("1"));
    QCOMPARE(num::fixed(config.sale.checkoutFigures().total, 2), QStringLiteral("9.50"));
    config.clearCart();
    config.sale.putLine("A", "1");
    QCOMPARE(num::fixed(config.sale.checkoutFigures().total, 2), QStringLiteral("99.00"));
}

void HistoryScreensTest::refundPaysBackWhatWasPaid() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    config.sale.putLine(desk.code(rice), "2");
    config.sale.putLine(desk.code(coffee), "1");
    QCOMPARE(config.sale.setCheckDiscount({true, "10"}), DiscountOutcome::Applied);
    const std::optional<Check> sold = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(sold, qPrintable(desk.till.api.err()));
    config.clearCart();

    // The coffee costs more now; the refund still pays back what was paid.
    Product dearer = *desk.product(coffee);
    dearer.priceRetailUAH = QStringLiteral("199.00");
    config.catalogue.putProduct(dearer);

    const std::optional<Sale> sale = listed(desk, sold->guid);
    QVERIFY(sale);
    auto view = openedCheck(desk, *sale);
    QVERIFY(view);
    QCOMPARE(view->lines().size(), 2);
    view->refund();
    QVERIFY(config.sale.isRefund());
    QCOMPARE(desk.cartTotal(), num::fixed(*num::parse(sold->sum), 2));

    const std::optional<Check> refunded = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(refunded, qPrintable(desk.till.api.err()));
    QCOMPARE(refunded->sum, sold->sum);
    QVERIFY(!desk.sellCart({cash(desk.cartTotal())}));
    QVERIFY(desk.till.api.err().startsWith("api: "));
}

void HistoryScreensTest::printsTheLoadedCheck_data() {
    QTest::addColumn<bool>("printer");
    QTest::addColumn<bool>("checkComes");
    QTest::addColumn<bool>("printed");
    QTest::newRow("printer, check loaded") << true << true << true;
    QTest::newRow("no printer") << false << true << false;
    QTest::newRow("printer, check did not come") << true << false << false;
}

void HistoryScreensTest::printsTheLoadedCheck() {
    QFETCH(bool, printer);
    QFETCH(bool, checkComes);
    QFETCH(bool, printed);
    HistoryDesk desk;
    QVERIFY(desk.ready());
    desk.till.config.sale.putLine(desk.code(rice), "2");
    const std::optional<Check> sold = desk.sellCart({cash("135.00")});
    QVERIFY(sold);
    std::optional<Sale> sale = listed(desk, sold->guid);
    QVERIFY(sale);
    if (!checkComes)
        sale->guid = QStringLiteral("no-such-check");
    RecordingReceiptPrinting receipts;
    if (printer)
        desk.till.context.receipt = &receipts;
    auto view = openedCheck(desk, *sale);
    QVERIFY(view);
    QCOMPARE(view->canPrint(), printed);
    view->printReceipt();
    QCOMPARE(receipts.printed.size(), printed ? 1 : 0);
    if (printed) {
        // The check as the back office keeps it, its lines and fiscal number included.
        QCOMPARE(receipts.printed[0].guid, sold->guid);
        QCOMPARE(receipts.printed[0].ordertaxnum, sold->ordertaxnum);
        QCOMPARE(receipts.printed[0].sales.size(), 1);
        QVERIFY(!view->printing());
    }
}

TOVIRA_TEST_MAIN(HistoryScreensTest)
#include "tst_historyScreens.moc"
