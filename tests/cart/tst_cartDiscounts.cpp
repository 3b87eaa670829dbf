#include "cartDiscounts.h"
#include "cartFixture.h"
#include "cartLines.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;
using namespace tovira::cartTest;

Q_DECLARE_METATYPE(tovira::DiscountOutcome)

namespace {

// The shares of a 10 percent check discount over the example cart.
const QStringList exampleShares{"A=3.0010348395998623", "B=2.5508796136598826", "C=3.1475853742669884"};
const QStringList refusedOnEveryLine{"A=0.0", "B=0.0", "C=0.0"};

// Everything a discount operation may touch, for "nothing changed" checks.
struct DiscountState {
    QStringList cart, entries, labels;
    double discount;
    bool percent;
    QString text;

    DiscountState(const Config &config, const CartDiscounts &discounts)
        : cart(config.cart.keys())
        , entries(discountEntries(config))
        , labels(config.exciseLabels.keys())
        , discount(discounts.discount())
        , percent(discounts.discountIsPercent())
        , text(discounts.discountText()) {}
    bool operator==(const DiscountState &) const = default;
};

void verifyEveryLineKeepsBelowItsSum(const Config &config) {
    for (const auto &[code, discount] : config.productDiscount)
        QVERIFY2(discount >= 0 && (discount == 0 || discount < lineSum(config, code)), qPrintable(code));
}

} // namespace

class TestCartDiscounts : public QObject {
    Q_OBJECT
private slots:
    void workedExample() {
        Config config;
        fillExample(config);
        CartDiscounts cart(config);

        QCOMPARE(num::shortest(cart.productSumBeforeDiscount("A")), "30.0");
        QCOMPARE(num::shortest(cart.productSumBeforeDiscount("B")), "25.5");
        QCOMPARE(num::fixed(cart.productSumBeforeDiscount("C"), 2), "31.46"); // just below 31.465
        QCOMPARE(num::shortest(calculateTotal(config)), "86.97");

        QCOMPARE(cart.applyCheckDiscountAnswer({true, "10"}), DiscountOutcome::Applied);
        QCOMPARE(num::shortest(cart.discount()), "8.7"); // 8.697000000000001 cent-rounded
        QCOMPARE(discountEntries(config), exampleShares);
        QCOMPARE(num::fixed(config.productDiscount.value("A"), 2), "3.00");
        QCOMPARE(num::fixed(config.productDiscount.value("B"), 2), "2.55");
        QCOMPARE(num::fixed(config.productDiscount.value("C"), 2), "3.15");

        QCOMPARE(num::shortest(cart.discountTotal()), "8.699499827526733");
        QCOMPARE(num::shortest(cart.discount()), "8.699499827526733");
        QCOMPARE(num::fixed(cart.discount(), 2), "8.70");
        QCOMPARE(num::fixed(cart.productSum("A"), 2), "27.00");
        QCOMPARE(num::fixed(cart.productSum("B"), 2), "22.95");
        QCOMPARE(num::fixed(cart.productSum("C"), 2), "28.32");
        QCOMPARE(num::shortest(cart.cartSumWithDiscount()), "78.27"); // 78.26550017247327 cent-rounded

        const CheckoutFigures checkout = cart.checkoutFigures();
        QCOMPARE(num::shortest(checkout.subtotal), "86.97");
        QCOMPARE(num::shortest(checkout.discount), "8.699499827526733");
        QCOMPARE(num::fixed(checkout.total, 2), "78.27");

        QCOMPARE(cart.discountIsPercent(), true);
        QCOMPARE(cart.discountText(), "10");
    }

    void openingTakesTheDiscountTheSaleAlreadyHas() {
        Config config;
        fillExample(config);
        config.productDiscount.insert("A", 3.0);
        config.productDiscount.insert("C", 2.25);
        const CartDiscounts cart(config);
        QCOMPARE(cart.discount(), 5.25);
        QCOMPARE(cart.discountIsPercent(), true);
        QCOMPARE(cart.discountText(), "");
    }

