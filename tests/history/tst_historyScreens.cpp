// The day's checks and the check view through their state classes: the grouping under date
// headings, the rows' texts, the loads against the local back office, and the refund that the
// check view starts.
#include "cart/cartActivityState.h"
#include "common/saleSeams.h"
#include "fixtures/appFixture.h"
#include "fixtures/historyDesk.h"
#include "fixtures/products.h"
#include "payment/paymentActivityState.h"
#include "saleView/refundStart.h"
#include "saleView/saleActivityState.h"
#include "sales/saleJournal.h"
#include "sales/saleRowTexts.h"
#include "sales/salesActivityState.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace tovira;

namespace {

// The tests look these names up through code() and product(), so they must match the demo shop's
// names letter for letter. code() answers an empty text for a name it cannot find, and the tests
// that dereference product() count on a match.
const QString rice = QStringLiteral("Рис довгозерновий 1 кг");
const QString coffee = QStringLiteral("Кава мелена «Ambassador» 225 г");
const QString milk = QStringLiteral("Молоко «Галичина» 2,5% 900 мл");
const QString kefir = QStringLiteral("Кефір «Яготинський» 1% 900 г");
const QString beer = QStringLiteral("Пиво «Львівське» Світле 0,5 л");
const QString transferTitle = QStringLiteral("Помилка передачі данних ...");

// The other fields stay at their defaults, so a test sets just what it checks. The operation type
// is spelled as the record carries it, "Продажа"; the list shows it as "Продаж".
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

// Figures are passed as text because the check's lines hold them as text. That lets a test give a
// price of "null" or an empty discount and see how it is read.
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

// The code doubles as the name, which is why the message in refundQuantityOnlyGoesDown quotes the
// goods as «A».
Product productOf(const QString &code, const QString &price) {
    return fixtures::goods(code, code, price);
}

// The history record of the check with that guid, as the list shows it.
std::optional<Sale> listed(HistoryDesk &desk, const QString &guid) {
    // The list state lives for this call alone, so the record is copied out of it. A load that
    // fails also ends in nullopt, because no item then carries the guid.
    SalesActivityState list(desk.till.context);
    QCoro::waitFor(list.getsalesapi());
    for (const ListItem &item : list.items())
        if (const auto *sale = std::get_if<Sale>(&item); sale && sale->guid == guid)
            return *sale;
    return std::nullopt;
}

// A check view of `sale` with its check loaded.
std::unique_ptr<SaleActivityState> openedCheck(HistoryDesk &desk, const Sale &sale) {
    // start() returns while the check is still on its way, hence the wait. A null result means
    // that loading did not end in time. A load that ended without a check still gives the view,
    // which printsTheLoadedCheck relies on.
    auto view = std::make_unique<SaleActivityState>(desk.till.context, SaleArgs{sale});
    view->start();
    return QTest::qWaitFor([&] { return !view->loading(); }) ? std::move(view) : nullptr;
}

// Opens `sold` from the day's list and presses "Повернення"; the check view once the refund has
// started (or was refused), nothing when the check could not be opened.
std::unique_ptr<SaleActivityState> refundOf(HistoryDesk &desk, const Check &sold) {
    // The record is read afresh from the back office for each refund, as a cashier would find it.
    // A refused refund also returns the view, so callers must look at isRefund() to learn which it
    // was.
    const std::optional<Sale> sale = listed(desk, sold.guid);
    auto view = sale ? openedCheck(desk, *sale) : nullptr;
    if (!view)
        return nullptr;
    view->refund();
    // refund() does not hand back anything to wait on, so the end of the work is read from
    // loading().
    return QTest::qWaitFor([&] { return !view->loading(); }) ? std::move(view) : nullptr;
}

// Sells `quantity` of the goods `name` less a money discount on the line, paid in cash.
std::optional<Check> sellLine(HistoryDesk &desk, const QString &name, const QString &quantity,
                              const DiscountEntry &discount = {}) {
    // The cart is emptied before and after the sale, so the caller starts its refund with nothing
    // left from the sale. If the discount is refused the function returns before the second
    // clearCart(), and the line stays in the cart.
    Config &config = desk.till.config;
    config.clearCart();
    config.sale.putLine(desk.code(name), quantity);
    // The default entry has an empty figure, which stands for no discount, so setLineDiscount() is
    // not called for it.
    if (!discount.figure.isEmpty() &&
        config.sale.setLineDiscount(desk.code(name), discount) != DiscountOutcome::Applied)
        return std::nullopt;
    std::optional<Check> sold = desk.sellCart({cash(desk.cartTotal())});
    config.clearCart();
    return sold;
}

// The "q" of the last request to `operation`, read back from its token.
QJsonObject lastQuery(const RequestLog &log, const QString &operation) {
    // The loop does not stop at the first match, so a later request replaces an earlier one. With
    // a sale followed by its refund, both sent to "rro/sale", the refund's query is returned. The
    // object stays empty when no request matches.
    QJsonObject found;
    for (const QUrl &url : log.urls)
        if (url.path().endsWith(operation)) {
            const QString token = QUrlQuery(url).queryItemValue("j");
            // The token has three parts separated by dots, and the middle one holds the claims as
            // base64url JSON. The signature is not checked here, since the test only reads what
            // was sent.
            const QByteArray claims =
                QByteArray::fromBase64(token.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
            found = QJsonDocument::fromJson(claims).object().value("q").toObject();
        }
    return found;
}

// Brings sums to two decimals so that "118.7" and "118.70" compare equal. Text that is not a
// number becomes "-1.00", which matches no sum expected here.
QString money(const QString &text) {
    return num::fixed(num::parse(text).value_or(-1), 2);
}

} // namespace

// Each test builds its own fixture, so no cart, catalogue or check carries over from one test or
// data row to the next. Tests that need the back office use HistoryDesk and start with ready();
// those that work from a record alone use AppFixture or a bare Config. A slot ending in _data
// feeds the rows of the slot with the same name.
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
    void refundPaidOnThePaymentScreenNamesTheOriginal_data();
    void refundPaidOnThePaymentScreenNamesTheOriginal();
    void emptyCheckRefund();
    void refundGathersLinesAtSoldPrices();
    void refundQuantityOnlyGoesDown();
    void refundPaysBackWhatWasPaid();
    void refundKeepsTheChecksDiscounts_data();
    void refundKeepsTheChecksDiscounts();
    void partialRefundsAddUpToTheSale_data();
    void partialRefundsAddUpToTheSale();
    void refundOfGoodsNowWithoutAPrice_data();
    void refundOfGoodsNowWithoutAPrice();
    void dashboardAddsOnlyWhatTheCheckAllows();
    void refundSendsTheLabelsChosen();
    void refundNotStartedWithoutEarlierRefunds();
    void printsTheLoadedCheck_data();
    void printsTheLoadedCheck();
};

