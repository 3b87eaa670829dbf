// A refund in the cart: the refunded check's prices and discounts stay as sold, quantities only go
// down, and partial refunds of a line add up to exactly what it took.
#include "fixtures/cartFixture.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira;
using namespace tovira::cartTest;

namespace {

// The sale's lines as they stand become the refunded check: A 3 x 10.00 less 1.00, and B 25.50.
void refundSold(Config &config) {
    // Order matters here: the discount has to be on line A before startRefund, because from then
    // on the cart answers discount changes with Fixed. The lines come to 30.00 - 1.00 + 25.50 =
    // 54.50.
    fillCart(config, {{"A", "10.00", "3"}, {"B", "25.50", "1"}});
    config.sale.setLineDiscount("A", {false, "1"});
    config.sale.startRefund({"guid-1", "F1", ""});
}

} // namespace

// Works on the cart's sale object directly, without a screen. The last test leaves the cart out
// and drives RefundableCheck by hand, where amounts can be followed to the cent.
class TestRefundCart : public QObject {
    Q_OBJECT
private slots:
    // The action text picks the branch in the test body; "line set" has no comparison of its own
    // there and is what the final else handles.
    void discountsStayAsSold_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("no discount at all") << "clear";
        QTest::newRow("a check discount") << "check";
        QTest::newRow("a customer's discount") << "customer";
        QTest::newRow("a customer without one") << "customer 0";
        QTest::newRow("the line discount removed") << "line removed";
        QTest::newRow("a line discount") << "line set";
    }
    void discountsStayAsSold() {
        QFETCH(QString, action);
        Config config;
        refundSold(config);
        QCOMPARE(num::fixed(config.sale.cartSumWithDiscount(), 2), QStringLiteral("54.50"));
        // Starts at a value the test does not expect, so Fixed can come only from the call under
        // test.
        DiscountOutcome outcome = DiscountOutcome::Applied;
        if (action == u"clear")
            outcome = config.sale.clearDiscount();
        else if (action == u"check")
            outcome = config.sale.setCheckDiscount({true, "10"});
        else if (action.startsWith(u"customer"))
            outcome = config.sale.applyCustomer(
                Customer{.id = "5", .discount = action == u"customer" ? QStringLiteral("15") : "0"});
        else if (action == u"line removed")
            outcome = config.sale.removeLineDiscount("A");
        else
            outcome = config.sale.setLineDiscount("B", {true, "50"});
        QCOMPARE(outcome, DiscountOutcome::Fixed);
        // B was sold without a discount, yet it is listed with an explicit 0.0.
        QCOMPARE(discountEntries(config), (QStringList{"A=1.0", "B=0.0"}));
        QCOMPARE(num::fixed(config.sale.cartSumWithDiscount(), 2), QStringLiteral("54.50"));
    }

    // A tap adds a unit only while the check allows, at its sold price; other goods are refused.
    void addsOnlyWhatTheCheckAllows() {
        Config config;
        refundSold(config);
        // The catalogue changes after the refund has started, so A now costs 12.00 there while the
        // check holds it at 10.00. K is in the catalogue but was not on the check.
        config.catalogue.putProduct(product("A", "12.00"));
        config.catalogue.putProduct(product("K", "7.00"));
        const Product a = *config.catalogue.product("A");
        QCOMPARE(config.sale.addProduct(a).refusal,
                 QStringLiteral("За чеком можна повернути не більше 3 товару «Товар A»: стільки вже є в чеку "
                                "повернення"));
        QCOMPARE(config.sale.addProduct(*config.catalogue.product("K")).refusal,
                 QStringLiteral("Товару «Товар K» немає в чеку, за яким оформлюється повернення"));
        QCOMPARE(config.sale.cart().keys(), (QStringList{"A", "B"}));

        // Taking the line out of the cart does not take it off the check, so A can be tapped back
        // in, counting from zero.
        config.sale.removeLine("A");
        QCOMPARE(config.sale.addProduct(a).refusal, QString());
        QCOMPARE(config.sale.addProduct(a).refusal, QString());
        QCOMPARE(config.sale.cart().value("A"), QStringLiteral("2"));
        QCOMPARE(config.sale.priceText("A"), QStringLiteral("10.00"));
        // Two of three: 20.00 less 0.67 of the 1.00.
        QCOMPARE(num::fixed(config.sale.productSum("A"), 2), QStringLiteral("19.33"));
        QVERIFY(config.sale.refundBanner().startsWith(u"Повернення за чеком ФНF1"));
    }

    void partialRefundsTakeTheRest_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<qint64>("soldQuantity");
        QTest::addColumn<qint64>("soldCents");
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("paidBack");
        // A third of 29.00 is 9.666..., paid as 9.67 twice; the last refund pays the 9.66 that is
        // left, not another 9.67.
        QTest::newRow("3 x 10.00 less 1.00, one by one")
            << "10.00" << qint64(3000) << qint64(2900) << false << QStringList{"1", "1", "1"}
            << QStringList{"9.67", "9.67", "9.66"};
        QTest::newRow("two, then the last") << "10.00" << qint64(3000) << qint64(2900) << false
                                            << QStringList{"2", "1"} << QStringList{"19.33", "9.67"};
        QTest::newRow("weighed 0.350 x 89.90 less 3.15")
            << "89.90" << qint64(350) << qint64(2832) << true << QStringList{"0.100", "0.250"}
            << QStringList{"8.09", "20.23"};
        // A third of a cent rounds to nothing, so the first two refunds pay 0.00 and the last one
        // pays the whole cent.
        QTest::newRow("a cent over three")
            << "0.01" << qint64(3000) << qint64(1) << false << QStringList{"1", "1", "1"}
            << QStringList{"0.00", "0.00", "0.01"};
    }
    void partialRefundsTakeTheRest() {
        QFETCH(QString, price);
        QFETCH(qint64, soldQuantity);
        QFETCH(qint64, soldCents);
        QFETCH(bool, weighed);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, paidBack);
        RefundableLine line{
            .price = price, .soldQuantity = soldQuantity, .soldCents = soldCents, .weighed = weighed};
        QStringList paid;
        for (const QString &part : parts) {
            // A new check for each part stands for a separate refund; what earlier refunds took
            // reaches it through the returned figures in line.
            RefundableCheck check;
            check.add("A", line);
            const qint64 quantity = quantityThousandths(part);
            // Gross price of the part less its discount, in whole cents. For one of three that is
            // 1000 - 33 = 967. Rounding, not truncating, keeps a discount that sits just under a
            // whole cent from losing it.
            const qint64 amount =
                lineCents(*num::cents(price), quantity) - std::llround(check.discountFor("A", part) * 100);
            paid.append(num::centsText(amount));
            // Both figures must grow before the next pass copies line into its check, otherwise
            // the last part could not tell what remains.
            line.returnedQuantity += quantity;
            line.returnedCents += amount;
        }
        QCOMPARE(paid, paidBack);
        QCOMPARE(line.returnedCents, soldCents);
    }
};

TOVIRA_TEST_MAIN(TestRefundCart)
#include "tst_refundCart.moc"