    void emptyCart() {
        Config config;
        CartDiscounts cart(config);
        QCOMPARE(cart.discount(), 0.0);
        QCOMPARE(cart.cartSumWithDiscount(), 0.0);
        QCOMPARE(cart.discountTotal(), 0.0);
        QCOMPARE(cart.setDiscount(true, "10"), DiscountOutcome::Refused);
        QVERIFY(config.productDiscount.isEmpty());
        const CheckoutFigures checkout = cart.checkoutFigures();
        QCOMPARE(checkout.subtotal, 0.0);
        QCOMPARE(checkout.discount, 0.0);
        QCOMPARE(checkout.total, 0.0);
    }

    void cartWorthNothingGetsEntriesOfZero() {
        // Shares over a subtotal of 0 would be NaN; each line gets a plain 0.
        Config config;
        fillCart(config, {{"F", "0", "2"}, {"U", "-1", "1"}});
        CartDiscounts cart(config);
        QCOMPARE(cart.applyCheckDiscountAnswer({false, "5"}), DiscountOutcome::Refused);
        QCOMPARE(discountEntries(config), (QStringList{"F=0.0", "U=0.0"}));
        QCOMPARE(cart.discountTotal(), 0.0);
    }

    void refusedCheckDiscountLeavesZeroOnEveryLine_data() {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("figure");

        QTest::newRow("100 percent") << true << "100";
        QTest::newRow("the whole subtotal") << false << "86.97";
        QTest::newRow("above the subtotal") << false << "100";
        QTest::newRow("0 percent") << true << "0";
        QTest::newRow("0 hryvnias") << false << "0";
        QTest::newRow("negative percent") << true << "-10";
        QTest::newRow("negative amount") << false << "-5";
        QTest::newRow("percent under half a kopeck") << true << "0.005";
    }
    void refusedCheckDiscountLeavesZeroOnEveryLine() {
        QFETCH(bool, percent);
        QFETCH(QString, figure);
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        QCOMPARE(cart.applyLineDiscountAnswer("A", {"A", false, "5"}), DiscountOutcome::Applied);

        QCOMPARE(cart.applyCheckDiscountAnswer({percent, figure}), DiscountOutcome::Refused);
        QCOMPARE(discountEntries(config), refusedOnEveryLine); // present, not missing
        QCOMPARE(cart.discount(), 0.0);
        QCOMPARE(cart.discountTotal(), 0.0);
        QCOMPARE(cart.discountIsPercent(), true);
        QCOMPARE(cart.discountText(), "");
        QCOMPARE(num::shortest(cart.cartSumWithDiscount()), "86.97");
        QCOMPARE(num::fixed(cart.checkoutFigures().total, 2), "86.97");
    }

    void checkDiscountReplacesLineDiscounts() {
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyLineDiscountAnswer("A", {"A", false, "5"});
        cart.applyLineDiscountAnswer("C", {"C", true, "50"});

        // 8.70 hryvnias is what 10 percent comes to, so the shares are those of the example.
        QCOMPARE(cart.applyCheckDiscountAnswer({false, "8.7"}), DiscountOutcome::Applied);
        QCOMPARE(discountEntries(config), exampleShares);
        QCOMPARE(cart.discountIsPercent(), false);
        QCOMPARE(cart.discountText(), "8.7");
    }

    void deleteIconOfTheCheckScreenClearsEveryDiscount() {
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyCheckDiscountAnswer({true, "10"});
        cart.applyLineDiscountAnswer("A", {"A", false, "5"});

        QCOMPARE(cart.applyCheckDiscountAnswer({}), DiscountOutcome::Removed);
        QVERIFY(config.productDiscount.isEmpty());
        QCOMPARE(cart.discount(), 0.0);
        QCOMPARE(cart.discountIsPercent(), true);
        QCOMPARE(cart.discountText(), "");
    }