void HistoryScreensTest::groupsUnderDateHeadings_data() {
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("items");
    // Sales are not sorted or gathered by day: a heading is added when the date differs from that
    // of the sale before. 2024.05.02 therefore appears twice, once on each side of 2024.05.01.
    QTest::newRow("a day back in two runs")
        << QStringList{"2024-05-02 10:00:00", "2024-05-02 09:00:00", "2024-05-01 18:00:00",
                       "2024-05-02 08:00:00"}
        << QStringList{"H:2024.05.02",         "S:2024-05-02 10:00:00", "S:2024-05-02 09:00:00",
                       "H:2024.05.01",         "S:2024-05-01 18:00:00", "H:2024.05.02",
                       "S:2024-05-02 08:00:00"};
    // The date is the part before the first blank. Without a blank the whole text is taken, and
    // two equal dates still share one heading.
    QTest::newRow("no blank: the whole text") << QStringList{"2024-05-02", "2024-05-02"}
                                              << QStringList{"H:2024.05.02", "S:2024-05-02", "S:2024-05-02"};
    // A date that cannot be read is not dropped; the part before the blank becomes the heading
    // unchanged.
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
    // Starts empty, so the first sale gets a heading whatever its date.
    QString lastHeading;
    appendUnderHeadings(listed, lastHeading, sales);
    QCOMPARE(describe(listed), items);
}

// Each row lists just the keys it is about, and rowTexts() compares no others. A change to an
// unlisted key passes unnoticed here.
void HistoryScreensTest::rowTexts_data() {
    QTest::addColumn<Sale>("sale");
    QTest::addColumn<QVariantMap>("expected");
    Sale plain = saleAt(QStringLiteral("2024-05-02 09:05:33"));
    plain.paytype = QStringLiteral("Готівка");
    plain.sum = QStringLiteral("78.27");
    // The payments text is empty, so payType comes from paytype and has no trailing blank. The
    // time drops the seconds: 09:05:33 gives "09:05".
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
    // With a readable payments list the labels come from there instead of paytype. A blank follows
    // each label, the last one included, so two payments give "Готівка Картка ".
    QTest::newRow("refund, two payments, discount 5") << refund
                                                      << QVariantMap{{"fiscal", "ФН123"},
                                                                     {"tone", "refund"},
                                                                     {"bold", true},
                                                                     {"payType", "Готівка Картка "},
                                                                     {"discount", "5грн"}};
    Sale deposit = plain;
    deposit.operation_type = QStringLiteral("Внесение");
    deposit.discount = QStringLiteral("0.00");
    // A discount of "0.00" counts as none and shows no text, though the field is not empty. An
    // operation that is neither a sale nor a refund gets the tone "other" and is not bold.
    QTest::newRow("deposit, zero discount")
        << deposit << QVariantMap{{"tone", "other"}, {"bold", false}, {"discount", ""}};
    Sale odd = plain;
    odd.created = QStringLiteral("вчора 10:00");
    odd.payments = QStringLiteral(R"({"label":"Готівка"})");
    odd.paytype = QStringLiteral("Готівка");
    // The payments text is valid JSON but an object, not a list, so the row falls back to paytype.
    // The time is still the part after the blank, even though "вчора" is no date.
    QTest::newRow("unreadable payments and date")
        << odd << QVariantMap{{"time", "10:00"}, {"payType", "Готівка"}};
}

