/*
 * Drives the cart screen's state against a recording navigator and recorded dialogs, so no real
 * screen is opened. A test fills the cart, builds the state, queues what the next screen or dialog
 * will answer, calls one action, then reads the texts, the sale map, the navigation steps and the
 * cart itself. The state and the test share the cart through the app fixture, which is why a
 * change made directly on the cart is followed by refresh() when the state already exists. Most
 * figures come from one worked cart of 86.97.
 */
#include "cart/cartActivityState.h"
#include "fixtures/appFixture.h"
#include "fixtures/cartFixture.h"
#include "keyboard/keyboardActivityState.h"
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QTest>
#include <boost/json.hpp>

using namespace tovira;
using namespace tovira::cartTest;

namespace {

using Move = RecordingNavigator::Move;

// Compared with the map's keys as a whole, so a missing, extra or moved key fails. The order is
// not alphabetical and has to be kept.
const QStringList saleKeys{"subtotal", "discount", "total", "products", "comment", "client_id"};
// Ten percent of 86.97, rounded to 8.70 and spread by line sums: A gets 8.70 x 30.00 / 86.97 =
// 3.00103... The line sums really add up to 86.965, because C is 31.465, so the shares come to
// 8.6995 and not quite 8.70.
const QStringList exampleShares{"3.0010348395998623", "2.5508796136598826", "3.1475853742669884"};

// "code:price:quantity" a line.
QList<Line> linesOf(const QStringList &texts) {
    QList<Line> lines;
    for (const QString &text : texts) {
        // Splitting keeps empty parts, so "E::1" yields an empty price. A text with fewer than two
        // colons would be read past its end.
        const QStringList parts = text.split(u':');
        lines.append({parts[0], parts[1], parts[2]});
    }
    return lines;
}

// Text that does not parse, or is not an array, gives an empty array, so the caller's comparison
// fails on the lists.
boost::json::array saleLines(const SaleMap &sale) {
    const auto parsed = json::parse(sale.value("products").toStdString());
    return parsed && parsed->is_array() ? parsed->as_array() : boost::json::array();
}

// Reads the sums as JSON strings, exactly as written, which lets the tests tell "0" from "0.0". A
// line whose sum is absent or is a number makes the access throw.
QStringList discountSums(const SaleMap &sale) {
    QStringList sums;
    for (const boost::json::value &line : saleLines(sale))
        sums.append(QString::fromStdString(std::string(line.at("discount_sum").as_string())));
    return sums;
}

// One text of every row, in cart order.
QStringList rowTexts(const CartActivityState &cart, QString CartRow::*text) {
    // The member pointer chooses the column, so one helper serves all the text fields of a row.
    QStringList texts;
    for (const CartRow &row : cart.rowList())
        texts.append(row.*text);
    return texts;
}

// The organisation is all the sale map test needs of a user: it expects this id back as store_u_id
// in each line.
User userOfOrganisation(const QString &orgId) {
    User user;
    user.orgId = orgId;
    return user;
}

// Name, phone and e-mail are fixed because customerText() is compared with them joined by spaces.
// The discount is a percentage as text, "0" for none.
Customer customer(const QString &discount) {
    Customer customer;
    customer.id = "c-9";
    customer.name = "Іван Петренко";
    customer.tel = "0671234567";
    customer.email = "ivan@shop.ua";
    customer.discount = discount;
    return customer;
}

// Puts the answer of the next pushed screen.
void answerNext(AppFixture &app, const QVariant &answer) {
    // Answers are queued, so this has to run before the action that opens the screen.
    app.navigator.answers.append(ScreenResult(answer));
}

// What a discount entry screen answers after "Застосувати", or after its delete icon.
QVariant discountAnswer(bool percent, const QString &figure) {
    // With percent false the figure is an amount in money, so "20" is 20.00 off and not a fifth.
    return QVariant::fromValue(DiscountAnswer{.entry = {percent, figure}, .removed = false});
}
QVariant deleteIconAnswer() {
    // The removed flag is what tells this from an entry; the entry itself is left at its defaults.
    return QVariant::fromValue(DiscountAnswer{.entry = {}, .removed = true});
}

// What the entry screen is opened with: the last kind and figure, plus the code of the line. The
// code stays empty when the discount is for the whole check.
QVariant discountArgs(bool percent, const QString &figure, const QString &code = {}) {
    return QVariant::fromValue(DiscountArgs{{percent, figure}, code});
}

// A result without a value means the screen was left. It is not the same as a result holding an
// empty string, which counts as an answer.
void answerBack(AppFixture &app) {
    app.navigator.answers.append(ScreenResult());
}

} // namespace