    void lineDiscount_data() {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<double>("stored");
        QTest::addColumn<DiscountOutcome>("outcome");

        // Line B is worth 25.50.
        QTest::newRow("percent of the line sum") << true << "10" << 2.55 << DiscountOutcome::Applied;
        QTest::newRow("percent cent-rounded") << true << "3.3" << 0.84 << DiscountOutcome::Applied;
        QTest::newRow("amount") << false << "12.5" << 12.5 << DiscountOutcome::Applied;
        QTest::newRow("amount cent-rounded") << false << "3.333" << 3.33 << DiscountOutcome::Applied;
        QTest::newRow("the whole line") << false << "25.5" << 0.0 << DiscountOutcome::Refused;
        QTest::newRow("above the line") << false << "30" << 0.0 << DiscountOutcome::Refused;
        QTest::newRow("100 percent") << true << "100" << 0.0 << DiscountOutcome::Refused;
        QTest::newRow("empty field") << true << "0" << 0.0 << DiscountOutcome::Refused;
        QTest::newRow("negative would raise the price") << false << "-5" << 0.0 << DiscountOutcome::Refused;
    }
    void lineDiscount() {
        QFETCH(bool, percent);
        QFETCH(QString, figure);
        QFETCH(double, stored);
        QFETCH(DiscountOutcome, outcome);
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyCheckDiscountAnswer({true, "10"});

        QCOMPARE(cart.applyLineDiscountAnswer("B", {"B", percent, figure}), outcome);
        QCOMPARE(discountEntries(config),
                 (QStringList{exampleShares[0], "B=" + num::shortest(stored), exampleShares[2]}));
        QCOMPARE(cart.discount(), 3.0010348395998623 + stored + 3.1475853742669884);
        QCOMPARE(cart.discountIsPercent(), percent);
        QCOMPARE(cart.discountText(), figure);
    }

    void deleteIconOfTheLineScreenRemovesThatLinesDiscount() {
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyCheckDiscountAnswer({true, "10"});

        QCOMPARE(cart.applyLineDiscountAnswer("B", {}), DiscountOutcome::Removed);
        QCOMPARE(discountEntries(config), (QStringList{exampleShares[0], exampleShares[2]}));
        QCOMPARE(cart.discount(), 3.0010348395998623 + 3.1475853742669884);
        QCOMPARE(cart.productSum("B"), 25.5);
        QCOMPARE(cart.discountText(), "10"); // the defaults stay
    }

    void removingALineLowersTheDiscountByItsShareOnly() {
        Config config;
        fillExample(config);
        config.exciseLabels.insert("B", {"AAAB1"});
        CartDiscounts cart(config);
        cart.applyCheckDiscountAnswer({true, "10"});
        QSignalSpy changed(&config, &Config::cartChanged);

        cart.removeLine("B");
        QCOMPARE(config.cart.keys(), (QStringList{"A", "C"}));
        QCOMPARE(discountEntries(config), (QStringList{exampleShares[0], exampleShares[2]}));
        QCOMPARE(num::fixed(cart.discount(), 2), "6.15");
        QVERIFY(config.exciseLabels.isEmpty());
        QCOMPARE(num::shortest(calculateTotal(config)), "61.47");
        QCOMPARE(changed.count(), 1);
    }

    void customerChoice_data() {
        QTest::addColumn<QString>("customerDiscount");
        QTest::addColumn<DiscountOutcome>("outcome");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("defaultsKept"); // the kind and figure of the last entry screen

        QTest::newRow("percentage of the subtotal")
            << "10" << DiscountOutcome::Applied << exampleShares << true;
        QTest::newRow("0 removes every discount")
            << "0" << DiscountOutcome::Refused << refusedOnEveryLine << false;
        QTest::newRow("no discount given")
            << "" << DiscountOutcome::NotANumber << QStringList{"A=5.0"} << true;
        QTest::newRow("not a number") << "10%" << DiscountOutcome::NotANumber << QStringList{"A=5.0"} << true;
    }
    void customerChoice() {
        QFETCH(QString, customerDiscount);
        QFETCH(DiscountOutcome, outcome);
        QFETCH(QStringList, entries);
        QFETCH(bool, defaultsKept);
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyLineDiscountAnswer("A", {"A", false, "5"});
        const Customer customer{"5", "Іван", "+380501112233", "ivan@example.com", "0", customerDiscount, ""};

        QCOMPARE(cart.applyCustomer(customer), outcome);
        QCOMPARE(config.selectedCustomer, customer);
        QCOMPARE(discountEntries(config), entries);
        QCOMPARE(cart.discountIsPercent(), !defaultsKept);
        QCOMPARE(cart.discountText(), defaultsKept ? "5" : "");
    }