void HistoryScreensTest::rowTexts() {
    QFETCH(Sale, sale);
    QFETCH(QVariantMap, expected);
    // "kind" is checked for all rows because it tells a sale's row from a heading's in the same
    // list.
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
    // One sale makes two items, its date heading and the sale itself, so the sale stands at index
    // 1.
    QCOMPARE(list.items().size(), 2);
    QVERIFY(std::holds_alternative<HeadingItem>(list.items()[0]));
    const QVariantMap row = list.rows().at(1).toMap();
    QCOMPARE(row.value("typeName").toString(), QStringLiteral("Продаж"));
    QCOMPARE(row.value("sum").toString(), sold->sum);
    // The trailing blank shows that the text was built from the check's payments and not from
    // paytype.
    QCOMPARE(row.value("payType").toString(), QStringLiteral("Готівка "));

    // A tap opens the check view of that record.
    list.openSale(1);
    // The index passed to openSale() counts the headings as well. The navigator records the step
    // without opening a screen, so its arguments can be read back here.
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

    // Nothing is expected to listen on port 1 of the local machine, so the load ends with a
    // transfer error. This needs a till of its own, because the desk above is joined to a working
    // back office.
    TillFixture unreachable(QUrl(QStringLiteral("http://127.0.0.1:1")));
    SalesActivityState failed(unreachable.context);
    QCoro::waitFor(failed.getsalesapi());
    QVERIFY(!failed.loading());
    QCOMPARE(shownDialogs(unreachable.dialogs),
             QStringList{transferTitle + u'|' + SalesActivityState::loadFailedText});
    QCOMPARE(failed.emptyStateText(), SalesActivityState::loadFailedText);
    failed.tapEmptyState();
    // tapEmptyState() starts the load without waiting for it. A second dialog proves that the load
    // ran again, and the empty list of steps after it proves that the tap did not close the
    // screen.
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
    // A copy, so that the comparison after the failed refresh is made against the items as they
    // were and not against the list itself.
    const QList<ListItem> shown = list.items();
    QCOMPARE(shown.size(), 2);

    // Armed after the first load, which asks the same operation and would otherwise use the
    // failure up. One request fails; the refresh further down gets through without any reset.
    desk.server.failNext(QStringLiteral("check/get_checks"), backoffice::Failure{});
    list.refresh();
    QVERIFY(!list.empty()); // kept while the new list is on its way
    // Both conditions are needed: the end of loading alone would not show that the failure had
    // been reported.
    QTRY_VERIFY_WITH_TIMEOUT(!list.loading() && !desk.till.dialogs.shown.isEmpty(), 20000);
    QCOMPARE(shownDialogs(desk.till.dialogs),
             QStringList{transferTitle + u'|' + SalesActivityState::loadFailedText});
    QVERIFY(list.items() == shown);
    QVERIFY(!list.empty());

    desk.till.config.sale.putLine(desk.code(coffee), "1");
    QVERIFY(desk.sellCart({cash(desk.cartTotal())}));
    list.refresh();
    // Three items are one heading and two sales of the same day. Had the fresh load been added to
    // the kept items instead of replacing them, there would be more.
    QTRY_VERIFY_WITH_TIMEOUT(!list.loading() && list.items().size() == 3, 20000);
    QVERIFY(std::holds_alternative<HeadingItem>(list.items()[0]));
    // The count is still one, the dialog of the failed refresh, so the successful one raised none.
    QCOMPARE(desk.till.dialogs.shown.size(), 1);
}

// The views are not started, so these texts come from the list's record alone and are there before
// the check arrives.
void HistoryScreensTest::checkViewTexts() {
    AppFixture app;
    Sale sale = saleAt(QStringLiteral("2024-05-02 09:05:33"));
    sale.sum = QStringLiteral("21");
    const SaleActivityState nonFiscal(app.context, SaleArgs{sale});
    // An empty ordertaxnum makes the check non-fiscal. The line break belongs to the text in both
    // forms.
    QCOMPARE(nonFiscal.fiscalText(), QStringLiteral("Не фіскальний чек \n"));
    QCOMPARE(nonFiscal.createdText(), QStringLiteral("2024.05.02 09:05"));
    QCOMPARE(nonFiscal.totalText(), QStringLiteral("Всього 21.00"));
    QVERIFY(nonFiscal.canRefund());
    // The first view is not affected by these changes; a second one is built from the altered
    // record. A refund cannot itself be refunded, so canRefund() turns false.
    sale.operation_type = QStringLiteral("Возврат");
    sale.ordertaxnum = QStringLiteral("3000");
    const SaleActivityState refund(app.context, SaleArgs{sale});
    QCOMPARE(refund.fiscalText(), QStringLiteral("ФН3000\n"));
    QCOMPARE(refund.title(), QStringLiteral("Повернення"));
    QVERIFY(!refund.canRefund());

    // 2 x 10.5 gives "21.00". A price that cannot be read gives an empty text rather than an
    // amount of zero.
    QCOMPARE(lineAmountText(lineOf("A", "2", "10.5", "0")), QStringLiteral("21.00"));
    QCOMPARE(lineAmountText(lineOf("A", "2", "null", "0")), QString());
}

