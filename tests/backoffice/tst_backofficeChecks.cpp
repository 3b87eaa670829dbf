// Sales and refunds at the local back office over real HTTP: what is checked before a check is issued,
// what an issued check holds, how it changes the stock, and the check's pages and QR code.
#include "backoffice/database.h"
#include "backoffice/money.h"
#include "backoffice/saleDesk.h"
#include "support/testMain.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <qrencode.h>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

// Tests look these goods up by exact name through desk.product, so the names must match the shop's
// catalogue to the letter. The expected sums also count on milk costing 39.90, and the stock
// checks on 24 of it at the start.
const QString kMilk = QStringLiteral("Молоко «Галичина» 2,5% 900 мл");
const QString kKefir = QStringLiteral("Кефір «Яготинський» 1% 900 г");

// The cart of the worked example: A 10.00 × 3, B 25.50 × 1, C 89.90 × 0.350 kg, C in the excise group.
struct WorkedExample {
    // workedExample fills these by position, so their order has to stay the order in which it adds
    // the goods.
    tovira::Product a, b, c;
};

// Adds a product through the catalogue's HTTP call and returns it as the office's answer describes
// it, so the caller gets the code and id the office assigned. If the answer does not parse as a
// product, the result is a default-constructed one, and the caller has to check for that: the tax
// test looks at the code, the page test at the name.
tovira::Product addProduct(SaleDesk &desk, const QString &name, const QString &price,
                           const QString &unitsCode, bool excise) {
    QString group;
    // The loop does not stop at the first match, so the last group with the wanted excise status
    // wins. If no group fits, the group stays empty and is sent that way.
    for (const auto &taxGroup : desk.user().tax_groups)
        if ((taxGroup.excise_prc.toDouble() > 0) == excise)
            group = taxGroup.group_id;
    // The new product borrows the category of the milk, which therefore has to be in the shop
    // already.
    const QString category = desk.product(kMilk).categoryId;
    const HttpResult added =
        desk.call(QStringLiteral("catalog/product_add"), boost::json::object{{"name", utf8(name)},
                                                                             {"priceRetailUAH", utf8(price)},
                                                                             {"categoryId", utf8(category)},
                                                                             {"description", ""},
                                                                             {"unitsCode", utf8(unitsCode)},
                                                                             {"barcode", ""},
                                                                             {"tax_group", utf8(group)},
                                                                             {"code_uktzed", ""}});
    return tovira::Product::fromJson(dataOf(added), desk.server().baseUrl()).value_or(tovira::Product{});
}

// The elements of a braced list are evaluated left to right, so A, B and C are added in that
// order. A and B share a units code under which A may only be sold in whole pieces (a quantity of
// 1.500 is refused), while C's code lets 0.350 be sold.
WorkedExample workedExample(SaleDesk &desk) {
    return {
        addProduct(desk, QStringLiteral("Товар A"), QStringLiteral("10.00"), QStringLiteral("2009"), false),
        addProduct(desk, QStringLiteral("Товар B"), QStringLiteral("25.50"), QStringLiteral("2009"), false),
        addProduct(desk, QStringLiteral("Товар C"), QStringLiteral("89.90"), QStringLiteral("0301"), true)};
}

// The newest stock movement of a product, from the stock service.
boost::json::value newestMovement(SaleDesk &desk, const tovira::Product &product) {
    // The tests that call this find the movement they have just made with limit=1 and offset=1, so
    // offset 1 has to mean the first entry, not the second.
    QUrl url = desk.server().baseUrl().resolved(QUrl(QStringLiteral("/prod/productstock")));
    url.setQuery(QStringLiteral("product_u_id=%1&store_u_id=%2&limit=1&offset=1&status=1")
                     .arg(product.id, desk.user().orgId));
    QNetworkRequest request(url);
    // This request is built by hand and sent with httpGet instead of desk.call, so it sets its own
    // header.
    request.setRawHeader("pkgname", "com.drumvale.tovira");
    const auto answer = httpGet(desk.till().network(), request).json();
    // An answer without "data" makes at() throw, which shows up as a broken test and not as a
    // missing movement. An empty list gives a null value.
    const auto &data = answer.at("data").as_array();
    return data.empty() ? boost::json::value() : data.front();
}