    void quantityChangeSpreadsTheCheckDiscountAgain_data() {
        QTest::addColumn<QVariantList>("checkDiscount");
        QTest::addColumn<QString>("quantityOfA");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("percent, quantity lowered")
            << QVariantList{true, "50"} << "1"
            << QStringList{"A=4.999253397043452", "B=12.748096162460802", "C=15.73015081379722"};
        QTest::newRow("amount, quantity lowered")
            << QVariantList{false, "20"} << "1"
            << QStringList{"A=2.9864118261908317", "B=7.615350156786621", "C=9.396744811109452"};
        QTest::newRow("percent, quantity raised")
            << QVariantList{true, "10"} << "5"
            << QStringList{"A=5.001402262316537", "B=2.5507151537814337", "C=3.147382443675797"};
        QTest::newRow("amount now above the subtotal")
            << QVariantList{false, "70"} << "1" << refusedOnEveryLine;
    }
    void quantityChangeSpreadsTheCheckDiscountAgain() {
        QFETCH(QVariantList, checkDiscount);
        QFETCH(QString, quantityOfA);
        QFETCH(QStringList, entries);
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        QCOMPARE(cart.applyCheckDiscountAnswer(checkDiscount), DiscountOutcome::Applied);
        QSignalSpy changed(&config, &Config::cartChanged);

        QVERIFY(cart.setQuantity("A", quantityOfA));
        QCOMPARE(config.cart.value("A"), quantityOfA);
        QCOMPARE(discountEntries(config), entries);
        QCOMPARE(cart.discount(), cart.discountTotal());
        verifyEveryLineKeepsBelowItsSum(config);
        QCOMPARE(changed.count(), 1);
    }

    void quantityChangeAfterALineDiscountSpreadsNothing() {
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyCheckDiscountAnswer({true, "10"});
        cart.applyLineDiscountAnswer("A", {"A", false, "12"});

        // Spreading again would wipe the line's own discount; one that no longer fits becomes 0.
        QVERIFY(cart.setQuantity("A", "1"));
        QCOMPARE(discountEntries(config), (QStringList{"A=0.0", exampleShares[1], exampleShares[2]}));
        QCOMPARE(cart.discount(), 2.5508796136598826 + 3.1475853742669884);
    }

    void reopenedCartZeroesSharesCutForAnotherQuantity() {
        Config config;
        fillExample(config);
        CartDiscounts(config).applyCheckDiscountAnswer({true, "50"});

        CartDiscounts reopened(config);
        QVERIFY(reopened.setQuantity("A", "1")); // A's share of 15.00 is above its new sum of 10.00
        QCOMPARE(discountEntries(config),
                 (QStringList{"A=0.0", "B=12.74853397723353", "C=15.73069104288835"}));
        verifyEveryLineKeepsBelowItsSum(config);
        QCOMPARE(reopened.discount(), 12.74853397723353 + 15.73069104288835);
    }

    void quantityOfALineNoLongerInTheCart() {
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        QSignalSpy changed(&config, &Config::cartChanged);
        QVERIFY(!cart.setQuantity("Z", "2"));
        QCOMPARE(config.cart.keys(), (QStringList{"A", "B", "C"}));
        QCOMPARE(changed.count(), 0);
    }