void HistoryScreensTest::messageLinkKeepsItsTexts() {
    AppFixture app;
    app.settings.chatHost = QUrl(QStringLiteral("http://127.0.0.1:9"));
    Sale sale = saleAt(QStringLiteral("2024-05-02 09:05:33"));
    // The number holds the characters that break a query when left as they are: a plus can be read
    // as a blank, and an ampersand would start a new parameter.
    sale.phone = QStringLiteral("+380 50 123&4");
    SaleActivityState view(app.context, SaleArgs{sale});
    const QUrl url = view.messageUrl();
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.path(), QStringLiteral("/send"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue("phone", QUrl::FullyDecoded), sale.phone);
    // The plus has to travel as %2B. Two query items, not three, show that the ampersand stayed
    // inside the phone.
    QVERIFY(url.toString(QUrl::FullyEncoded).contains("%2B380"));
    QCOMPARE(query.queryItems().size(), 2);
}

// The payments of each row add up to 135.00, the price of the two packs of rice that refundRrn()
// sells.
void HistoryScreensTest::refundRrn_data() {
    QTest::addColumn<QList<TillPaymentLine>>("payments");
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<QString>("rrn");
    QTest::newRow("cash and card") << QList<TillPaymentLine>{cash("35.00"), card("100.00", "RRN-1")} << true
                                   << QStringLiteral("RRN-1");
    // Of several card payments the refund keeps the id of the last one, here RRN-2.
    QTest::newRow("two cards: the second")
        << QList<TillPaymentLine>{card("35.00", "RRN-1"), card("100.00", "RRN-2")} << true
        << QStringLiteral("RRN-2");
    QTest::newRow("cash only") << QList<TillPaymentLine>{cash("135.00")} << true << QString();
    // Clearing the number in the list's record must not change the refund: the card's id and the
    // fiscal number both come from the check loaded later.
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
    // Even an empty Customer is applied on purpose, so that the check for no selected customer
    // below has something to see removed.
    config.sale.applyCustomer(Customer{});
    std::optional<Sale> sale = listed(desk, sold->guid);
    QVERIFY(sale);
    if (!fiscal)
        sale->ordertaxnum.clear();
    auto view = openedCheck(desk, *sale);
    QVERIFY(view);
    // The text follows the list's record even after the check has loaded, so the row without a
    // number still reads as non-fiscal.
    QCOMPARE(view->fiscalText().startsWith(u"Не фіскальний"), !fiscal);
    QVERIFY(view->canRefund());
    // The coroutine is awaited directly here, so the cart and the navigation can be checked as
    // soon as it returns.
    QCoro::waitFor(view->beginRefund());
    QVERIFY(config.sale.isRefund());
    QCOMPARE(config.sale.refundFromRnn(), rrn);
    QCOMPARE(config.sale.refundFrom(), sold->guid);
    // Compared with the sold check and not with the record, whose number may have been cleared
    // above. The refund has to name the fiscal number in both cases.
    QCOMPARE(config.sale.refundFromFiscal(), sold->ordertaxnum);
    QCOMPARE(config.sale.cart().keys(), QStringList{desk.code(rice)});
    QVERIFY(!config.sale.selectedCustomer());
    QCOMPARE(desk.till.navigator.steps.last().id, ScreenId::Cart);
}

// Both rows expect the same refund to be sent; they differ in whether the record from the list
// carries the number or the loaded check has to supply it.
void HistoryScreensTest::refundPaidOnThePaymentScreenNamesTheOriginal_data() {
    QTest::addColumn<bool>("listedFiscal");
    QTest::newRow("listed with its fiscal number") << true;
    QTest::newRow("listed without it: the check has it") << false;
}

// The refund goes from the check view through the cart's "pay" to the payment screen, which sends it
// naming the original check by its guid and its fiscal number.
void HistoryScreensTest::refundPaidOnThePaymentScreenNamesTheOriginal() {
    QFETCH(bool, listedFiscal);
    HistoryDesk desk;
    QVERIFY(desk.ready());
    // The folder is declared before the journal, so it is removed after the journal is gone. The
    // journal has to be in the context before the payment screen is built.
    QTemporaryDir folder;
    SaleJournal journal(folder.path());
    desk.till.context.saleJournal = &journal;
    const std::optional<Check> sold = sellLine(desk, rice, "2");
    QVERIFY(sold);
    QVERIFY(!sold->ordertaxnum.isEmpty());
    std::optional<Sale> sale = listed(desk, sold->guid);
    QVERIFY(sale);
    if (!listedFiscal)
        sale->ordertaxnum.clear();
    auto view = openedCheck(desk, *sale);
    QVERIFY(view);
    QCoro::waitFor(view->beginRefund());
    QVERIFY(desk.till.config.sale.isRefund());

    CartActivityState cart(desk.till.context);
    cart.pay();
    // A reference into the recorded steps, so it is read before submit(): adding another step
    // could move the list's storage.
    const RecordingNavigator::Step &opened = desk.till.navigator.steps.last();
    QCOMPARE(opened.id, ScreenId::Payment);
    PaymentActivityState payment(desk.till.context, opened.args.value<PaymentArgs>());
    payment.selectPayType(QStringLiteral("1")); // cash, the demo shop's first type
    QVERIFY(payment.canPay());
    QCoro::waitFor(payment.submit());

    QCOMPARE(shownDialogs(desk.till.dialogs), QStringList());
    // The original sale left no entry, because sellCart() goes past the payment screen. The one
    // entry is the refund, and its state shows that the back office issued the check.
    const QList<JournalEntry> entries = journal.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].state, JournalEntry::State::Issued);
    QCOMPARE(entries[0].sale.value("is_refund"), "true");
    QCOMPARE(entries[0].sale.value("refund_from"), sold->guid);
    QCOMPARE(entries[0].sale.value("refund_from_fiscal"), sold->ordertaxnum);
    // The journal shows what was kept and the request shows what went out, so the two are checked
    // separately.
    const QJsonObject sent = lastQuery(desk.till.network, "rro/sale");
    QCOMPARE(sent.value("refund_from").toString(), sold->guid);
    QCOMPARE(sent.value("refund_from_fiscal").toString(), sold->ordertaxnum);
}