// The lines of a cart written "<goods> <quantity> [<discount>]; ...", goods A, B, C of the worked
// example or X, a code the shop does not have.
std::vector<TillLine> cartLines(const SaleDesk &desk, const WorkedExample &goods, const QString &cart) {
    std::vector<TillLine> lines;
    // Skipping empty parts makes an empty cart give no lines, and lets a space follow the
    // semicolon: in "A 3.000 3.00; B 1.000 2.55" the second item starts with a space, yet its
    // first part is still "B".
    for (const QString &item : cart.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u' ', Qt::SkipEmptyParts);
        const QString which = parts.value(0);
        // Whatever is not A or B takes C here, X included. A line for X is thus a copy of C's line
        // until its code is replaced below. parts.value(2) gives an empty string when the item
        // names no discount.
        const tovira::Product &product = which == "A" ? goods.a : which == "B" ? goods.b : goods.c;
        TillLine line = desk.line(product, parts.value(1), parts.value(2));
        if (which == QLatin1String("X"))
            line.code = QStringLiteral("999999");
        lines.push_back(line);
    }
    return lines;
}

// toLongLong gives 0 for text that is not a number, so a missing or empty number fails a "> 0"
// check instead of passing unnoticed.
qint64 number(const boost::json::value &check, const char *key) {
    return member(check, key).toLongLong();
}

} // namespace