    void unpricedLinesNeverLowerTheCheck() {
        Config config;
        fillCart(config, {{"A", "10", "3"}, {"U", "-1", "2"}, {"V", "", "1"}, {"W", "ціна", "1"}});
        CartDiscounts cart(config);
        QCOMPARE(unpricedLines(config), (QStringList{"U", "V", "W"}));

        QCOMPARE(cart.applyCheckDiscountAnswer({true, "10"}), DiscountOutcome::Applied);
        QCOMPARE(discountEntries(config), (QStringList{"A=3.0", "U=0.0", "V=0.0", "W=0.0"}));
        QCOMPARE(cart.applyLineDiscountAnswer("U", {"U", false, "5"}), DiscountOutcome::Refused);
        QCOMPARE(config.productDiscount.value("U"), 0.0);
        QCOMPARE(cart.productSum("U"), 0.0);
        QCOMPARE(cart.cartSumWithDiscount(), 27.0);

        // The catalogue reloads and A has lost its price: its discount must not lower the check.
        config.products.insert("A", product("A", "-1"));
        const CheckoutFigures checkout = cart.checkoutFigures();
        QCOMPARE(checkout.subtotal, 0.0);
        QCOMPARE(checkout.discount, 0.0);
        QCOMPARE(checkout.total, 0.0);
        QCOMPARE(cart.cartSumWithDiscount(), 0.0);
        QCOMPARE(unpricedLines(config), (QStringList{"A", "U", "V", "W"}));
    }

    void figureThatIsNotANumberChangesNothing_data() {
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("figure");

        for (const char *via : {"check screen", "line screen", "setDiscount", "customer"}) {
            QTest::addRow("%s, comma", via) << via << "1,5";
            QTest::addRow("%s, letters", via) << via << "abc";
            QTest::addRow("%s, spaces", via) << via << " 10";
        }
        QTest::newRow("check screen, empty") << "check screen"
                                             << "";
        QTest::newRow("line screen, nan") << "line screen"
                                          << "nan";
    }
    void figureThatIsNotANumberChangesNothing() {
        QFETCH(QString, via);
        QFETCH(QString, figure);
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyCheckDiscountAnswer({true, "10"});
        const DiscountState before(config, cart);

        DiscountOutcome outcome = DiscountOutcome::Applied;
        if (via == "check screen")
            outcome = cart.applyCheckDiscountAnswer({false, figure});
        else if (via == "line screen")
            outcome = cart.applyLineDiscountAnswer("B", {"B", false, figure});
        else if (via == "setDiscount")
            outcome = cart.setDiscount(false, figure);
        else
            outcome = cart.applyCustomer({"5", "Іван", "", "", "0", figure, ""});

        QCOMPARE(outcome, DiscountOutcome::NotANumber);
        QVERIFY(DiscountState(config, cart) == before);
        // The check discount still stands: a quantity change spreads it again.
        cart.setQuantity("A", "1");
        QCOMPARE(discountEntries(config),
                 (QStringList{"A=1.0004479617739286", "B=2.551142302523518", "C=3.1479095117216667"}));
    }

    void answersOfTheWrongShapeAreIgnored_data() {
        QTest::addColumn<QString>("openedFor"); // "" for the check screen
        QTest::addColumn<QVariantList>("answer");

        QTest::newRow("check, one item") << "" << QVariantList{true};
        QTest::newRow("check, three items") << "" << QVariantList{true, "10", "x"};
        QTest::newRow("check, flag as text") << "" << QVariantList{"true", "10"};
        QTest::newRow("check, figure as number") << "" << QVariantList{true, 10};
        QTest::newRow("line, two items") << "B" << QVariantList{"B", true};
        QTest::newRow("line, another line's code") << "B" << QVariantList{"A", true, "10"};
        QTest::newRow("line, flag as number") << "B" << QVariantList{"B", 1, "10"};
        QTest::newRow("line no longer in the cart") << "Z" << QVariantList{"Z", true, "10"};
        QTest::newRow("delete icon, line no longer in the cart") << "Z" << QVariantList{};
    }
    void answersOfTheWrongShapeAreIgnored() {
        QFETCH(QString, openedFor);
        QFETCH(QVariantList, answer);
        Config config;
        fillExample(config);
        CartDiscounts cart(config);
        cart.applyCheckDiscountAnswer({true, "10"});
        const DiscountState before(config, cart);

        const DiscountOutcome outcome = openedFor.isEmpty() ? cart.applyCheckDiscountAnswer(answer)
                                                            : cart.applyLineDiscountAnswer(openedFor, answer);
        QCOMPARE(outcome, DiscountOutcome::Ignored);
        QVERIFY(DiscountState(config, cart) == before);
    }
};

QTEST_GUILESS_MAIN(TestCartDiscounts)
#include "tst_cartDiscounts.moc"