// The view is not started and so has no lines. The refusal comes without any request, which is why
// the test can check it right after refund(). The cart is left empty and no screen opens.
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
    // A was sold on two lines at different prices, and the refund merges them: three pieces with
    // the highest price, 11.00. "gone" is not in the catalogue and ends up in leftOut, and the
    // empty discount of B counts as zero.
    check.sales = {lineOf("A", "2", "10.00", "1.00", {"L1", "L2"}), lineOf("gone", "1", "3.00", "0"),
                   lineOf("A", "1", "11.00", "0.50", {"L3"}), lineOf("B", "1", "5.00", "")};
    // An earlier refund took one A back, with its label, for 10.17.
    Check earlier;
    earlier.sales = {lineOf("A", "1", "11.00", "0.83", {"L2"})};
    const RefundGoods refund = refundGoodsOf(check, {earlier}, catalogue);
    QCOMPARE(refund.leftOut, QStringList{"gone"});
    const RefundableCheck &goods = refund.goods;
    QCOMPARE(goods.codes(), (QStringList{"A", "B"}));
    QCOMPARE(goods.price("A"), QStringLiteral("11.00"));
    QCOMPARE(goods.quantityLeft("A"), QStringLiteral("2"));
    // L2 went back with the earlier refund. The others keep the order in which they were sold,
    // across both lines.
    QCOMPARE(goods.labelsLeft("A"), (QStringList{"L1", "L3"}));
    // Paid 20.00 - 1.00 + 11.00 - 0.50 = 29.50, of which 19.33 is left: at 11.00 a piece the last two
    // ask 22.00, so 2.67 comes off; one of them takes its share of the 3.50 off the highest price.
    QCOMPARE(num::fixed(goods.discountFor("A", "2"), 2), QStringLiteral("2.67"));
    QCOMPARE(num::fixed(goods.discountFor("A", "1"), 2), QStringLiteral("1.17"));

    Config config;
    config.catalogue.putProduct(productOf("A", "12.00"));
    config.catalogue.putProduct(productOf("B", "5.00"));
    // Starting the refund fills the cart with all that is left. A brings 2 x 11.00 - 2.67 = 19.33
    // and B brings 5.00, together 24.33; the catalogue's 12.00 for A plays no part.
    config.sale.startRefund({"guid", "", ""}, goods);
    QCOMPARE(config.sale.cart().value("A"), QStringLiteral("2"));
    QCOMPARE(num::fixed(config.sale.checkoutFigures().total, 2), QStringLiteral("24.33"));
    QCOMPARE(config.sale.exciseLabels().value("A"), (QStringList{"L1", "L3"}));
}

void HistoryScreensTest::refundQuantityOnlyGoesDown() {
    Config config;
    config.catalogue.putProduct(productOf("A", "99.00"));
    RefundableCheck goods;
    // The quantity is in thousandths and the money in cents: 4000 is four pieces and 3800 is
    // 38.00. At 10.00 a piece they would cost 40.00, so 2.00 was taken off, or 0.50 a piece.
    goods.add("A", {.price = "10.00", .soldQuantity = 4000, .soldCents = 3800});
    config.sale.startRefund({"guid", "", ""}, goods);
    QCOMPARE(num::fixed(config.sale.checkoutFigures().total, 2), QStringLiteral("38.00"));
    QString capped;
    // Asking for too many is not an error: the call returns true, sets the quantity to the limit
    // and puts the reason in `capped`. A later call within the limit empties that text again.
    QVERIFY(config.sale.setQuantity("A", "6", &capped));
    QCOMPARE(config.sale.cart().value("A"), QStringLiteral("4"));
    QCOMPARE(capped, QStringLiteral("За чеком можна повернути не більше 4 товару «A»"));
    QVERIFY(config.sale.setQuantity("A", "1", &capped));
    QCOMPARE(capped, QString());
    QCOMPARE(config.sale.cart().value("A"), QStringLiteral("1"));
    // One piece takes its share of the discount: 10.00 - 0.50 = 9.50.
    QCOMPARE(num::fixed(config.sale.checkoutFigures().total, 2), QStringLiteral("9.50"));
    // Clearing the cart ends the refund together with its prices and limits, so the same goods
    // sell at the catalogue's 99.00 again.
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
    // The first field of the entry marks a percentage: {true, "10"} is 10 %, while {false, "1"}
    // used further down is 1.00 in money.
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
    QCoro::waitFor(view->beginRefund());
    QVERIFY(config.sale.isRefund());
    // The check discount lies over two lines and has to be shared between them, so the total is
    // compared with the sum of the sold check and not with a figure worked out here.
    QCOMPARE(desk.cartTotal(), num::fixed(*num::parse(sold->sum), 2));

    const std::optional<Check> refunded = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(refunded, qPrintable(desk.till.api.err()));
    QCOMPARE(refunded->sum, sold->sum);
    // sellCart() does not empty the cart, so the same refund is sent again. Nothing of the check
    // is left to give back, and the back office refuses it. The prefix "api: " tells its answer
    // from a transfer error.
    QVERIFY(!desk.sellCart({cash(desk.cartTotal())}));
    QVERIFY(desk.till.api.err().startsWith("api: "));
}