// Every test builds its own CartActivityState from the fixture's context, mostly after the cart is
// filled, so the state starts from the cart as prepared.
class TestCartActivityState : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, so carts, queued answers and recorded
    // steps do not leak from one row into the next.
    void init() { app = std::make_unique<AppFixture>(); }

    void saleMapFigures_data() {
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("checkDiscount"); // percent, "" for none
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("lineDiscounts");

        // 30.00 + 25.50 + 31.465 = 86.965, which the map gives as 86.97.
        const QStringList example{"A:10.00:3", "B:25.50:1", "C:89.90:0.350"};
        QTest::newRow("worked example, 10 % off") << example << "10"
                                                  << "86.97"
                                                  << "8.699499827526733"
                                                  << "78.27" << exampleShares;
        QTest::newRow("no discount") << example << ""
                                     << "86.97"
                                     << "0.0"
                                     << "86.97" << QStringList{"0", "0", "0"};
        // The subtotal is written in the shortest form, "100.0", and the total with two decimals,
        // "100.00".
        QTest::newRow("whole subtotal") << QStringList{"A:25.00:4"} << ""
                                        << "100.0"
                                        << "0.0"
                                        << "100.00" << QStringList{"0"};
        // The refusal leaves the sale undiscounted but not untouched: lines now hold entries,
        // written "0.0", where a cart that never had a discount writes "0".
        QTest::newRow("refused 100 % leaves entries of 0") << example << "100"
                                                           << "86.97"
                                                           << "0.0"
                                                           << "86.97" << QStringList{"0.0", "0.0", "0.0"};
        // With nothing to pay the total is a bare "0", not "0.00"; goods priced 0 give the same.
        QTest::newRow("empty cart") << QStringList{} << ""
                                    << "0.0"
                                    << "0.0"
                                    << "0" << QStringList{};
        QTest::newRow("goods priced 0") << QStringList{"A:0:2"} << ""
                                        << "0.0"
                                        << "0.0"
                                        << "0" << QStringList{"0"};
    }

    void saleMapFigures() {
        QFETCH(QStringList, cart);
        QFETCH(QString, checkDiscount);
        fillCart(app->config, linesOf(cart));
        CartActivityState state(app->context);
        // Skipping the screen for an empty figure matters: entering any discount, even a refused
        // one, would leave entries and change the line sums from "0" to "0.0".
        if (!checkDiscount.isEmpty()) {
            answerNext(*app, discountAnswer(true, checkDiscount));
            state.addDiscount();
        }

        const SaleMap sale = state.saleMap();

        QCOMPARE(sale.keys(), saleKeys);
        QTEST(sale.value("subtotal"), "subtotal");
        QTEST(sale.value("discount"), "discount");
        QTEST(sale.value("total"), "total");
        // The shares are compared digit for digit, so a change in the order of the arithmetic can
        // fail here even when the amounts on screen stay the same.
        QTEST(discountSums(sale), "lineDiscounts");
        QCOMPARE(sale.value("comment"), "");
        QCOMPARE(sale.value("client_id"), "");
    }

    // Every member of a line, in order, with the labels as an array or null, Cyrillic unescaped.
    void saleLinesCarryTheProducts() {
        // Each field gets a value of its own where it can, so a member filled from the wrong field
        // shows up in the text comparison.
        Product vodka = product("V1", "189.00");
        vodka.name = "Горілка «Хортиця» 0,5 л";
        vodka.categoryId = "7";
        vodka.barcode = "4820000000017";
        vodka.code_uktzed = "2208";
        vodka.unit_id = "1";
        vodka.is_refund = "0";
        vodka.cost = "120";
        vodka.track = "1";
        vodka.tax_group = "2";
        app->config.sale.applyCustomer(customer("0")); // on an empty cart: no discount entries
        app->config.catalogue.putProduct(vodka);
        app->config.sale.putLine("V1", "2");
        app->config.sale.addExciseLabel("V1", "AB123");
        app->config.sale.addExciseLabel("V1", "CD456");
        // B is added after V1 although it sorts before it; the expected text therefore also holds
        // the lines to the order they were added in.
        fillCart(app->config, {{"B", "25.50", "0.350"}});
        app->config.session.apply(userOfOrganisation("org-1"));
        CartActivityState state(app->context);

        const SaleMap sale = state.saleMap();

        // Compared as text rather than as parsed JSON, since parsing would hide the member order
        // and the escaping. One price fills priceRetailUAH, price and sale, and the product code
        // fills both product_u_id and code. Fields the product lacks become "", but absent labels
        // become null.
        QCOMPARE(
            sale.value("products"),
            R"([{"store_u_id":"org-1","product_u_id":"V1","category_u_id":"7","name":"Горілка «Хортиця» 0,5 л",)"
            R"("quantity":"2","discount_sum":"0","barcode":"4820000000017","excise_labels":["AB123","CD456"],)"
            R"("code_uktzed":"2208","unit_id":"1","is_refund":"0","priceRetailUAH":"189.00","cost":"120",)"
            R"("price":"189.00","sale":"189.00","code":"V1","track":"1","tax_group":"2"},)"
            R"({"store_u_id":"org-1","product_u_id":"B","category_u_id":"","name":"Товар B",)"
            R"("quantity":"0.350","discount_sum":"0","barcode":"","excise_labels":null,"code_uktzed":"",)"
            R"("unit_id":"","is_refund":"","priceRetailUAH":"25.50","cost":"","price":"25.50",)"
            R"("sale":"25.50","code":"B","track":"","tax_group":""}])");
        QCOMPARE(sale.value("client_id"), "c-9");
    }

    // What the cashier reads for the worked example after 10 % off the check.
    void workedExampleOnScreen() {
        fillExample(app->config);
        // Takes a copy, changes it and puts it back under the same code, before the state is
        // built.
        Product weighed = app->config.catalogue.products().value("C");
        weighed.units_name = "кг";
        app->config.catalogue.putProduct(weighed);
        app->config.sale.addExciseLabel("B", "A1");
        app->config.sale.addExciseLabel("B", "B2");
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(true, "10"));

        state.addDiscount();

        QCOMPARE(state.totalText(), "Всього 86.97грн");
        QCOMPARE(state.discountLabel(), "Знижка: 8.70");
        QVERIFY(state.hasDiscount());
        QCOMPARE(state.toPayText(), "До сплати: 78.27 грн");
        QVERIFY(state.canPay());
        QCOMPARE(state.payText(), "78.27 грн");
        QCOMPARE(rowTexts(state, &CartRow::quantity), QStringList({"3", "1", "0.350"}));
        // Goods without a unit name keep the two spaces in front of the X; the texts are compared
        // with their padding.
        QCOMPARE(rowTexts(state, &CartRow::unit), QStringList({"  X ", "  X ", " кг X "}));
        QCOMPARE(rowTexts(state, &CartRow::price), QStringList({"10.00 грн", "25.50 грн", "89.90 грн"}));
        QCOMPARE(rowTexts(state, &CartRow::discount), QStringList({" -3.00", " -2.55", " -3.15"}));
        QCOMPARE(rowTexts(state, &CartRow::labels), QStringList({"", "[A1, B2]", ""}));
        // C's 31.465 is shown as 31.46, so this column adds up to 86.96, a cent less than the
        // total above it.
        QCOMPARE(rowTexts(state, &CartRow::sumBefore),
                 QStringList({"30.00 грн ", "25.50 грн ", "31.46 грн "}));
        // Rounded after the subtraction: C is 31.465 - 3.1476 = 28.3174, shown as 28.32. Taking
        // the shown 3.15 from the shown 31.46 would give 28.31.
        QCOMPARE(rowTexts(state, &CartRow::sum), QStringList({"27.00 грн ", "22.95 грн ", "28.32 грн "}));
    }

    void withoutDiscountOrGoods() {
        fillExample(app->config);
        CartActivityState state(app->context);
        QCOMPARE(state.discountLabel(), "Додати знижку");
        QVERIFY(!state.hasDiscount());
        // The sum before discount is filled in for discounted lines; elsewhere it would repeat the
        // row's sum, so it stays empty.
        QCOMPARE(rowTexts(state, &CartRow::sumBefore), QStringList({"", "", ""}));
        QCOMPARE(state.payText(), "86.97 грн");
        QVERIFY(!state.isEmpty());

        // The cart is emptied directly and not through the state, so refresh() has to come before
        // the texts are read.
        app->config.clearCart();
        state.refresh();
        QVERIFY(state.isEmpty());
        QVERIFY(!state.canPay());
        QCOMPARE(state.payText(), "Пусто 0.00 грн");
        QCOMPARE(state.totalText(), "Всього 0.00грн");
        QVERIFY(state.rowList().isEmpty());
    }

    void titleAndRefundLine_data() {
        QTest::addColumn<bool>("isRefund");
        QTest::addColumn<QString>("fiscal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("refundLine");
        QTest::newRow("sale") << false << ""
                              << "Продаж"
                              << "";
        // The reference number rrn-7 is passed in this row too, but without a fiscal number the
        // line leaves both out.
        QTest::newRow("refund, no fiscal number") << true << ""
                                                  << "Повернення"
                                                  << "Повернення чека #g-42";
        QTest::newRow("refund of a fiscal check") << true << "3000123"
                                                  << "Повернення"
                                                  << "Повернення чека #g-42 ФН:3000123 RNN:rrn-7";
    }

    void titleAndRefundLine() {
        QFETCH(bool, isRefund);
        QFETCH(QString, fiscal);
        fillExample(app->config);
        if (isRefund)
            app->config.sale.startRefund({"g-42", fiscal, "rrn-7"});

        CartActivityState state(app->context);

        QCOMPARE(state.isRefund(), isRefund);
        QTEST(state.title(), "title");
        QTEST(state.refundText(), "refundLine");
    }

    void unpricedGoodsShowWithoutPrice() {
        // A price of -1 and an empty price both mean that there is none. Such lines stay visible
        // and count as 0.00, whatever their quantity, so the total is A's 10.00 alone.
        fillCart(app->config, {{"A", "10.00", "1"}, {"N", "-1", "2"}, {"E", "", "1"}});
        CartActivityState state(app->context);
        QCOMPARE(rowTexts(state, &CartRow::price), QStringList({"10.00 грн", "без ціни", "без ціни"}));
        QCOMPARE(rowTexts(state, &CartRow::sum), QStringList({"10.00 грн ", "0.00 грн ", "0.00 грн "}));
        QCOMPARE(state.totalText(), "Всього 10.00грн");
    }

    void cancelCheck_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    // The cart is given a discount, a refund and a customer first, so that "yes" has all of them
    // to clear and "no" has all of them to keep.
    void cancelCheck() {
        QFETCH(bool, answer);
        fillExample(app->config);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(true, "10"));
        state.addDiscount();
        // The discounted sale becomes the check being refunded.
        app->config.sale.startRefund({"g-42", "", ""});
        // On a refund the customer is attached but their 5 % is not: the label checked at the end
        // still says 8.70.
        app->config.sale.applyCustomer(customer("5"));
        app->dialogs.answers = {answer};

        state.cancelCheck();

        QCOMPARE(app->dialogs.shown.size(), 1);
        QCOMPARE(app->dialogs.shown[0].title, "Відмінити чек");
        QCOMPARE(app->dialogs.shown[0].message, "Видалити всі позиції з чека?");
        QVERIFY(app->dialogs.shown[0].twoButtons);
        // Four parts of the sale follow the same answer: after "yes" lines, discounts, customer
        // and refund are all gone, after "no" all are still there.
        QCOMPARE(app->config.sale.isEmpty(), answer);
        QCOMPARE(app->config.sale.productDiscount().isEmpty(), answer);
        QCOMPARE(app->config.sale.selectedCustomer().has_value(), !answer);
        QCOMPARE(app->config.sale.isRefund(), !answer);
        // There is always a last step to read, because the discount screen opened above has been
        // recorded.
        const auto &last = app->navigator.steps.last();
        if (answer) {
            // A fresh dashboard in place of the whole stack: nothing of the cancelled sale is left
            // under it for "back" to return to.
            QCOMPARE(app->navigator.steps.size(), 2);
            QCOMPARE(last.move, Move::ReplaceAll);
            QCOMPARE(last.id, ScreenId::DashBoard);
            QCOMPARE(last.args, QVariant::fromValue(DashBoardArgs{.reload = false}));
            QVERIFY(state.isEmpty());
            QCOMPARE(state.title(), "Продаж");
            // The check discount entered before is gone with the sale: a later quantity change
            // must not bring it back.
            QCOMPARE(app->config.sale.discountText(), "");
        } else {
            QCOMPARE(app->navigator.steps.size(), 1); // only the discount screen
            QCOMPARE(state.discountLabel(), "Знижка: 8.70");
        }
    }

    void customerChoice() {
        fillExample(app->config);
        CartActivityState state(app->context);
        // This customer's 10 % has the effect of a 10 % check discount, hence the same 8.70 as in
        // the worked example.
        answerNext(*app, QVariant::fromValue(customer("10")));

        state.addCustomer();

        const auto &push = app->navigator.steps.last();
        QCOMPARE(push.id, ScreenId::Customers);
        QCOMPARE(push.args, QVariant::fromValue(CustomersArgs{.choose = true}));
        QVERIFY(state.hasCustomer());
        QCOMPARE(state.customerText(), "Іван Петренко 0671234567 ivan@shop.ua Знижка: 10%");
        QCOMPARE(state.discountLabel(), "Знижка: 8.70");
        QCOMPARE(state.saleMap().value("client_id"), "c-9");

        // Detached, the customer leaves the discount they brought.
        state.clearCustomer();
        QVERIFY(!state.hasCustomer());
        QCOMPARE(state.customerText(), "Клієнт");
        QCOMPARE(state.discountLabel(), "Знижка: 8.70");
        QCOMPARE(state.saleMap().value("client_id"), "");
    }

    // A refund's discounts are the check's: a customer chosen on a refund cart brings none, and
    // the row names the customer without a discount that does not apply.
    void customerOfARefundShowsNoDiscount_data() {
        QTest::addColumn<QString>("discount");
        QTest::newRow("customer with 10 %") << "10";
        QTest::newRow("customer without a discount") << "0";
    }

    void customerOfARefundShowsNoDiscount() {
        QFETCH(QString, discount);
        fillExample(app->config);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(true, "10"));
        state.addDiscount();
        app->config.sale.startRefund({"g-42", "", ""});
        // The refund was started on the cart directly; refreshing first makes the texts saved
        // below those of the refund, so the comparison shows the effect of the customer alone.
        state.refresh();
        const QString discountBefore = state.discountLabel();
        const QString payBefore = state.payText();
        answerNext(*app, QVariant::fromValue(customer(discount)));

        state.addCustomer();

        QVERIFY(state.hasCustomer());
        QCOMPARE(state.customerText(), "Іван Петренко 0671234567 ivan@shop.ua");
        // Compared with the saved texts rather than fixed ones: the point is that choosing a
        // customer moves neither the discount nor the amount to pay, whatever they are.
        QCOMPARE(state.discountLabel(), discountBefore);
        QCOMPARE(state.payText(), payBefore);
    }

    void customerListLeftWithoutChoice_data() {
        QTest::addColumn<ScreenResult>("answer");
        QTest::newRow("back") << ScreenResult();
        // This result does hold a value, an empty string, so it takes the wrong-type path and not
        // the "back" path.
        QTest::newRow("not a customer") << ScreenResult(QVariant(QString()));
    }

    void customerListLeftWithoutChoice() {
        QFETCH(ScreenResult, answer);
        fillExample(app->config);
        CartActivityState state(app->context);
        app->navigator.answers.append(answer);

        // Has to be set up before the action. Qt Test also fails the test when an announced
        // message does not arrive, so this checks the warning as well as silencing it.
        if (answer)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("CustomersActivity answered a value of another type"));
        state.addCustomer();

        QVERIFY(!app->config.sale.selectedCustomer());
        QCOMPARE(state.customerText(), "Клієнт");
        QCOMPARE(state.discountLabel(), "Додати знижку");
    }

    void quantityOnTheKeypad_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ScreenResult>("answer");
        QTest::addColumn<bool>("isDecimal");
        QTest::addColumn<int>("fractionDigits");
        QTest::addColumn<QString>("opensWith");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("piece goods") << "A" << ScreenResult("5") << false << 0 << "3"
                                     << "5";
        // The answer equals the quantity the keypad opened with; confirming it must leave the line
        // as it was.
        QTest::newRow("confirmed unchanged") << "A" << ScreenResult("3") << false << 0 << "3"
                                             << "3";
        // Goods sold by weight open the keypad with a decimal point and three places, down to
        // 0.001; piece goods get neither.
        QTest::newRow("weighed goods") << "C" << ScreenResult("0.500") << true << 3 << "0.350"
                                       << "0.500";
        QTest::newRow("back") << "C" << ScreenResult() << true << 3 << "0.350"
                              << "0.350";
    }

    void quantityOnTheKeypad() {
        QFETCH(QString, code);
        QFETCH(ScreenResult, answer);
        fillExample(app->config);
        // The weight flag decides how the keypad opens, so C has to carry it before the quantity
        // is edited.
        Product weighed = app->config.catalogue.products().value("C");
        weighed.is_weight = "1";
        app->config.catalogue.putProduct(weighed);
        CartActivityState state(app->context);
        app->navigator.answers.append(answer);

        state.editQuantity(code);

        const auto &push = app->navigator.steps.last();
        QCOMPARE(push.id, ScreenId::Keyboard);
        const KeyboardParams keypad = push.args.value<KeyboardParams>();
        QCOMPARE(keypad.title, "Товар " + code);
        QCOMPARE(keypad.hint, "Кількість");
        QTEST(keypad.value, "opensWith");
        QTEST(keypad.isDecimal, "isDecimal");
        QTEST(keypad.fractionDigits, "fractionDigits");
        QCOMPARE(state.editedCode(), code);
        QTEST(app->config.sale.cart().value(code), "quantity");
        // The example's rows are A, B, C, so A is row 0 and C is row 2. The cart and the row are
        // both checked: the screen must follow the change without a separate refresh.
        QTEST(rowTexts(state, &CartRow::quantity).at(code == "A" ? 0 : 2), "quantity");
    }

    // A refund takes no discount and no more than the check sold; its rows show the sold price even
    // when the catalogue has another one today.
    void refundCartOnlyLowersQuantities() {
        fillExample(app->config);
        // C is sold by weight: a refund takes back its 0.350, not whole pieces.
        Product weighed = product("C", "89.90");
        weighed.is_weight = "1";
        app->config.catalogue.putProduct(weighed);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(true, "10"));
        state.addDiscount();
        app->config.sale.startRefund({"g-42", "", ""});
        // Repriced after the refund has started; the rows checked below must go on showing the
        // 10.00 from the check.
        app->config.catalogue.putProduct(product("A", "12.00"));
        // Counted after the discount screen above has been recorded, so an equal count later means
        // that neither discount call opened a screen.
        const qsizetype steps = app->navigator.steps.size();
        state.refresh();
        QVERIFY(!state.discountEditable());
        state.addDiscount();
        state.addProductDiscount("A");
        QCOMPARE(app->navigator.steps.size(), steps);
        QCOMPARE(rowTexts(state, &CartRow::price), QStringList({"10.00 грн", "25.50 грн", "89.90 грн"}));

        // Five is more than the three sold: the answer is refused as a whole, not cut down to
        // three, and a dialog names the limit.
        answerNext(*app, QString("5"));
        state.editQuantity("A");
        QCOMPARE(app->config.sale.cart().value("A"), "3");
        QCOMPARE(app->dialogs.shown.size(), 1);
        QCOMPARE(app->dialogs.shown[0].message, "За чеком можна повернути не більше 3 товару «Товар A»");
        answerNext(*app, QString("1"));
        state.editQuantity("A");
        // One of three at 10.00 less its share of the 3.00 sold off.
        QCOMPARE(rowTexts(state, &CartRow::sum).at(0), "9.00 грн ");
        // A's discount shrinks with its quantity, from 3.00 to 1.00, while the other lines keep
        // theirs: 1.00 + 2.55 + 3.15 = 6.70.
        QCOMPARE(state.discountLabel(), "Знижка: 6.70");
    }

    // A quantity change spreads the check discount entered on the cart again over the new subtotal.
    void quantityChangeRespreadsTheCheckDiscount() {
        fillExample(app->config);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(true, "10"));
        state.addDiscount();
        answerNext(*app, QString("1"));

        state.editQuantity("A"); // 10 + 25.5 + 31.465 = 66.97 (cent-rounded)

        QCOMPARE(state.totalText(), "Всього 66.97грн");
        // Ten percent of the new 66.97 is 6.697, shown as 6.70. Had the old 8.70 been kept, the
        // check would be discounted by more than was entered.
        QCOMPARE(state.discountLabel(), "Знижка: 6.70");
        QCOMPARE(rowTexts(state, &CartRow::discount), QStringList({" -1.00", " -2.55", " -3.15"}));
    }

    void checkDiscountAnswers() {
        fillExample(app->config);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(false, "20"));
        state.addDiscount();
        QCOMPARE(app->navigator.steps.last().id, ScreenId::AddDiscount);
        // With nothing entered before, the screen opens on percent and an empty figure, although
        // the answer it gives is an amount.
        QCOMPARE(app->navigator.steps.last().args, discountArgs(true, ""));
        QCOMPARE(state.discountLabel(), "Знижка: 20.00"); // shares adding up to 19.9988...

        // The next screen opens on the last kind and figure; leaving it changes nothing.
        answerBack(*app);
        state.addDiscount();
        QCOMPARE(app->navigator.steps.last().args, discountArgs(false, "20"));
        QCOMPARE(state.discountLabel(), "Знижка: 20.00");

        // Its delete icon: no discount at all.
        answerNext(*app, deleteIconAnswer());
        state.addDiscount();
        QCOMPARE(state.discountLabel(), "Додати знижку");
        QVERIFY(!state.hasDiscount());
        // Without a discount the amount to pay would repeat the total, so the line is empty.
        QCOMPARE(state.toPayText(), "");
    }

    void lineDiscountAnswers() {
        fillExample(app->config);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(false, "5"));
        state.addProductDiscount("A");
        QCOMPARE(app->navigator.steps.last().id, ScreenId::AddProductDiscount);
        QCOMPARE(app->navigator.steps.last().args, discountArgs(true, "", "A"));
        QCOMPARE(rowTexts(state, &CartRow::discount), QStringList({" -5.00", "", ""}));
        QCOMPARE(rowTexts(state, &CartRow::sumBefore), QStringList({"30.00 грн ", "", ""}));
        // The 5.00 comes off A alone, and the check follows: 86.97 - 5.00 = 81.97.
        QCOMPARE(state.toPayText(), "До сплати: 81.97 грн");

        answerNext(*app, discountAnswer(true, "10"));
        state.addProductDiscount("B");
        // The kind and figure last entered are shared by all lines: B's screen opens on the 5.00
        // given to A, though B has no discount yet.
        QCOMPARE(app->navigator.steps.last().args, discountArgs(false, "5", "B"));
        QCOMPARE(rowTexts(state, &CartRow::discount), QStringList({" -5.00", " -2.55", ""}));

        // The delete icon takes that line's discount away and leaves the other.
        answerNext(*app, deleteIconAnswer());
        state.addProductDiscount("A");
        QCOMPARE(rowTexts(state, &CartRow::discount), QStringList({"", " -2.55", ""}));
        // Only B's ten percent of 25.50 is left in the check's total.
        QCOMPARE(state.discountLabel(), "Знижка: 2.55");
    }

    void removeLineKeepsTheOtherShares() {
        fillExample(app->config);
        // Gives B something besides its quantity and discount, to see that the label leaves the
        // sale together with the line.
        app->config.sale.addExciseLabel("B", "A1");
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(true, "10"));
        state.addDiscount();

        state.removeLine("B");

        QCOMPARE(app->config.sale.cart().keys(), QStringList({"A", "C"}));
        QVERIFY(!app->config.sale.exciseLabels().contains("B"));
        QCOMPARE(rowTexts(state, &CartRow::code), QStringList({"A", "C"}));
        QCOMPARE(rowTexts(state, &CartRow::discount), QStringList({" -3.00", " -3.15"}));
        // A's 3.00 and C's 3.15 stay as they were and add up to 6.15.
        QCOMPARE(state.discountLabel(), "Знижка: 6.15");
    }

    void clearDiscountIcon() {
        fillExample(app->config);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(false, "20"));
        state.addDiscount();

        state.clearDiscount();

        QVERIFY(!state.hasDiscount());
        QCOMPARE(state.discountLabel(), "Додати знижку");
        // The entries themselves are gone, not set to 0.0 as after a refused discount.
        QVERIFY(app->config.sale.productDiscount().isEmpty());
        // The remembered entry goes back to percent and an empty figure, so the 20 cannot be
        // spread again by a later quantity change.
        QCOMPARE(app->config.sale.discountIsPercent(), true);
        QCOMPARE(app->config.sale.discountText(), "");
    }

    void payOpensPaymentWithTheSaleMap() {
        fillExample(app->config);
        CartActivityState state(app->context);
        answerNext(*app, discountAnswer(true, "10"));
        state.addDiscount();

        state.pay();

        const auto &push = app->navigator.steps.last();
        QCOMPARE(push.id, ScreenId::Payment);
        // Checked before reading, because value() on a variant of another type would quietly
        // return default arguments.
        QVERIFY(push.args.canConvert<PaymentArgs>());
        const SaleMap sale = push.args.value<PaymentArgs>().sale;
        // Payment receives the same map that saleMap() returns, so the figures charged are the
        // figures the cart showed.
        QCOMPARE(sale, state.saleMap());
        QCOMPARE(sale.value("total"), "78.27");
        QVERIFY(app->dialogs.shown.isEmpty());
    }

    void unpricedGoodsCannotBePaid_data() {
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("names");
        QTest::newRow("one without price") << QStringList{"A:10.00:1", "N:-1:2"} << "Товар N";
        // Nothing here has a price, so there is also nothing to pay; the cashier must still get
        // the message, which means missing prices are looked at before the zero total. "abc" shows
        // that a price that is not a number counts as missing.
        QTest::newRow("several, and nothing priced")
            << QStringList{"E::1", "N:-1:2", "X:abc:1"} << "Товар E, Товар N, Товар X";
    }

    void unpricedGoodsCannotBePaid() {
        QFETCH(QStringList, cart);
        QFETCH(QString, names);
        fillCart(app->config, linesOf(cart));
        CartActivityState state(app->context);

        state.pay();

        QVERIFY(app->navigator.steps.isEmpty());
        QCOMPARE(app->dialogs.shown.size(), 1);
        QCOMPARE(app->dialogs.shown[0].title, "Товари без ціни");
        QVERIFY(!app->dialogs.shown[0].twoButtons);
        // The names stand in brackets in cart order, joined by commas; on failure the whole
        // message is printed.
        QVERIFY2(app->dialogs.shown[0].message.contains("(" + names + ")"),
                 qPrintable(app->dialogs.shown[0].message));
    }

    void nothingToPayDoesNothing_data() {
        QTest::addColumn<QStringList>("cart");
        QTest::newRow("empty cart") << QStringList{};
        // Zero is a real price, unlike -1 or an empty one, so this cart gets no message about
        // missing prices.
        QTest::newRow("goods priced 0") << QStringList{"A:0:3"};
    }

    void nothingToPayDoesNothing() {
        QFETCH(QStringList, cart);
        fillCart(app->config, linesOf(cart));
        CartActivityState state(app->context);

        // Paying is a silent no-op here: neither the payment screen nor a dialog may appear.
        state.pay();

        QVERIFY(app->navigator.steps.isEmpty());
        QVERIFY(app->dialogs.shown.isEmpty());
        QCOMPARE(state.payText(), "Пусто 0.00 грн");
    }

    void emptyCartButtonClosesWithEmptyText() {
        CartActivityState state(app->context);
        state.closeEmptyCart();
        QCOMPARE(app->navigator.steps.size(), 1);
        QCOMPARE(app->navigator.steps[0].move, Move::Pop);
        // The screen closes with an empty string as its value, so the caller sees an answer and
        // not a plain "back".
        QCOMPARE(app->navigator.steps[0].value, ScreenResult(QString()));
    }

    // Lines whose product has left the catalogue leave the sale with it.
    void linesOfGoodsNoLongerSoldDisappear() {
        fillExample(app->config);
        // Removed from the catalogue alone; the cart is not told, and the state built next has to
        // cope with a line whose product cannot be found.
        app->config.catalogue.removeProduct("B");
        CartActivityState state(app->context);
        QCOMPARE(rowTexts(state, &CartRow::code), QStringList({"A", "C"}));
        // The map agrees with the rows: 30.00 + 31.465 = 61.465, given as 61.47, with nothing
        // counted for B.
        QCOMPARE(state.saleMap().value("subtotal"), "61.47");
    }

private:
    // Replaced by init() before each test. The states are locals of the test bodies and are built
    // on this fixture's context, so they are gone before it is.
    std::unique_ptr<AppFixture> app;
};

TOVIRA_TEST_MAIN(TestCartActivityState)
#include "tst_cartActivityState.moc"
