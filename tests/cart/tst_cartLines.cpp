#include "cartFixture.h"
#include "cartLines.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;
using namespace tovira::cartTest;

class TestCartLines : public QObject {
    Q_OBJECT
private slots:
    void lineWorthAndPricing_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<bool>("unpriced");

        QTest::newRow("piece goods") << "10.00"
                                     << "3"
                                     << "30.0" << false;
        QTest::newRow("weighed goods") << "89.90"
                                       << "0.350"
                                       << "31.465" << false;
        QTest::newRow("free goods are priced") << "0"
                                               << "5"
                                               << "0.0" << false;
        QTest::newRow("weighed placeholder") << "89.90"
                                             << "0"
                                             << "0.0" << false;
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

        QCOMPARE(num::shortest(lineSum(config, "X")), sum);
        QCOMPARE(calculateTotal(config), num::centRound(10.0 + num::parse(sum).value()));
        QCOMPARE(unpricedLines(config), unpriced ? QStringList{"X"} : QStringList{});
    }

    void codesOutsideTheCartOrCatalogueAreWorthNothing() {
        Config config;
        fillCart(config, {{"A", "10.00", "3"}});
        config.products.insert("P", product("P", "5"));
        config.cart.insert("Q", "2");

        QCOMPARE(lineSum(config, "P"), 0.0);
        QCOMPARE(lineSum(config, "Q"), 0.0);
        QCOMPARE(lineSum(config, "nothing"), 0.0);
    }

    void emptyCart() {
        Config config;
        QSignalSpy changed(&config, &Config::cartChanged);
        QCOMPARE(calculateTotal(config), 0.0);
        QVERIFY(unpricedLines(config).isEmpty());
        QCOMPARE(changed.count(), 0);
    }

    void subtotalIsTheCentRoundedSumInCartOrder() {
        Config config;
        fillExample(config);
        const double subtotal = calculateTotal(config);
        QCOMPARE(num::shortest(subtotal), "86.97"); // 86.965 before rounding
        QCOMPARE(num::fixed(subtotal, 2), "86.97");
    }

    void walkDropsLinesWhoseProductLeftTheCatalogue() {
        Config config;
        fillExample(config);
        config.productDiscount.insert("A", 3.0);
        config.productDiscount.insert("B", 2.5);
        config.exciseLabels.insert("B", {"AAAB1"});
        config.products.remove("B");
        QSignalSpy changed(&config, &Config::cartChanged);

        QCOMPARE(num::shortest(calculateTotal(config)), "61.47");
        QCOMPARE(config.cart.keys(), (QStringList{"A", "C"}));
        // A discount left behind would still lower the check.
        QCOMPARE(discountEntries(config), QStringList{"A=3.0"});
        QVERIFY(!config.exciseLabels.contains("B"));
        QCOMPARE(changed.count(), 1);

        calculateTotal(config);
        QCOMPARE(changed.count(), 1);
    }

    void walkDropsDiscountsAndLabelsOfLinesNoLongerInTheCart() {
        // A weighed good whose keypad was left leaves the cart alone; its entries must not follow.
        Config config;
        fillExample(config);
        config.products.insert("W", product("W", "40"));
        config.productDiscount.insert("W", 4.0);
        config.exciseLabels.insert("W", {"AAAB9"});
        config.exciseLabels.insert("A", {"AAAB1"});

        QCOMPARE(num::shortest(calculateTotal(config)), "86.97");
        QVERIFY(config.productDiscount.isEmpty());
        QCOMPARE(config.exciseLabels.keys(), QStringList{"A"});
    }

    void walkZeroesLineDiscountsThatNoLongerFit_data() {
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("kept");

        QTest::newRow("below the line sum") << 15.0 << "10"
                                            << "3"
                                            << "A=15.0";
        QTest::newRow("quantity lowered under it") << 15.0 << "10"
                                                   << "1"
                                                   << "A=0.0";
        QTest::newRow("equal to the line sum") << 10.0 << "10"
                                               << "1"
                                               << "A=0.0";
        QTest::newRow("price gone") << 5.0 << "-1"
                                    << "3"
                                    << "A=0.0";
        QTest::newRow("weighed placeholder") << 5.0 << "89.90"
                                             << "0"
                                             << "A=0.0";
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
        fillCart(config, {{"A", price, quantity}, {"B", "25.50", "1"}});
        config.productDiscount.insert("A", discount);
        config.productDiscount.insert("B", 2.5);

        calculateTotal(config);
        QCOMPARE(discountEntries(config), (QStringList{kept, "B=2.5"}));
    }

    void unpricedLinesComeInCartOrder() {
        Config config;
        fillCart(config, {{"D", "", "1"}, {"A", "10", "1"}, {"E", "-1", "2"}, {"F", "ціна", "1"}});
        config.cart.insert("G", "1"); // not in the catalogue: the walk drops it, it is not unpriced
        QCOMPARE(unpricedLines(config), (QStringList{"D", "E", "F"}));
    }
};

QTEST_GUILESS_MAIN(TestCartLines)
#include "tst_cartLines.moc"