void HistoryScreensTest::refundKeepsTheChecksDiscounts_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("the ✕ beside the discount") << "clear";
    QTest::newRow("a check discount") << "check";
    // The number after the blank is the customer's percentage; refundKeepsTheChecksDiscounts()
    // cuts it out with section().
    QTest::newRow("a customer with 10 %") << "customer 10";
    QTest::newRow("a customer without a discount") << "customer 0";
    QTest::newRow("the line discount removed") << "line removed";
    QTest::newRow("another line discount") << "line set";
}

// One milk at 39.90 sold at 20 % off pays 31.92; its refund pays back 31.92 whatever the cashier
// does to the discounts.
void HistoryScreensTest::refundKeepsTheChecksDiscounts() {
    QFETCH(QString, action);
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    const QString code = desk.code(milk);
    // 20 % of 39.90 is 7.98, which leaves 31.92. The same 7.98 has to show as the discount after
    // each action.
    const std::optional<Check> sold = sellLine(desk, milk, "1", {true, "20"});
    QVERIFY(sold);
    QCOMPARE(money(sold->sum), QStringLiteral("31.92"));
    auto view = refundOf(desk, *sold);
    QVERIFY(view);
    QVERIFY(config.sale.isRefund());

    CartActivityState cart(desk.till.context);
    QCOMPARE(cart.payText(), QStringLiteral("31.92 грн"));
    // The outcomes of these calls are not looked at: whether a change is refused or ignored, what
    // counts is that the amount stays. A check discount of 50 % taken into account would give
    // 15.96 instead.
    if (action == u"clear")
        cart.clearDiscount();
    else if (action == u"check")
        config.sale.setCheckDiscount({true, "50"});
    else if (action.startsWith(u"customer"))
        config.sale.applyCustomer(Customer{.id = "5", .name = "Іван", .discount = action.section(u' ', 1)});
    else if (action == u"line removed")
        config.sale.removeLineDiscount(code);
    else
        config.sale.setLineDiscount(code, {false, "1"});
    // Most actions change the sale behind the cart screen's back, so it has to read the figures
    // again before its texts mean anything.
    cart.refresh();
    QCOMPARE(cart.payText(), QStringLiteral("31.92 грн"));
    QCOMPARE(cart.discountLabel(), QStringLiteral("Знижка: 7.98"));

    const std::optional<Check> refunded = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(refunded, qPrintable(desk.till.api.err()));
    QCOMPARE(money(refunded->sum), QStringLiteral("31.92"));
}

// The last part of each row is exactly what is left, so the rows differ in which refund has to
// absorb the rounding.
void HistoryScreensTest::partialRefundsAddUpToTheSale_data() {
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("one by one") << QStringList{"1", "1", "1"};
    QTest::newRow("two, then one") << QStringList{"2", "1"};
    QTest::newRow("one, then two") << QStringList{"1", "2"};
}

// 3 x 39.90 less 1.00 pays 118.70: the refunds of it pay back exactly that, the last one taking what
// is left, and then nothing is left to refund.
void HistoryScreensTest::partialRefundsAddUpToTheSale() {
    QFETCH(QStringList, parts);
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    const QString code = desk.code(milk);
    const std::optional<Check> sold = sellLine(desk, milk, "3", {false, "1"});
    QVERIFY(sold);
    QCOMPARE(money(sold->sum), QStringLiteral("118.70"));
    qint64 paidBack = 0;
    // The check is opened anew for each part, so that the earlier refunds are counted. A third of
    // the 1.00 is 0.33, so one bottle pays back 39.57. Three times that would be 118.71, a cent
    // too much; the last of three therefore gets 118.70 - 79.14 = 39.56.
    for (const QString &part : parts) {
        auto view = refundOf(desk, *sold);
        QVERIFY(view);
        QVERIFY(config.sale.isRefund());
        // The refund starts with all that is left, and this lowers it to the part wanted.
        QVERIFY(config.sale.setQuantity(code, part));
        const std::optional<Check> refunded = desk.sellCart({cash(desk.cartTotal())});
        QVERIFY2(refunded, qPrintable(desk.till.api.err()));
        // Added up in whole cents, so the test adds no rounding of its own. A sum that cannot be
        // read counts as zero and makes the total fall short.
        paidBack += num::cents(refunded->sum).value_or(0);
        config.clearCart();
    }
    QCOMPARE(num::centsText(paidBack), QStringLiteral("118.70"));

    // Clears what was shown so far, so that the list compared below holds the refusal alone.
    desk.till.dialogs.shown.clear();
    auto view = refundOf(desk, *sold);
    QVERIFY(view);
    QVERIFY(!config.sale.isRefund());
    QCOMPARE(shownDialogs(desk.till.dialogs),
             QStringList{QStringLiteral("Чек уже повернуто|Усі товари цього чека вже повернуто")});
}

