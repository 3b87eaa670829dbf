/*
 * Checks what cart lines are worth and how the cart keeps itself consistent with the catalogue. A
 * line's sum is looked up from the current product price and the stored quantity, and the subtotal
 * adds those sums and rounds once. Prices or products are changed in the catalogue after the cart
 * is filled, and the tests then read the sale to see that lines, line discounts and excise labels
 * have followed. Each test builds its own Config, so they can run in any order.
 */
#include "fixtures/cartFixture.h"
#include "support/testMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;
using namespace tovira::cartTest;

// Covers lines and their upkeep; the spreading of check discounts has its own test class.
class TestCartLines : public QObject {
    Q_OBJECT
private slots:
    // The unpriced column separates two reasons for a sum of 0: a line without a usable price is
    // reported, while one with a price but an unusable quantity is not.
    void lineWorthAndPricing_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<bool>("unpriced");

        QTest::newRow("piece goods") << "10.00"
                                     << "3"
                                     << "30.0" << false;
        // A line sum is not rounded to cents: 89.90 x 0.350 stays 31.465.
        QTest::newRow("weighed goods") << "89.90"
                                       << "0.350"
                                       << "31.465" << false;
        QTest::newRow("free goods are priced") << "0"
                                               << "5"
                                               << "0.0" << false;
        QTest::newRow("weighed placeholder") << "89.90"
                                             << "0"
                                             << "0.0" << false;
        // A decimal comma does not parse as a number. In the quantity it makes the line worth 0;
        // in the price, as in the last row, it also makes the line unpriced.
        QTest::newRow("quantity not a number") << "12"
                                               << "2,5"
                                               << "0.0" << false;
        QTest::newRow("negative quantity") << "12"
                                           << "-2"
                                           << "0.0" << false;
        QTest::newRow("no price") << ""
                                  << "2"
                                  << "0.0" << true;
        QTest::newRow("price marked -1") << "-1"
                                         << "2"
                                         << "0.0" << true;
        // Negative prices in general count as missing, not just the -1 marker.
        QTest::newRow("other negative price") << "-3.50"
                                              << "2"
                                              << "0.0" << true;
        QTest::newRow("price not a number") << "12,50"
                                            << "2"
                                            << "0.0" << true;
    }
    void lineWorthAndPricing() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, sum);
        QFETCH(bool, unpriced);
        Config config;
        fillCart(config, {{"A", "10.00", "1"}, {"X", price, quantity}});

        QCOMPARE(num::shortest(config.sale.lineSum("X")), sum);
        // Line A adds a fixed 10.00, so the subtotal is never just X. Rounding comes after the
        // addition: for the weighed row, 10 + 31.465 is rounded as one sum.
        QCOMPARE(config.sale.subtotal(), num::centRound(10.0 + num::parse(sum).value()));
        QCOMPARE(config.sale.unpricedLines(), unpriced ? QStringList{"X"} : QStringList{});
    }

    // A line needs both a cart entry and a product to be worth anything: P is in the catalogue
    // alone, Q in the cart alone, and the last code in neither.
    void codesOutsideTheCartOrCatalogueAreWorthNothing() {
        Config config;
        fillCart(config, {{"A", "10.00", "3"}});
        config.catalogue.putProduct(product("P", "5"));
        config.sale.putLine("Q", "2");

        QCOMPARE(config.sale.lineSum("P"), 0.0);
        QCOMPARE(config.sale.lineSum("Q"), 0.0);
        QCOMPARE(config.sale.lineSum("nothing"), 0.0);
    }

    void emptyCart() {
        Config config;
        QSignalSpy changed(&config.sale, &SaleInProgress::changed);
        QCOMPARE(config.sale.subtotal(), 0.0);
        QVERIFY(config.sale.unpricedLines().isEmpty());
        QCOMPARE(changed.count(), 0);
    }

    void subtotalIsTheCentRoundedSumInCartOrder() {
        Config config;
        fillExample(config);
        // The exact sum is 30 + 25.50 + 31.465 = 86.965, which rounds up to 86.97.
        const double subtotal = config.sale.subtotal();
        QCOMPARE(num::shortest(subtotal), "86.97"); // 86.965 before rounding
        QCOMPARE(num::fixed(subtotal, 2), "86.97");
    }

    void walkDropsLinesWhoseProductLeftTheCatalogue() {
        Config config;
        fillExample(config);
        config.sale.setLineDiscount("A", {false, "3"});
        config.sale.setLineDiscount("B", {false, "2.5"});
        config.sale.addExciseLabel("B", "AAAB1");
        // Watches from before the product is taken out, so the single signal expected below covers
        // both the catalogue change and the first reading of the subtotal.
        QSignalSpy changed(&config.sale, &SaleInProgress::changed);
        config.catalogue.removeProduct("B");

        // A and C remain: 30 + 31.465 = 61.465, rounded to 61.47.
        QCOMPARE(num::shortest(config.sale.subtotal()), "61.47");
        QCOMPARE(config.sale.cart().keys(), (QStringList{"A", "C"}));
        // A discount left behind would still lower the check.
        QCOMPARE(discountEntries(config), QStringList{"A=3.0"});
        QVERIFY(!config.sale.exciseLabels().contains("B"));
        QCOMPARE(changed.count(), 1);

        // Reading a figure changes nothing.
        config.sale.subtotal();
        config.sale.checkoutFigures();
        QCOMPARE(changed.count(), 1);
    }

    void removedLineTakesItsDiscountAndLabels() {
        // A weighed good whose keypad was left leaves the cart alone; its entries must not follow.
        Config config;
        fillExample(config);
        config.catalogue.putProduct(product("W", "40"));
        config.sale.putLine("W", "1");
        config.sale.setLineDiscount("W", {false, "4"});
        config.sale.addExciseLabel("W", "AAAB9");
        config.sale.addExciseLabel("A", "AAAB1");
        // W goes with its discount of 4 and its label, so the subtotal is back at 86.97. The label
        // on A shows that other lines' entries are left alone.
        config.sale.removeLine("W");

        QCOMPARE(num::shortest(config.sale.subtotal()), "86.97");
        QVERIFY(config.sale.productDiscount().isEmpty());
        QCOMPARE(config.sale.exciseLabels().keys(), QStringList{"A"});
    }

    // A line discount survives as long as it is at least 0 and strictly below the line's current
    // sum; otherwise its entry becomes 0 but stays present.
    void walkZeroesLineDiscountsThatNoLongerFit_data() {
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("kept");

        // The discount is set while A is 10.00 x 3; then the price and the quantity change.
        QTest::newRow("below the line sum") << 15.0 << "10"
                                            << "3"
                                            << "A=15.0";
        QTest::newRow("quantity lowered under it") << 15.0 << "10"
                                                   << "1"
                                                   << "A=0.0";
        // 10 fitted while the line was worth 30. One piece at 10 makes the two equal, which no
        // longer counts as fitting.
        QTest::newRow("equal to the line sum") << 10.0 << "10"
                                               << "1"
                                               << "A=0.0";
        QTest::newRow("price gone") << 5.0 << "-1"
                                    << "3"
                                    << "A=0.0";
        QTest::newRow("weighed placeholder") << 5.0 << "89.90"
                                             << "0"
                                             << "A=0.0";
        // A negative discount is already refused on entry, which leaves the 0 expected here; the
        // price and quantity do not change in this row.
        QTest::newRow("negative") << -2.0 << "10"
                                  << "3"
                                  << "A=0.0";
        QTest::newRow("present zero stays") << 0.0 << "10"
                                            << "3"
                                            << "A=0.0";
    }
    void walkZeroesLineDiscountsThatNoLongerFit() {
        QFETCH(double, discount);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, kept);
        Config config;
        fillCart(config, {{"A", "10", "3"}, {"B", "25.50", "1"}});
        config.sale.setLineDiscount("A", {false, num::shortest(discount)});
        // B is never touched afterwards, so its 2.5 shows that checking A's discount does not
        // disturb other lines.
        config.sale.setLineDiscount("B", {false, "2.5"});

        // Putting a product with the same code again replaces its price. The discount is entered
        // before this, so it was judged against the old line sum of 30.
        config.catalogue.putProduct(product("A", price));
        config.sale.setQuantity("A", quantity);
        QCOMPARE(discountEntries(config), (QStringList{kept, "B=2.5"}));
    }

    void unpricedLinesComeInCartOrder() {
        Config config;
        // D, E and F lack a usable price in three different ways, with the priced A between them
        // to be skipped.
        fillCart(config, {{"D", "", "1"}, {"A", "10", "1"}, {"E", "-1", "2"}, {"F", "ціна", "1"}});
        config.sale.putLine("G", "1"); // not in the catalogue: worth nothing, but not unpriced
        QCOMPARE(config.sale.unpricedLines(), (QStringList{"D", "E", "F"}));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestCartLines)
#include "tst_cartLines.moc"
