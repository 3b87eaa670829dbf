// The shift of the local back office's cash register over real HTTP: opening, cash deposits and
// withdrawals, the running totals, sales that open a closed shift, and the close.
#include "backoffice/saleDesk.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

// Drives the cash register through SaleDesk, whose calls travel over HTTP, and reads the shift
// back after deposits, sales, refunds and withdrawals. Each test builds its own desk, so a shift
// opened in one does not reach the next. The order of calls within a test matters: a deposit or a
// sale opens the shift, and withdrawing or closing before that is refused. Sums travel as decimal
// strings and are compared as text, so "500" sent must come back as "500.00". The bread and milk
// prices noted beside the names are the base of the expected totals.
const QString kMilk = QStringLiteral("Молоко «Галичина» 2,5% 900 мл"); // 39.90
const QString kBread = QStringLiteral("Хліб «Український» 750 г");     // 32.00

// The sum is sent as a JSON string, not a number, so that amountsAreChecked can pass text such as
// "abc" or "1e3" through the same field.
boost::json::object depositQuery(const QString &amount) {
    return {{"depositing_sum", utf8(amount)}};
}
boost::json::object withdrawalQuery(const QString &amount) {
    return {{"withdrawal_sum", utf8(amount)}};
}

// Builds the expected split of totals by payment label. Values become JSON strings, so "93.80" has
// to match to the last zero, while the order of the labels does not matter because JSON objects
// compare by key.
boost::json::object pays(std::initializer_list<std::pair<const char *, const char *>> totals) {
    boost::json::object object;
    for (const auto &[label, value] : totals)
        object[label] = value;
    return object;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. The class sits in a .cpp file, so the moc output has to be included at the end.
class TestBackOfficeShift : public QObject {
    Q_OBJECT

private slots:
    void totalsAddUp() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        // With no shift open the answer is the number 0 rather than an object, which is why later
        // checks ask is_object() before reading members.
        QCOMPARE(desk.shift(), boost::json::value(0));
        // A deposit without a sum just opens the shift. It leaves no document behind: the day's
        // list below holds one deposit, the one of 500.
        QVERIFY(desk.call(kDeposit, boost::json::object()).isOk());
        QVERIFY(desk.call(kDeposit, depositQuery("500")).isOk());
        const tovira::Product milk = desk.product(kMilk);
        // Two packs at 39.90 make 79.80; the customer hands over 100.00 and gets 20.20 back. The
        // answer is kept because the refund needs this sale's guid.
        const auto first =
            dataOf(desk.sell({{desk.line(milk, "2.000")}, {desk.cash("79.80", "100.00", "20.20")}}));
        // A split payment: 14.00 in cash and 50.00 by card cover two loaves at 32.00. Only the
        // cash part may reach cash_lefts.
        QVERIFY(
            desk.sell({{desk.line(desk.product(kBread), "2.000")}, {desk.cash("14.00"), desk.card("50.00")}})
                .isOk());
        QVERIFY(desk.sell(TillSale::refundOf(member(first, "guid"), {desk.line(milk, "1.000")},
                                             {desk.cash("39.90")}))
                    .isOk());
        QVERIFY(desk.call(kWithdrawal, withdrawalQuery("100.5")).isOk());

        const boost::json::value shift = desk.shift();
        QVERIFY(shift.is_object());
        QVERIFY(!member(shift, "id").isEmpty());
        QCOMPARE(member(shift, "terminal_no"), QStringLiteral("1001"));
        QCOMPARE(member(shift, "open_user"), QStringLiteral("Олена Коваль"));
        QCOMPARE(member(shift, "deposit_total"), QStringLiteral("500.00"));
        QCOMPARE(member(shift, "withdraw_total"), QStringLiteral("100.50"));
        // 79.80 + 64.00. The refund does not lower this figure; it is counted apart in
        // return_total.
        QCOMPARE(member(shift, "sales_total"), QStringLiteral("143.80"));
        QCOMPARE(member(shift, "return_total"), QStringLiteral("39.90"));
        // 500.00 − 100.50 + 79.80 + 14.00 − 39.90: the change handed back never was the shop's.
        QCOMPARE(member(shift, "cash_lefts"), QStringLiteral("453.40"));
        // Two sales and one refund. The deposit and the withdrawal are listed among the day's
        // documents but do not count as checks.
        QCOMPARE(member(shift, "check_count"), QStringLiteral("3"));
        // Cash is 79.80 + 14.00 = 93.80, the amount due and not the 100.00 handed over.
        QCOMPARE(shift.at("sales"), boost::json::value(pays({{"Готівка", "93.80"}, {"Картка", "50.00"}})));
        QCOMPARE(shift.at("return"), boost::json::value(pays({{"Готівка", "39.90"}})));

        // Deposits and withdrawals are documents of the day too, newest first.
        QStringList types;
        for (const auto &document : desk.dayChecks()) {
            QCOMPARE(listedShapeProblem(document.as_object()), QString());
            types << member(document, "operation_type");
        }
        QCOMPARE(types, QStringList({"Видача", "Возврат", "Продажа", "Продажа", "Внесение"}));
        QCOMPARE(member(desk.dayChecks().back(), "sum"), QStringLiteral("500.00"));
    }

    // Checks both sides of the limit: 100.01 is refused and 100.00, the whole drawer, is paid out.
    // The card sale of 32.00 comes first to show that card money does not raise what can be
    // withdrawn.
    void withdrawalStaysWithinTheCashLeft() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        QCOMPARE(desk.call(kWithdrawal, withdrawalQuery("1")).message(), QStringLiteral("Зміну не відкрито"));
        QVERIFY(desk.call(kDeposit, depositQuery("100")).isOk());
        QVERIFY(desk.sell({{desk.line(desk.product(kBread), "1.000")}, {desk.card("32.00")}}).isOk());
        QCOMPARE(desk.call(kWithdrawal, withdrawalQuery("100.01")).message(),
                 QStringLiteral("Недостатньо готівки в касі: залишок 100.00, а видати треба 100.01"));
        // The refused withdrawal must leave no trace in the totals.
        QCOMPARE(member(desk.shift(), "withdraw_total"), QStringLiteral("0.00"));
        QVERIFY(desk.call(kWithdrawal, withdrawalQuery("100.00")).isOk());
        QCOMPARE(member(desk.shift(), "cash_lefts"), QStringLiteral("0.00"));
    }

    // Makes 16 rows, eight bad amounts for each of the two operations. The message quotes the
    // amount as it was sent, and the second column of the pair is the word that tells the
    // operations apart in it.
    void amountsAreChecked_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        for (const auto &[operation, what] :
             {std::pair{kDeposit, "внесення"}, std::pair{kWithdrawal, "видачі"}}) {
            const QString suffix =
                QStringLiteral(": потрібне число більше за нуль, до двох знаків після крапки");
            // The empty string is refused although a deposit with no sum at all is accepted, so a
            // missing field and an empty one must stay distinct. "1.234" fails for its third
            // decimal and "1e3" because exponents are not taken.
            for (const char *amount : {"0", "0.00", "abc", "-5", "1.234", "", ".", "1e3"})
                QTest::addRow("%s «%s»", qPrintable(operation), amount)
                    << operation << amount
                    << QStringLiteral("Невірна сума %1 «%2»").arg(what, amount) + suffix;
        }
    }
    void amountsAreChecked() {
        QFETCH(QString, operation);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        SaleDesk desk;
        QVERIFY(desk.ready());
        // Opens the shift first; on a closed one a withdrawal would be refused for that reason and
        // the amount check would go untested.
        QVERIFY(desk.call(kDeposit, depositQuery("10")).isOk());
        const boost::json::value before = desk.shift();
        const char *key = operation == kDeposit ? "depositing_sum" : "withdrawal_sum";
        QCOMPARE(desk.call(operation, boost::json::object{{key, utf8(amount)}}).message(), message);
        // Compares the whole shift object, so a refused amount may not alter a single field.
        QCOMPARE(desk.shift(), before);
    }

    void saleWhileClosedOpensTheShift() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        QCOMPARE(desk.shift(), boost::json::value(0));
        const auto check =
            dataOf(desk.sell({{desk.line(desk.product(kBread), "1.000")}, {desk.cash("32.00")}}));
        const boost::json::value shift = desk.shift();
        QVERIFY(shift.is_object());
        // The check carries the id of the shift that its own sale has just opened.
        QCOMPARE(member(check, "rro_shift"), member(shift, "id"));
        QCOMPARE(member(shift, "check_count"), QStringLiteral("1"));
        QCOMPARE(member(shift, "cash_lefts"), QStringLiteral("32.00"));
        // Opening an open shift is refused; a deposit into it is not.
        QCOMPARE(desk.call(kDeposit, boost::json::object()).message(), QStringLiteral("Зміну вже відкрито"));
    }

    void closeKeepsTheReportAndLeavesNoShift() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        QCOMPARE(desk.call(kClose, boost::json::object()).message(), QStringLiteral("Зміну не відкрито"));
        QVERIFY(desk.call(kDeposit, depositQuery("200")).isOk());
        QVERIFY(desk.sell({{desk.line(desk.product(kMilk), "1.000")}, {desk.card("39.90")}}).isOk());
        // Taken before closing, since afterwards the shift reads as 0 and there would be nothing
        // to compare the report with.
        boost::json::value open = desk.shift();
        const HttpResult closed = desk.call(kClose, boost::json::object());
        QVERIFY2(closed.isOk(), closed.body.constData());
        const boost::json::object report = dataOf(closed);
        // The Z report keeps the figures the shift had when it closed.
        for (const char *key :
             {"id", "deposit_total", "sales_total", "return_total", "cash_lefts", "check_count"})
            QCOMPARE(member(report, key), member(open, key));
        // Compared as JSON and apart from the loop, because this field is an object of payment
        // labels and not a plain value.
        QCOMPARE(report.at("sales"), open.at("sales"));
        QVERIFY(!member(report, "close").isEmpty());
        // Converted to numbers first: as text "10" would sort before "9".
        QVERIFY(member(report, "z_fiscal").toLongLong() > member(report, "shift_fiscal").toLongLong());
        // Pins the raw body, so that a closed shift stays the number 0 and does not turn into null
        // or an empty object.
        QCOMPARE(desk.call(kShift, boost::json::object()).body, QByteArray(R"({"status":"ok","data":0})"));

        // The next shift starts from nothing.
        QVERIFY(desk.call(kDeposit, boost::json::object()).isOk());
        const boost::json::value next = desk.shift();
        QVERIFY(member(next, "id") != member(report, "id"));
        QCOMPARE(member(next, "sales_total"), QStringLiteral("0.00"));
        // With no sales yet the split is present as an empty object, without zero entries for the
        // payment labels.
        QCOMPARE(next.at("sales"), boost::json::value(boost::json::object()));
    }

    // A second till signs in to the same server with an account that has no register. The calls
    // carry empty bodies, yet the register message must come back even for the sale, so this check
    // goes ahead of any complaint about the content.
    void accountWithoutCashRegisterIsRefused() {
        SaleDesk desk;
        QVERIFY(desk.ready());
        TestTill other(desk.server().baseUrl(), kDeskSecret);
        QVERIFY(other.signIn(QStringLiteral("nocash@test.shop"), kDeskPassword));
        for (const QString &operation : {kShift, kDeposit, kClose, kChecks, kSale})
            QCOMPARE(other.call(operation, boost::json::object()).message(),
                     QStringLiteral("Користувача не прив'язано до каси: оберіть касу в кабінеті"));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestBackOfficeShift)
#include "tst_backofficeShift.moc"