// Each test builds its own SaleDesk, and each data row does too, so no test sees the sales, stock
// or shift of another and the expected counts can be exact. Qt Test calls a slot ending in _data
// first, then runs the slot of the same name once per row. QVERIFY and QCOMPARE return from the
// slot when they fail, so later lines may rely on what was checked before them; that is why
// desk.ready() and the success of a sale are checked first.
class TestBackOfficeChecks : public QObject {
    Q_OBJECT

private slots:
    // Looks only at the answer to the sale; the effects on stock and on the list of checks are
    // tested in the next slot.
    void issuedCheckHoldsTheSale() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const tovira::Product milk = desk.product(kMilk);
        // Two at 39.90 make 79.80; 100.00 is handed over and 20.20 goes back. The three figures of
        // desk.cash come back below as the payment's value, provided and remains.
        const HttpResult sold =
            desk.sell({{desk.line(milk, "2.000")}, {desk.cash("79.80", "100.00", "20.20")}});
        QVERIFY2(sold.isOk(), sold.body.constData());
        const boost::json::object check = dataOf(sold);
        // The helper returns the problem as text, empty when there is none. Comparing it with an
        // empty string makes a failure print what is wrong with the check.
        QCOMPARE(checkShapeProblem(check), QString());
        QCOMPARE(member(check, "operation_type"), QStringLiteral("Продажа"));
        QCOMPARE(member(check, "is_refund"), QStringLiteral("false"));
        QCOMPARE(member(check, "sum"), QStringLiteral("79.80"));
        QVERIFY(number(check, "ordertaxnum") > 0);
        QVERIFY(number(check, "ordernum") > 0);
        QCOMPARE(member(check, "cashier"), QStringLiteral("Олена Коваль"));
        QCOMPARE(member(check, "cashdesknum"), QStringLiteral("1001"));
        QVERIFY(!member(check, "numfiscal").isEmpty());
        const auto &line = check.at("sales").as_array().at(0);
        QCOMPARE(member(line, "product"), milk.code);
        QCOMPARE(member(line, "product_name"), milk.name);
        // The quantity was sent as "2.000", but a piece good comes back without decimals. A
        // weighed one keeps them, as "0.350" in the tax test.
        QCOMPARE(member(line, "quantity"), QStringLiteral("2"));
        QCOMPARE(member(line, "price"), QStringLiteral("39.90"));
        QCOMPARE(member(line, "letters"), QStringLiteral("А"));
        const auto &payment = check.at("payments").as_array().at(0);
        QCOMPARE(member(payment, "label"), QStringLiteral("Готівка"));
        QCOMPARE(member(payment, "value"), QStringLiteral("79.80"));
        QCOMPARE(member(payment, "provided"), QStringLiteral("100.00"));
        QCOMPARE(member(payment, "remains"), QStringLiteral("20.20"));
    }

    // Follows one sale through the places it must reach: the product's stock, the stock movement,
    // the day's list and the check when read again.
    void saleLowersStockRecordsMovementAndIsListed() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const tovira::Product milk = desk.product(kMilk);
        // The starting stock is pinned down so that the 22 expected after the sale proves a drop
        // of exactly two.
        QCOMPARE(milk.cur_adr_ostatok, QStringLiteral("24"));
        const boost::json::object check =
            dataOf(desk.sell({{desk.line(milk, "2.000")}, {desk.cash("79.80", "100.00", "20.20")}}));
        QVERIFY(!check.empty());

        QCOMPARE(desk.product(kMilk).cur_adr_ostatok, QStringLiteral("22"));
        const auto movement = newestMovement(desk, milk);
        // Goods going out are a movement of type 2; the refund test expects type 1 for goods
        // coming back.
        QCOMPARE(member(movement, "type"), QStringLiteral("2"));
        QCOMPARE(member(movement, "quantity"), QStringLiteral("2"));
        // The movement points at the check by its id, while the list and the call that reads a
        // check use its guid.
        QCOMPARE(member(movement, "sale_u_id"), member(check, "id"));
        QCOMPARE(member(movement, "total"), QStringLiteral("79.80"));

        const boost::json::array listed = desk.dayChecks();
        QCOMPARE(listed.size(), std::size_t(1));
        QCOMPARE(listedShapeProblem(listed[0].as_object()), QString());
        QCOMPARE(member(listed[0], "guid"), member(check, "guid"));
        QCOMPARE(member(listed[0], "ordertaxnum"), member(check, "ordertaxnum"));
        QCOMPARE(listed[0].at("is_refund"), boost::json::value(false));
        // In the list the payments are a string holding JSON text, while the issued check holds
        // them as an array. The text is parsed first, so that spacing or key order cannot make
        // equal payments look different.
        QCOMPARE(boost::json::parse(utf8(member(listed[0], "payments"))), check.at("payments"));

        // The check read again is the check that was issued.
        QCOMPARE(dataOf(desk.call(kCheck, boost::json::object{{"guid", utf8(member(check, "guid"))}})),
                 check);
        // An unknown guid has to give a message naming it, not an empty check.
        QCOMPARE(desk.call(kCheck, boost::json::object{{"guid", "no-such-check"}}).message(),
                 QStringLiteral("Чек «no-such-check» не знайдено"));
    }

    // The cart of the worked example with a 10 % check discount, as the till sends it: line discounts
    // of 3.0010…, 2.5508… and 3.1475… written with two decimals, 78.27 to pay.
    void taxesOfTheWorkedExampleToTheCent() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const WorkedExample cart = workedExample(desk);
        QVERIFY(!cart.a.code.isEmpty() && !cart.c.code.isEmpty());
        // The lines come to 30.00 - 3.00 = 27.00, 25.50 - 2.55 = 22.95 and 31.47 - 3.15 = 28.32,
        // together 78.27. The gross sums make the subtotal, 30.00 + 25.50 + 31.47 = 86.97, and the
        // discounts 3.00 + 2.55 + 3.15 = 8.70.
        const HttpResult sold =
            desk.sell({{desk.line(cart.a, "3.000", "3.00"), desk.line(cart.b, "1.000", "2.55"),
                        desk.line(cart.c, "0.350", "3.15")},
                       {desk.cash("78.27")}});
        QVERIFY2(sold.isOk(), sold.body.constData());
        const boost::json::object check = dataOf(sold);
        QCOMPARE(checkShapeProblem(check), QString());
        QCOMPARE(member(check, "subtotal"), QStringLiteral("86.97"));
        QCOMPARE(member(check, "total_discount"), QStringLiteral("8.70"));
        QCOMPARE(member(check, "sum"), QStringLiteral("78.27"));
        QCOMPARE(member(check, "rounding"), QStringLiteral("0.00"));
        const auto &lines = check.at("sales").as_array();
        QCOMPARE(member(lines[2], "quantity"), QStringLiteral("0.350"));
        // 89.90 × 0.350 is 31.465, and here the half cent goes up to 31.47. The row "half a cent
        // the till rounds down" of refusedSales expects 31.46 for the same goods when that is what
        // was paid.
        QCOMPARE(member(lines[2], "sum"), QStringLiteral("31.47"));
        QCOMPARE(member(lines[2], "total"), QStringLiteral("28.32"));
        // An excise line carries both letters, so its money counts in the turnover of both taxes.
        QCOMPARE(member(lines[2], "letters"), QStringLiteral("АБ"));

        // VAT of each letter is taken once from its lines' exact sum, the excise's part left out of its
        // base: 49.95 + 28.32 × 100 / 105 = 76.921… → 76.92, × 20 / 120 = 12.82 (line by line it would
        // be 12.83). Excise: 28.32 × 5 / 105 = 1.3485… → 1.35.
        const auto &taxes = check.at("taxes").as_array();
        // The lines below read the taxes by position, so this also fixes their order: VAT first,
        // then excise.
        QCOMPARE(taxes.size(), std::size_t(2));
        QCOMPARE(member(taxes[0], "letter"), QStringLiteral("А"));
        QCOMPARE(member(taxes[0], "prc"), QStringLiteral("20.00"));
        // The turnover is what was paid for all lines with this letter: 27.00 + 22.95 + 28.32 =
        // 78.27. The source sum is that less the excise, 78.27 - 1.35 = 76.92.
        QCOMPARE(member(taxes[0], "turnover"), QStringLiteral("78.27"));
        QCOMPARE(member(taxes[0], "sourcesum"), QStringLiteral("76.92"));
        // Rounding the VAT line by line would give 4.50 + 3.83 + 4.50 = 12.83, a cent more than is
        // expected here.
        QCOMPARE(member(taxes[0], "sum"), QStringLiteral("12.82"));
        QCOMPARE(member(taxes[1], "letter"), QStringLiteral("Б"));
        QCOMPARE(member(taxes[1], "prc"), QStringLiteral("5.00"));
        QCOMPARE(member(taxes[1], "turnover"), QStringLiteral("28.32"));
        QCOMPARE(member(taxes[1], "sum"), QStringLiteral("1.35"));
    }

    void refusedSales_data() {
        QTest::addColumn<QString>("cart"); // lines "<goods> <quantity> [<discount>]"; goods X is unknown
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("payment"); // "cash", "card", a module, "unknown" or "none"
        QTest::addColumn<QString>("message"); // "" when the sale is issued
        QTest::addColumn<QString>("sum");
        // Row keeps the cells as plain literals so that the table below stays readable; the loop
        // after it turns them into Qt Test rows.
        struct Row {
            const char *name, *cart, *paid, *payment, *message, *sum;
        };
        // Issued and refused sales stand side by side, so that each limit is tried from both
        // sides: 30.00 for three at 10.00 passes and 30.01 does not. Some rows break more than one
        // rule, and their message fixes which is reported. A discount of 10.01 on a line of 10.00,
        // paid with 0.01, also fails to match the payment, yet the discount is what must be named.
        const Row rows[] = {
            {"whole cents paid exactly", "A 3.000", "30.00", "cash", "", "30.00"},
            {"whole cents, a cent over", "A 3.000", "30.01", "cash",
             "Сума оплат 30.01 не дорівнює сумі чека 30.00", ""},
            // 89.90 × 0.35 is 31.465 exactly, but the till's binary figure lies just below it.
            {"half a cent the till rounds down", "C 0.350", "31.46", "cash", "", "31.46"},
            {"worked example three cents over", "A 3.000 3.00; B 1.000 2.55; C 0.350 3.15", "78.30", "cash",
             "Сума оплат 78.30 не дорівнює сумі чека 78.27", ""},
            {"discount beyond its line", "A 1.000 10.01", "0.01", "cash",
             "Знижка на «Товар A» (10.01) більша за суму рядка (10.00)", ""},
            {"piece good in part", "A 1.500", "15.00", "cash",
             "Товар «Товар A» продається поштучно: кількість 1.500 має бути цілою", ""},
            {"unknown product", "X 1.000", "1.00", "cash", "Товар з кодом «999999» не знайдено", ""},
            {"no goods", "", "0.00", "none", "Чек без товарів: додайте товари в чек", ""},
            {"unknown payment type", "A 3.000", "30.00", "unknown", "Невідомий тип оплати «Біткоїн»", ""},
            {"card through a module of its own", "A 3.000", "30.00", "nfc_privat_acquiring",
             "Оплату «Картка (ПриватБанк NFC)» приймає NFC-еквайринг банку: її не можна провести інакше", ""},
            {"card without a module", "A 3.000", "30.00", "card", "", "30.00"},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.cart) << row.paid << row.payment
                                    << QString::fromUtf8(row.message) << row.sum;
    }
    // One body serves both outcomes: a row with an empty message must leave exactly one check in
    // the day's list, a row with a message none.
    void refusedSales() {
        QFETCH(QString, cart);
        QFETCH(QString, paid);
        QFETCH(QString, payment);
        QFETCH(QString, message);
        QFETCH(QString, sum);
        SaleDesk desk;
        QVERIFY(desk.ready());
        // The three goods are added for each row, whatever its cart holds, since every row starts
        // with a new shop.
        TillSale sale(cartLines(desk, workedExample(desk), cart));
        // With "none" the payments stay empty. "card" becomes a card payment with an empty module,
        // and any other text is passed on as the module's name, so a new row can name a module
        // without a change here.
        if (payment == QLatin1String("cash"))
            sale.payments = {desk.cash(paid)};
        else if (payment == QLatin1String("unknown"))
            sale.payments = {{7, QStringLiteral("Біткоїн"), paid, {}, {}}};
        else if (payment != QLatin1String("none"))
            sale.payments = {desk.card(paid, payment == QLatin1String("card") ? QString() : payment)};

        const HttpResult answer = desk.sell(sale);
        // message() is empty for an issued sale, so this one comparison covers success and refusal
        // alike.
        QCOMPARE(answer.message(), message);
        // For a refusal the expected sum is empty, which means the answer must not carry one.
        QCOMPARE(member(dataOf(answer), "sum"), sum);
        // A refused sale leaves nothing behind.
        QCOMPARE(desk.dayChecks().size(), std::size_t(message.isEmpty() ? 1 : 0));
        // A refusal must not open a shift either: shift() has to give the plain number 0.
        if (!message.isEmpty())
            QCOMPARE(desk.shift(), boost::json::value(0));
    }

    // Sells two and takes one back, so the stock goes 24, 22, 23. The refund is a check of its
    // own, with its own guid and id, that points back at the sale.
    void refundRaisesStockAndIsListed() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const tovira::Product milk = desk.product(kMilk);
        const auto sale = dataOf(desk.sell({{desk.line(milk, "2.000")}, {desk.cash("79.80")}}));
        QVERIFY(!sale.empty());
        // The refund names the sale twice, by guid and by fiscal number, and both must come back
        // in the refund, as refund_from and refund_from_fiscal.
        const HttpResult refunded =
            desk.sell(TillSale::refundOf(member(sale, "guid"), {desk.line(milk, "1.000")},
                                         {desk.cash("39.90")}, member(sale, "ordertaxnum")));
        QVERIFY2(refunded.isOk(), refunded.body.constData());
        const auto refund = dataOf(refunded);
        QCOMPARE(checkShapeProblem(refund), QString());
        QCOMPARE(member(refund, "operation_type"), QStringLiteral("Возврат"));
        QCOMPARE(member(refund, "is_refund"), QStringLiteral("true"));
        QCOMPARE(member(refund, "refund_from"), member(sale, "guid"));
        QCOMPARE(member(refund, "refund_from_fiscal"), member(sale, "ordertaxnum"));
        QCOMPARE(desk.product(kMilk).cur_adr_ostatok, QStringLiteral("23"));
        const auto movement = newestMovement(desk, milk);
        QCOMPARE(member(movement, "type"), QStringLiteral("1"));
        QCOMPARE(member(movement, "quantity"), QStringLiteral("1"));
        // The movement belongs to the refund, not to the sale it gives back.
        QCOMPARE(member(movement, "sale_u_id"), member(refund, "id"));

        const boost::json::array listed = desk.dayChecks();
        QCOMPARE(listed.size(), std::size_t(2));
        // The list runs from newest to oldest, so the refund comes before its sale.
        QCOMPARE(member(listed[0], "guid"), member(refund, "guid"));
        QCOMPARE(listed[0].at("is_refund"), boost::json::value(true));
        QCOMPARE(member(listed[1], "guid"), member(sale, "guid"));
    }

    // Each row is one refund attempted after a sale of two milk, and names the rule it breaks.
    // Apart from that the row is kept valid, with the value at the full price, so that another
    // rule does not answer first: three at 39.90 are 119.70.
    void refundRefusals_data() {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refundFrom"); // "sale": the guid of the sale made first
        QTest::addColumn<QString>("fiscal");
        QTest::addColumn<bool>("refundedBefore"); // one of the two sold came back already
        QTest::addColumn<bool>("soldByCard");
        QTest::addColumn<QString>("message");
        QTest::newRow("more than sold")
            << kMilk << "3.000"
            << "119.70"
            << "sale"
            << "" << false << false
            << "Товару «" + kMilk + "» продано 2, вже повернуто 0: повернути ще 3 не можна";
        // With refundedBefore set, one of the two is already back. One is left, so asking for two
        // is refused although two were sold.
        QTest::newRow("more than is left after a refund")
            << kMilk << "2.000"
            << "79.80"
            << "sale"
            << "" << true << false
            << "Товару «" + kMilk + "» продано 2, вже повернуто 1: повернути ще 2 не можна";
        QTest::newRow("goods the check did not sell")
            << kKefir << "1.000"
            << "42.50"
            << "sale"
            << "" << false << false << "Товару «" + kKefir + "» немає в чеку, за яким повертають товар";
        QTest::newRow("unknown check")
            << kMilk << "1.000"
            << "39.90"
            << "no-such-check"
            << "" << false << false << "Чек «no-such-check», за яким повертають товар, не знайдено";
        QTest::newRow("no check named") << kMilk << "1.000"
                                        << "39.90"
                                        << ""
                                        << "" << false << false << "Не вказано чек, за яким повертають товар";
        // The guid is the right one here, so the wrong fiscal number alone has to stop the refund.
        QTest::newRow("another fiscal number")
            << kMilk << "1.000"
            << "39.90"
            << "sale"
            << "1" << false << false << "Фіскальний номер «1» не відповідає чеку, за яким повертають товар";
        // A sale paid by card puts no cash in the drawer, so its balance is 0.00 and 39.90 cannot
        // be paid out.
        QTest::newRow("more cash than the drawer holds")
            << kMilk << "1.000"
            << "39.90"
            << "sale"
            << "" << false << true << "Недостатньо готівки в касі: залишок 0.00, а повернути треба 39.90";
    }
    // Sets the scene (the sale and, for some rows, an earlier refund), notes stock and number of
    // checks, tries the refund, then demands the row's message and unchanged figures.
    void refundRefusals() {
        QFETCH(QString, goods);
        QFETCH(QString, quantity);
        QFETCH(QString, value);
        QFETCH(QString, refundFrom);
        QFETCH(QString, fiscal);
        QFETCH(bool, refundedBefore);
        QFETCH(bool, soldByCard);
        QFETCH(QString, message);
        SaleDesk desk;
        QVERIFY(desk.ready());
        const tovira::Product milk = desk.product(kMilk);
        const auto sale = dataOf(
            desk.sell({{desk.line(milk, "2.000")}, {soldByCard ? desk.card("79.80") : desk.cash("79.80")}}));
        QVERIFY(!sale.empty());
        // Only the word "sale" is replaced by the real guid, which is not known when the rows are
        // written. Any other text goes to the office as it stands, the empty one included.
        const QString from = refundFrom == QLatin1String("sale") ? member(sale, "guid") : refundFrom;
        // The earlier refund uses the same guid, so a row may set refundedBefore only when it
        // names the real sale.
        if (refundedBefore)
            QVERIFY(
                desk.sell(TillSale::refundOf(from, {desk.line(milk, "1.000")}, {desk.cash("39.90")})).isOk());
        // Both figures are taken after the set-up and before the refused refund. Taken earlier,
        // they would include the sale's own changes and the comparison at the end would fail.
        const QString stock = desk.product(kMilk).cur_adr_ostatok;
        const std::size_t documents = desk.dayChecks().size();

        // The refund is paid in cash even when the sale was paid by card; the drawer row depends
        // on that.
        const TillSale refund =
            TillSale::refundOf(from, {desk.line(desk.product(goods), quantity)}, {desk.cash(value)}, fiscal);
        QCOMPARE(desk.sell(refund).message(), message);
        QCOMPARE(desk.product(kMilk).cur_adr_ostatok, stock);
        QCOMPARE(desk.dayChecks().size(), documents);
    }

    // A refund pays back for a product no more than the sale took for it, less earlier refunds of it;
    // refunds of one milk each with the given discounts.
    void refundMoneyStaysWithinTheSale_data() {
        QTest::addColumn<QString>("sold");          // milk sold, at 39.90
        QTest::addColumn<QString>("soldDiscount");  // of the sale's line
        QTest::addColumn<QStringList>("discounts"); // of the refunds
        QTest::addColumn<QString>("message");       // of the last refund; "" when every one is issued
        // 39.90 less 7.98 is 31.92 paid, so a refund at the full 39.90 would return more than was
        // taken.
        QTest::newRow("sold at 20 % off, refunded without it")
            << "1.000"
            << "7.98" << QStringList{""}
            << "За товар «" + kMilk + "» сплачено 31.92, вже повернуто 0.00: повернути ще 39.90 не можна";
        // Three cost 119.70 - 1.00 = 118.70. Two refunds of 39.90 - 0.33 = 39.57 return 79.14 and
        // leave 39.56, so a third at 39.57 is one cent too much.
        QTest::newRow("3 less 1.00, the third rounded like the others")
            << "3.000"
            << "1.00" << QStringList{"0.33", "0.33", "0.33"}
            << "За товар «" + kMilk + "» сплачено 118.70, вже повернуто 79.14: повернути ще 39.57 не можна";
        // With 0.34 off, the third refund is 39.56 and the three add up to exactly 118.70, so all
        // are issued.
        QTest::newRow("3 less 1.00, the third takes the rest")
            << "3.000"
            << "1.00" << QStringList{"0.33", "0.33", "0.34"} << QString();
    }
    void refundMoneyStaysWithinTheSale() {
        QFETCH(QString, sold);
        QFETCH(QString, soldDiscount);
        QFETCH(QStringList, discounts);
        QFETCH(QString, message);
        SaleDesk desk;
        QVERIFY(desk.ready());
        const tovira::Product milk = desk.product(kMilk);
        // The sums are counted in whole cents: "3.000" becomes 3000 thousandths and "1.00" becomes
        // 100 cents, so the line is 11970 - 100 = 11870, written "118.70". The results are
        // dereferenced unchecked, so each row must hold a quantity with at most three decimals and
        // a discount with at most two.
        const qint64 soldCents = tovira::backoffice::money::lineCents(3990, *money::units(sold, 3, 6)) -
                                 *money::units(soldDiscount, 2, 6);
        const auto sale = dataOf(
            desk.sell({{desk.line(milk, sold, soldDiscount)}, {desk.cash(money::centsText(soldCents))}}));
        QVERIFY(!sale.empty());
        for (qsizetype i = 0; i < discounts.size(); ++i) {
            // An empty discount counts as 0 here, so the first row pays back the full 39.90.
            const QString paid = money::centsText(3990 - money::units(discounts[i], 2, 6).value_or(0));
            const HttpResult answer = desk.sell(TillSale::refundOf(
                member(sale, "guid"), {desk.line(milk, "1.000", discounts[i])}, {desk.cash(paid)}));
            // Only the last refund of a row may be refused. Those before it must be issued,
            // otherwise the amount in the message would not be the one the row expects.
            QCOMPARE(answer.message(), i + 1 == discounts.size() ? message : QString());
        }
    }

    // The database lives in a file here, because the numbering has to carry on after the office is
    // started again on the same data.
    void numbersOnlyGrowAcrossRestarts() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.sqlite"));
        SaleDesk desk(path);
        QVERIFY(desk.ready());
        const tovira::Product milk = desk.product(kMilk);
        const TillSale sale({desk.line(milk, "1.000")}, {desk.cash("39.90")});
        // The same sale is sent twice on purpose: equal content must still give two checks with
        // numbers of their own. The braces guarantee that the first is issued before the second.
        QList<boost::json::object> checks{dataOf(desk.sell(sale)), dataOf(desk.sell(sale))};
        desk.restart();
        QVERIFY(desk.ready());
        checks << dataOf(desk.sell(sale));
        // Neighbours are compared, so the last pair spans the restart. Only growth is required: a
        // repeated number fails, a gap does not.
        for (qsizetype i = 1; i < checks.size(); ++i) {
            QVERIFY(number(checks[i], "ordertaxnum") > number(checks[i - 1], "ordertaxnum"));
            QVERIFY(number(checks[i], "ordernum") > number(checks[i - 1], "ordernum"));
        }
        // A non-fiscal register numbers its checks too, but gives them no fiscal number.
        Database(path).run(QStringLiteral("UPDATE terminals SET fiscal_mode = '0'"));
        // The register's mode was changed in the file while the office was running, and this next
        // sale must already follow it.
        const auto nonFiscal = dataOf(desk.sell(sale));
        QCOMPARE(member(nonFiscal, "ordertaxnum"), QString());
        // Both kinds of check share one order numbering, so this number has to follow on from the
        // last fiscal check.
        QVERIFY(number(nonFiscal, "ordernum") > number(checks.last(), "ordernum"));
        // Without a fiscal number there is nothing separate to link to, so both links must be the
        // same.
        QCOMPARE(member(nonFiscal, "fiscal_link"), member(nonFiscal, "local_link"));
    }

    // A demo database written before checks and shifts were kept gets them, and the plain card type
    // after the types it has, whose ids stay.
    void databaseFromBeforeChecksMigrates() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.sqlite"));
        {
            // The inner scope ends the first desk before its file is altered, and the next scope
            // does the same for the direct connection before the office opens the file again.
            SaleDesk seeded(path);
            QVERIFY(seeded.ready());
        }
        {
            const Database db(path);
            // Takes the current schema back to an older shape: the tables and counters go, and so
            // does the plain card type. Cash has no module either, so "position > 1" is what keeps
            // it. SQLite stores user_version in the file for the application's own use, and
            // setting it to 2 completes the old state.
            for (const char *statement :
                 {"DROP TABLE acquiring_devices", "DROP TABLE acquiring_invoices",
                  "DROP TABLE check_payments", "DROP TABLE check_lines", "DROP TABLE checks",
                  "DROP TABLE shifts", "ALTER TABLE terminals DROP COLUMN next_order_num",
                  "ALTER TABLE terminals DROP COLUMN next_fiscal_num",
                  "DELETE FROM payment_types WHERE module = '' AND position > 1", "PRAGMA user_version = 2"})
                db.run(QString::fromLatin1(statement));
        }
        SaleDesk desk(path);
        QVERIFY(desk.ready());
        QStringList types;
        for (const auto &type : desk.user().paytypes)
            types << type.id + ' ' + type.label;
        // The four old types must keep their ids and the plain card must come after them as 5, so
        // that whatever refers to an old id still means the same type.
        QCOMPARE(types, QStringList({"1 Готівка", "2 Картка (POS-термінал)", "3 Картка (ПриватБанк NFC)",
                                     "4 Картка (monobank NFC)", "5 Картка"}));
        // Selling by the restored card type shows that the migrated tables can be written to, not
        // merely that they exist.
        const HttpResult sold = desk.sell({{desk.line(desk.product(kMilk), "1.000")}, {desk.card("39.90")}});
        QVERIFY2(sold.isOk(), sold.body.constData());
        QCOMPARE(desk.dayChecks().size(), std::size_t(1));
    }

    // Decodes nothing: it encodes the same link itself and compares the two patterns, so the
    // office must use the same encoding settings for the test to pass.
    void qrCodeIsAPngOfTheFiscalLink() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const auto check =
            dataOf(desk.sell({{desk.line(desk.product(kMilk), "1.000")}, {desk.cash("39.90")}}));
        // The link has to start with this office's own address, since the test later opens it
        // there.
        const QString link = member(check, "fiscal_link");
        QVERIFY2(link.startsWith(desk.server().baseUrl().toString() + "/tax/check?"), qPrintable(link));
        const QImage picture =
            QImage::fromData(QByteArray::fromBase64(member(check, "local_link_qr_base64").toLatin1()), "PNG");
        QVERIFY(!picture.isNull());

        // Our own encoding of the link, module by module against the picture.
        const std::unique_ptr<QRcode, decltype(&QRcode_free)> expected(
            QRcode_encodeString8bit(link.toUtf8().constData(), 0, QR_ECLEVEL_M), QRcode_free);
        // The encoder returns null on failure. Version 0 lets it pick the smallest size that holds
        // the link, and error correction level M has to match the picture's, or the modules would
        // differ.
        QVERIFY(expected);
        const int modules = expected->width + 8; // four modules of quiet zone on each side
        QCOMPARE(picture.width(), picture.height());
        // The width must be a whole number of pixels per module, otherwise the scale below would
        // be rounded down and the sampling points would drift. For a code 33 modules wide, the
        // picture has to be a multiple of 41 pixels.
        QCOMPARE(picture.width() % modules, 0);
        const int scale = picture.width() / modules;
        int differing = 0;
        for (int y = 0; y < modules; ++y)
            for (int x = 0; x < modules; ++x) {
                // Outside the code itself every module is expected to be light, so a mark in the
                // quiet zone counts as a difference too.
                const bool inside = x >= 4 && y >= 4 && x < modules - 4 && y < modules - 4;
                // The encoder gives one byte per module, row by row, and only its lowest bit says
                // dark or light; the other bits hold layout details and have to be masked off.
                const bool dark = inside && (expected->data[(y - 4) * expected->width + (x - 4)] & 1);
                // Samples the middle of the module, away from its edges, and takes the darker half
                // of the grey range as dark.
                const bool drawnDark =
                    qGray(picture.pixel(x * scale + scale / 2, y * scale + scale / 2)) < 128;
                // Differences are counted instead of checked one by one, so a failure tells how
                // far the picture is off.
                differing += dark != drawnDark;
            }
        QCOMPARE(differing, 0);

        // Both links open the check's page on the office.
        for (const char *key : {"fiscal_link", "local_link"}) {
            // The page is matched by the check's fiscal number, so an error page served with
            // status 200 would not pass.
            const HttpResult page = desk.page(member(check, key));
            QCOMPARE(page.status, 200);
            QVERIFY(page.contentType.startsWith("text/html"));
            QVERIFY(page.body.contains(member(check, "ordertaxnum").toUtf8()));
        }
        // The fiscal link names the check by its numbers, date and sum; another sum finds none.
        QCOMPARE(
            desk.page(QString(link).replace(QStringLiteral("sm=39.90"), QStringLiteral("sm=39.91"))).status,
            404);
    }

    // Product names and comments are free text that ends up in HTML, so both are tried with markup
    // in them.
    void checkPageEscapesWhatPeopleTyped() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        const QString name = QStringLiteral("<script>alert(\"x\")</script> & Ко");
        const tovira::Product odd =
            addProduct(desk, name, QStringLiteral("5.00"), QStringLiteral("2009"), false);
        // The catalogue must keep the name exactly as typed. Escaping belongs to the page alone;
        // if it were stored escaped, the page would escape it a second time.
        QCOMPARE(odd.name, name);
        TillSale sale({desk.line(odd, "1.000")}, {desk.cash("5.00")});
        sale.comment = QStringLiteral("<b>коментар</b>");
        const auto check = dataOf(desk.sell(sale));
        const HttpResult page = desk.page(member(check, "local_link"));
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        // This covers the whole page, so the page's own template cannot hold a bare script tag
        // either.
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!html.contains(QStringLiteral("<b>коментар")));
        // The exact text also catches escaping in the wrong order: if "&" were replaced after "<",
        // the result would be "&amp;lt;" instead of "&lt;".
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Ко")));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;коментар&lt;/b&gt;")));
        QCOMPARE(desk.page(desk.server().baseUrl().toString() + "/checks/no-such-check").status, 404);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc file has to be included after it,
// or its slots would have no meta-object to be found by.
TOVIRA_TEST_GUILESS_MAIN(TestBackOfficeChecks)
#include "tst_backofficeChecks.moc"