// Both an empty price and "-1" have to be covered, since either can stand for goods without a
// price.
void HistoryScreensTest::refundOfGoodsNowWithoutAPrice_data() {
    QTest::addColumn<QString>("price");
    QTest::newRow("no price") << "";
    QTest::newRow("price marked -1") << "-1";
}

// Goods that have no price in the catalogue today go back at the price they were sold at.
void HistoryScreensTest::refundOfGoodsNowWithoutAPrice() {
    QFETCH(QString, price);
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    // 2 x 39.90 less 5.00 pays 74.80, the amount that the row, the cart and the issued refund have
    // to agree on.
    const std::optional<Check> sold = sellLine(desk, milk, "2", {false, "5"});
    QVERIFY(sold);
    Product unpriced = *desk.product(milk);
    unpriced.priceRetailUAH = price;
    config.catalogue.putProduct(unpriced);

    auto view = refundOf(desk, *sold);
    QVERIFY(view);
    QVERIFY(config.sale.isRefund());
    CartActivityState cart(desk.till.context);
    QCOMPARE(cart.rowList().size(), 1);
    // The row takes its price from the refund, so goods without a price today are not marked as
    // unpriced. Without that, pay() could not be expected to open the payment screen silently.
    QVERIFY(!cart.rowList()[0].unpriced);
    QCOMPARE(cart.rowList()[0].price, QStringLiteral("39.90 грн"));
    QCOMPARE(cart.rowList()[0].sum, QStringLiteral("74.80 грн "));
    desk.till.dialogs.shown.clear();
    cart.pay();
    QCOMPARE(shownDialogs(desk.till.dialogs), QStringList{});
    QCOMPARE(desk.till.navigator.steps.last().id, ScreenId::Payment);

    const std::optional<Check> refunded = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(refunded, qPrintable(desk.till.api.err()));
    QCOMPARE(money(refunded->sum), QStringLiteral("74.80"));
}

// While a refund is in the cart a tap or a scan on the dashboard adds only what the check still
// allows, at its sold price, or says why not.
void HistoryScreensTest::dashboardAddsOnlyWhatTheCheckAllows() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    const QString code = desk.code(milk);
    // 2 x 39.90 less 2.00 pays 77.80, so each bottle carries 1.00 of the discount.
    const std::optional<Check> sold = sellLine(desk, milk, "2", {false, "2"});
    QVERIFY(sold);
    // Milk costs more now.
    Product dearer = *desk.product(milk);
    dearer.priceRetailUAH = QStringLiteral("45.00");
    config.catalogue.putProduct(dearer);
    auto view = refundOf(desk, *sold);
    QVERIFY(view);
    QVERIFY(config.sale.isRefund());
    auto dashboard = desk.till.dashboard(false);
    dashboard->start();
    // Drops whatever opening the dashboard has shown, as the dialogs are compared as a full list
    // below.
    desk.till.dialogs.shown.clear();

    // Both bottles sold are in the refund already.
    dashboard->addToCart(dearer);
    QCOMPARE(config.sale.cart().value(code), QStringLiteral("2"));
    // Goods the check did not sell, tapped or scanned.
    const Product other = *desk.product(kefir);
    dashboard->addToCart(other);
    // Submitting the code as search text takes the path of a scan. It has to be refused with the
    // same words as the tap, hence the repeated message below.
    dashboard->setSearchText(other.code);
    dashboard->submitSearch();
    QVERIFY(!config.sale.cart().contains(other.code));
    QCOMPARE(shownDialogs(desk.till.dialogs),
             (QStringList{
                 "Повернення|За чеком можна повернути не більше 2 товару «" + milk +
                     "»: стільки вже є в чеку повернення",
                 "Повернення|Товару «" + other.name + "» немає в чеку, за яким оформлюється повернення",
                 "Повернення|Товару «" + other.name + "» немає в чеку, за яким оформлюється повернення"}));

    // A line taken out comes back at its sold price and its share of the discount.
    config.sale.removeLine(code);
    dashboard->addToCart(dearer);
    QCOMPARE(config.sale.cart().value(code), QStringLiteral("1"));
    QCOMPARE(desk.cartTotal(), QStringLiteral("38.90"));
    QVERIFY(dashboard->refundBanner().startsWith(u"Повернення за чеком "));
    const std::optional<Check> refunded = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(refunded, qPrintable(desk.till.api.err()));
    QCOMPARE(money(refunded->sum), QStringLiteral("38.90"));
    // Ends the refund even though it has been sent already; until then the banner stays on the
    // dashboard.
    config.clearCart();
    QCOMPARE(dashboard->refundBanner(), QString());
}

// Excise goods go back by the labels the cashier ticks or scans, and each refund sends exactly those.
void HistoryScreensTest::refundSendsTheLabelsChosen() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    const Product bottle = *desk.product(beer);
    const QStringList labels{"AAAB0001", "AAAB0002", "AAAB0003"};
    config.clearCart();
    // One label goes with one bottle: addProduct() reports that a label is needed, and
    // addExciseLabel() supplies it before the next bottle is added.
    for (const QString &label : labels) {
        QVERIFY(config.sale.addProduct(bottle).needsExciseLabel);
        config.sale.addExciseLabel(bottle.code, label);
    }
    const std::optional<Check> sold = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(sold, qPrintable(desk.till.api.err()));
    config.clearCart();

    // One bottle comes back: its label alone stays ticked.
    auto view = refundOf(desk, *sold);
    QVERIFY(view);
    // The refund starts with all the labels ticked, so the cashier takes off those that stay with
    // the buyer.
    QCOMPARE(config.sale.exciseLabels().value(bottle.code), labels);
    CartActivityState cart(desk.till.context);
    cart.editQuantity(bottle.code);
    ExciseLabelEntry *entry = cart.labelEntry();
    QVERIFY(entry);
    QCOMPARE(entry->choices().size(), 3);
    // Toggling a ticked label removes it, and the quantity follows the labels: three less two
    // leaves one bottle, AAAB0002.
    entry->toggle("AAAB0001");
    entry->toggle("AAAB0003");
    QCOMPARE(config.sale.cart().value(bottle.code), QStringLiteral("1"));
    QCOMPARE(cart.rowList()[0].labels, QStringLiteral("[AAAB0002]"));
    entry->submit();
    QVERIFY(!cart.labelEntry());
    std::optional<Check> refunded = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(refunded, qPrintable(desk.till.api.err()));
    QCOMPARE(refunded->sales.size(), 1);
    QCOMPARE(refunded->sales[0].excise_labels, QStringList{"AAAB0002"});
    config.clearCart();

    // The next refund offers the two left; a label gone back already is refused when scanned.
    view = refundOf(desk, *sold);
    QVERIFY(view);
    QCOMPARE(config.sale.exciseLabels().value(bottle.code), (QStringList{"AAAB0001", "AAAB0003"}));
    CartActivityState next(desk.till.context);
    next.editQuantity(bottle.code);
    entry = next.labelEntry();
    QVERIFY(entry);
    QCOMPARE(entry->choices().size(), 2);
    // Taking off the last label removes the whole line from the cart, while the entry stays open
    // to put one back.
    entry->toggle("AAAB0001");
    entry->toggle("AAAB0003");
    QVERIFY(!config.sale.cart().contains(bottle.code));
    entry->setText("AAAB0002");
    // AAAB0002 went back with the first refund. The refusal keeps the entry open with its reason,
    // so another label can be tried at once.
    entry->submit();
    QVERIFY(!entry->isOver());
    QCOMPARE(entry->refusal(),
             "Марка «AAAB0002» не належить товару «" + beer + "» з цього чека або вже повернута");
    // A label that was unticked before is still allowed. Scanning it ticks it again, brings the
    // line back and closes the entry.
    entry->setText("AAAB0003");
    entry->submit();
    QVERIFY(entry->isOver());
    QCOMPARE(config.sale.exciseLabels().value(bottle.code), QStringList{"AAAB0003"});
    refunded = desk.sellCart({cash(desk.cartTotal())});
    QVERIFY2(refunded, qPrintable(desk.till.api.err()));
    QCOMPARE(refunded->sales[0].excise_labels, QStringList{"AAAB0003"});
}

// Without knowing what went back before, no refund starts, and the cart stays as it was.
void HistoryScreensTest::refundNotStartedWithoutEarlierRefunds() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    Config &config = desk.till.config;
    const std::optional<Check> sold = sellLine(desk, milk, "1");
    QVERIFY(sold);
    const std::optional<Sale> sale = listed(desk, sold->guid);
    QVERIFY(sale);
    auto view = openedCheck(desk, *sale);
    QVERIFY(view);
    // Put in after the check was opened, so the cart has something to lose if the refund were to
    // begin before the earlier refunds are known.
    config.sale.putLine(desk.code(rice), "2");
    // Armed this late because listed() asks the same operation. The next request to it is the one
    // beginRefund() makes to find the earlier refunds.
    desk.server.failNext(QStringLiteral("check/get_checks"), {backoffice::Failure::Kind::ErrorWithMessage});
    QCoro::waitFor(view->beginRefund());
    QVERIFY(!config.sale.isRefund());
    // Unlike the empty check, which leaves the cart empty, this failure must leave the cashier's
    // lines alone. No step recorded means that the cart screen was not opened either.
    QCOMPARE(config.sale.cart().keys(), QStringList{desk.code(rice)});
    QCOMPARE(desk.till.dialogs.shown.size(), 1);
    QCOMPARE(desk.till.dialogs.shown[0].title, transferTitle);
    QVERIFY(desk.till.navigator.steps.isEmpty());
}

// Printing needs both a printer and a loaded check, so each of the two is taken away once.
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
    // Without a printer the context's receipt is left as the fixture set it, and the recorder then
    // has to stay empty.
    if (printer)
        desk.till.context.receipt = &receipts;
    auto view = openedCheck(desk, *sale);
    QVERIFY(view);
    QCOMPARE(view->canPrint(), printed);
    // Called even when canPrint() is false, because the call itself has to do nothing then,
    // whether or not the screen offers the button.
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

// The test class is declared in this .cpp, so the generated .moc has to be included after it;
// without it the Q_OBJECT parts would not link.
TOVIRA_TEST_MAIN(HistoryScreensTest)
#include "tst_historyScreens.moc"
