/*
 * Checks how a sale turns an entered discount into one amount per cart line, and what becomes of
 * those amounts when the cart, the prices or the customer change. The tests share no sale: each
 * one builds its own Config, fills the cart through the fixture and then works on config.sale. An
 * entry goes in through setCheckDiscount(), setLineDiscount(), setDiscount() or applyCustomer(),
 * and its DiscountOutcome is compared along with the stored line entries and the totals. Entries
 * are mostly compared as text, which shows a line without a discount apart from a line whose
 * discount is 0.
 */
#include "fixtures/cartFixture.h"
#include "support/testMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;
using namespace tovira::cartTest;

// Lets the data tables hold a DiscountOutcome in a column and QFETCH read it back. The macro
// specialises a Qt template, so it has to stand outside every namespace and ahead of the first
// use.
Q_DECLARE_METATYPE(tovira::DiscountOutcome)

namespace {

// The shares of a 10 percent check discount over the example cart.
const QStringList exampleShares{"A=3.0010348395998623", "B=2.5508796136598826", "C=3.1475853742669884"};
// What a refused check discount leaves behind: each line has an entry, and that entry is 0. Tests
// that expect a removed discount look for a missing entry instead.
const QStringList refusedOnEveryLine{"A=0.0", "B=0.0", "C=0.0"};

// Everything a discount operation may touch, for "nothing changed" checks.
struct DiscountState {
    // The constructor's initialisers follow this declaration order, so keep both in step when
    // adding a field.
    QStringList cart, entries, labels;
    double discount;
    bool percent;
    QString text;

    // Takes copies, so the snapshot stays as it was while the sale goes on changing. The callers
    // pass config.sale as the second argument, so both parameters describe the same sale.
    DiscountState(const Config &config, const SaleInProgress &discounts)
        : cart(config.sale.cart().keys())
        , entries(discountEntries(config))
        , labels(config.sale.exciseLabels().keys())
        , discount(discounts.discount())
        , percent(discounts.discountIsPercent())
        , text(discounts.discountText()) {}
    // Compares member by member, and the double exactly, unlike QCOMPARE, which allows doubles a
    // tiny relative difference.
    bool operator==(const DiscountState &) const = default;
};

// Checks the rule that a line discount is either 0 or strictly below the line's sum, so a line is
// never given away whole. A failing QVERIFY2 returns from this helper alone: the test is marked as
// failed, but the caller runs on. With no entries the loop has nothing to check and passes.
void verifyEveryLineKeepsBelowItsSum(const Config &config) {
    for (const auto &[code, discount] : config.sale.productDiscount())
        QVERIFY2(discount >= 0 && (discount == 0 || discount < config.sale.lineSum(code)), qPrintable(code));
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name without the suffix.
class TestCartDiscounts : public QObject {
    Q_OBJECT
private slots:
    // Follows one 10 percent discount through each figure. The subtotal is 86.97, so the discount
    // is 8.70, and each line's share is 8.70 x line sum / 86.97: for A, 8.70 x 30 / 86.97 =
    // 3.00103.
    void workedExample() {
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;

        QCOMPARE(num::shortest(cart.productSumBeforeDiscount("A")), "30.0");
        QCOMPARE(num::shortest(cart.productSumBeforeDiscount("B")), "25.5");
        QCOMPARE(num::fixed(cart.productSumBeforeDiscount("C"), 2), "31.46"); // just below 31.465
        QCOMPARE(num::shortest(config.sale.subtotal()), "86.97");

        QCOMPARE(cart.setCheckDiscount({true, "10"}), DiscountOutcome::Applied);
        QCOMPARE(num::shortest(cart.discount()), "8.7"); // 8.697000000000001 cent-rounded
        QCOMPARE(discountEntries(config), exampleShares);
        QCOMPARE(num::fixed(config.sale.productDiscount().value("A"), 2), "3.00");
        QCOMPARE(num::fixed(config.sale.productDiscount().value("B"), 2), "2.55");
        QCOMPARE(num::fixed(config.sale.productDiscount().value("C"), 2), "3.15");

        // The shares add up to slightly less than 8.70 because the unrounded line sums come to
        // 86.965 while the divisor is the rounded 86.97. The order of the calls matters here:
        // discount() gave 8.7 right after the entry and gives the sum of the shares once
        // discountTotal() has run.
        QCOMPARE(num::shortest(cart.discountTotal()), "8.699499827526733");
        QCOMPARE(num::shortest(cart.discount()), "8.699499827526733");
        QCOMPARE(num::fixed(cart.discount(), 2), "8.70");
        QCOMPARE(num::fixed(cart.productSum("A"), 2), "27.00");
        QCOMPARE(num::fixed(cart.productSum("B"), 2), "22.95");
        QCOMPARE(num::fixed(cart.productSum("C"), 2), "28.32");
        // The rounded line sums above agree with this total: 27.00 + 22.95 + 28.32 = 78.27.
        QCOMPARE(num::shortest(cart.cartSumWithDiscount()), "78.27"); // 78.26550017247327 cent-rounded

        const CheckoutFigures checkout = cart.checkoutFigures();
        QCOMPARE(num::shortest(checkout.subtotal), "86.97");
        QCOMPARE(num::shortest(checkout.discount), "8.699499827526733");
        QCOMPARE(num::fixed(checkout.total, 2), "78.27");

        QCOMPARE(cart.discountIsPercent(), true);
        QCOMPARE(cart.discountText(), "10");
    }

    // With no check discount entered, discount() is simply the sum of the line entries, 3 + 2.25,
    // and checkDiscount() has nothing to report.
    void lineDiscountsAddUpToTheCheckDiscount() {
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        cart.setLineDiscount("A", {false, "3"});
        cart.setLineDiscount("C", {false, "2.25"});
        QCOMPARE(cart.discount(), 5.25);
        QCOMPARE(cart.discountTotal(), 5.25);
        QVERIFY(!cart.checkDiscount());
    }

    void emptyCart() {
        Config config;
        SaleInProgress &cart = config.sale;
        QCOMPARE(cart.discount(), 0.0);
        QCOMPARE(cart.cartSumWithDiscount(), 0.0);
        QCOMPARE(cart.discountTotal(), 0.0);
        // The refusal writes zeros per line, so with no lines there is nothing to write and the
        // entries stay empty.
        QCOMPARE(cart.setDiscount(true, "10"), DiscountOutcome::Refused);
        QVERIFY(config.sale.productDiscount().isEmpty());
        const CheckoutFigures checkout = cart.checkoutFigures();
        QCOMPARE(checkout.subtotal, 0.0);
        QCOMPARE(checkout.discount, 0.0);
        QCOMPARE(checkout.total, 0.0);
    }

    void cartWorthNothingGetsEntriesOfZero() {
        // Shares over a subtotal of 0 would be NaN; each line gets a plain 0.
        Config config;
        // F costs 0 and U carries the -1 that marks a missing price, so both lines and the
        // subtotal come to 0, and no amount can be below that.
        fillCart(config, {{"F", "0", "2"}, {"U", "-1", "1"}});
        SaleInProgress &cart = config.sale;
        QCOMPARE(cart.setCheckDiscount({false, "5"}), DiscountOutcome::Refused);
        QCOMPARE(discountEntries(config), (QStringList{"F=0.0", "U=0.0"}));
        QCOMPARE(cart.discountTotal(), 0.0);
    }

    // A check discount has to be above 0 after cent rounding and strictly below the subtotal of
    // 86.97. The rows sit on or beyond both limits.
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
        // 0.005 percent of 86.97 is about 0.0043, which rounds to 0.00 and is therefore refused
        // like a plain 0.
        QTest::newRow("percent under half a kopeck") << true << "0.005";
    }
    void refusedCheckDiscountLeavesZeroOnEveryLine() {
        QFETCH(bool, percent);
        QFETCH(QString, figure);
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        // Gives A a discount of 5 first, so the test shows that a refusal overwrites what was
        // there rather than leaving it alone.
        QCOMPARE(cart.setLineDiscount("A", {false, "5"}), DiscountOutcome::Applied);

        QCOMPARE(cart.setCheckDiscount({percent, figure}), DiscountOutcome::Refused);
        QCOMPARE(discountEntries(config), refusedOnEveryLine); // present, not missing
        QCOMPARE(cart.discount(), 0.0);
        QCOMPARE(cart.discountTotal(), 0.0);
        // The line entry above had set the kind to an amount; a refused check discount puts it
        // back to percent. A refused line discount behaves differently and keeps the kind and
        // figure just entered, see lineDiscount().
        QCOMPARE(cart.discountIsPercent(), true);
        QCOMPARE(cart.discountText(), "");
        QCOMPARE(num::shortest(cart.cartSumWithDiscount()), "86.97");
        QCOMPARE(num::fixed(cart.checkoutFigures().total, 2), "86.97");
    }

    // A check discount does not add to line discounts: A's 5 and C's 50 percent are both gone once
    // the shares are written.
    void checkDiscountReplacesLineDiscounts() {
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        cart.setLineDiscount("A", {false, "5"});
        cart.setLineDiscount("C", {true, "50"});

        // 8.70 hryvnias is what 10 percent comes to, so the shares are those of the example.
        QCOMPARE(cart.setCheckDiscount({false, "8.7"}), DiscountOutcome::Applied);
        QCOMPARE(discountEntries(config), exampleShares);
        QCOMPARE(cart.discountIsPercent(), false);
        QCOMPARE(cart.discountText(), "8.7");
    }

    void deleteIconOfTheCheckScreenClearsEveryDiscount() {
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        cart.setCheckDiscount({true, "10"});
        // Leaves a mix of check shares and one line's own discount, so that clearing has both
        // sorts to remove.
        cart.setLineDiscount("A", {false, "5"});

        QCOMPARE(cart.clearDiscount(), DiscountOutcome::Removed);
        // Clearing takes the entries away altogether, whereas a refused discount leaves them
        // present with 0.
        QVERIFY(config.sale.productDiscount().isEmpty());
        QCOMPARE(cart.discount(), 0.0);
        QCOMPARE(cart.discountIsPercent(), true);
        QCOMPARE(cart.discountText(), "");
    }

    // The stored column is the amount expected on line B after cent rounding. A refused figure is
    // expected to store 0, which also replaces the share B had from the check discount.
    void lineDiscount_data() {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<double>("stored");
        QTest::addColumn<DiscountOutcome>("outcome");

        // Line B is worth 25.50.
        QTest::newRow("percent of the line sum") << true << "10" << 2.55 << DiscountOutcome::Applied;
        // 3.3 percent of 25.50 is 0.8415, stored as 0.84.
        QTest::newRow("percent cent-rounded") << true << "3.3" << 0.84 << DiscountOutcome::Applied;
        QTest::newRow("amount") << false << "12.5" << 12.5 << DiscountOutcome::Applied;
        QTest::newRow("amount cent-rounded") << false << "3.333" << 3.33 << DiscountOutcome::Applied;
        // Equal to the line sum is already too much; the discount must be strictly smaller.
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
        SaleInProgress &cart = config.sale;
        // The standing check discount gives the other lines shares, so the test can show that an
        // entry for B leaves those of A and C untouched.
        cart.setCheckDiscount({true, "10"});

        QCOMPARE(cart.setLineDiscount("B", {percent, figure}), outcome);
        QCOMPARE(discountEntries(config),
                 (QStringList{exampleShares[0], "B=" + num::shortest(stored), exampleShares[2]}));
        QCOMPARE(cart.discount(), 3.0010348395998623 + stored + 3.1475853742669884);
        // The kind and figure are remembered even for the rows that are refused.
        QCOMPARE(cart.discountIsPercent(), percent);
        QCOMPARE(cart.discountText(), figure);
    }

    // Removing B's discount drops its entry instead of setting it to 0, and the line is back at
    // its full 25.50. A and C keep their shares; the freed amount is not spread over them.
    void deleteIconOfTheLineScreenRemovesThatLinesDiscount() {
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        cart.setCheckDiscount({true, "10"});

        QCOMPARE(cart.removeLineDiscount("B"), DiscountOutcome::Removed);
        QCOMPARE(discountEntries(config), (QStringList{exampleShares[0], exampleShares[2]}));
        QCOMPARE(cart.discount(), 3.0010348395998623 + 3.1475853742669884);
        QCOMPARE(cart.productSum("B"), 25.5);
        QCOMPARE(cart.discountText(), "10"); // the defaults stay
    }

    void removingALineLowersTheDiscountByItsShareOnly() {
        Config config;
        fillExample(config);
        config.sale.addExciseLabel("B", "AAAB1");
        SaleInProgress &cart = config.sale;
        cart.setCheckDiscount({true, "10"});
        // Created after the setup, so the count below covers the removal alone.
        QSignalSpy changed(&config.sale, &SaleInProgress::changed);

        cart.removeLine("B");
        QCOMPARE(config.sale.cart().keys(), (QStringList{"A", "C"}));
        QCOMPARE(discountEntries(config), (QStringList{exampleShares[0], exampleShares[2]}));
        // 3.0010 + 3.1476 = 6.1486. The shares still stem from the old subtotal of 86.97, because
        // removing a line does not spread the discount again; the next quantity change does, as
        // the removal row of checkDiscountFollowsTheCart() shows.
        QCOMPARE(num::fixed(cart.discount(), 2), "6.15");
        QVERIFY(config.sale.exciseLabels().isEmpty());
        QCOMPARE(num::shortest(config.sale.subtotal()), "61.47");
        QCOMPARE(changed.count(), 1);
    }

    // A customer's discount works as a percentage on the whole check. A usable figure replaces the
    // line discounts, 0 zeroes them, and a figure that is not a number leaves A's 5 in place.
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
        SaleInProgress &cart = config.sale;
        cart.setLineDiscount("A", {false, "5"});
        // The fields are filled by position, and the discount is the sixth of the seven.
        const Customer customer{"5", "Іван", "+380501112233", "ivan@example.com", "0", customerDiscount, ""};

        QCOMPARE(cart.applyCustomer(customer), outcome);
        // The customer is selected whatever became of the discount.
        QCOMPARE(config.sale.selectedCustomer(), customer);
        QCOMPARE(discountEntries(config), entries);
        // The earlier line entry was the amount 5. A customer's discount does not overwrite that
        // kind and figure, even when it applies; a refused one resets them, which is why the flag
        // is negated here.
        QCOMPARE(cart.discountIsPercent(), !defaultsKept);
        QCOMPARE(cart.discountText(), defaultsKept ? "5" : "");
    }

    void quantityChangeSpreadsTheCheckDiscountAgain_data() {
        QTest::addColumn<QVariantList>("checkDiscount");
        QTest::addColumn<QString>("quantityOfA");
        QTest::addColumn<QStringList>("entries");

        // With one A the line sums come to 66.965, a subtotal of 66.97. Half of it is stored as
        // 33.48, and A gets 33.48 x 10 / 66.97 = 4.99925.
        QTest::newRow("percent, quantity lowered")
            << QVariantList{true, "50"} << "1"
            << QStringList{"A=4.999253397043452", "B=12.748096162460802", "C=15.73015081379722"};
        // An amount stays as entered and is divided anew: A gets 20 x 10 / 66.97 = 2.98641.
        QTest::newRow("amount, quantity lowered")
            << QVariantList{false, "20"} << "1"
            << QStringList{"A=2.9864118261908317", "B=7.615350156786621", "C=9.396744811109452"};
        // Five of A make the subtotal 106.97; 10 percent is 10.70 after rounding, and A gets 10.70
        // x 50 / 106.97 = 5.00140.
        QTest::newRow("percent, quantity raised")
            << QVariantList{true, "10"} << "5"
            << QStringList{"A=5.001402262316537", "B=2.5507151537814337", "C=3.147382443675797"};
        // 70 was below the old subtotal of 86.97 but not below the new 66.97, so the spreading
        // ends in the same zeros as a refused entry.
        QTest::newRow("amount now above the subtotal")
            << QVariantList{false, "70"} << "1" << refusedOnEveryLine;
    }
    void quantityChangeSpreadsTheCheckDiscountAgain() {
        QFETCH(QVariantList, checkDiscount);
        QFETCH(QString, quantityOfA);
        QFETCH(QStringList, entries);
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        QCOMPARE(cart.setCheckDiscount({checkDiscount[0].toBool(), checkDiscount[1].toString()}),
                 DiscountOutcome::Applied);
        QSignalSpy changed(&config.sale, &SaleInProgress::changed);

        QVERIFY(cart.setQuantity("A", quantityOfA));
        QCOMPARE(config.sale.cart().value("A"), quantityOfA);
        QCOMPARE(discountEntries(config), entries);
        QCOMPARE(cart.discount(), cart.discountTotal());
        verifyEveryLineKeepsBelowItsSum(config);
        // Changing the quantity and spreading the discount again are announced together, by one
        // signal.
        QCOMPARE(changed.count(), 1);
    }

    // A line discount entered after a check discount ends the automatic spreading. A's 12 no
    // longer fits a line worth 10.00 and becomes 0, while B and C keep the shares worked out for
    // the old subtotal.
    void quantityChangeAfterALineDiscountSpreadsNothing() {
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        cart.setCheckDiscount({true, "10"});
        cart.setLineDiscount("A", {false, "12"});

        // Spreading again would wipe the line's own discount; one that no longer fits becomes 0.
        QVERIFY(cart.setQuantity("A", "1"));
        QCOMPARE(discountEntries(config), (QStringList{"A=0.0", exampleShares[1], exampleShares[2]}));
        QCOMPARE(cart.discount(), 2.5508796136598826 + 3.1475853742669884);
    }

    void revisitedCartSpreadsTheCheckDiscountAgain() {
        // The entered discount belongs to the sale, not to the screen that took it.
        Config config;
        fillExample(config);
        config.sale.setCheckDiscount({true, "50"});

        // A reference to the same sale, not a copy, so it sees the quantity change made below.
        const SaleInProgress &revisited = config.sale;
        QVERIFY(config.sale.setQuantity("A", "1"));
        QCOMPARE(discountEntries(config),
                 (QStringList{"A=4.999253397043452", "B=12.748096162460802", "C=15.73015081379722"}));
        verifyEveryLineKeepsBelowItsSum(config);
        QCOMPARE(revisited.discount(), revisited.discountTotal());
    }

    // An unknown code makes setQuantity() return false; it neither adds a line nor emits
    // changed().
    void quantityOfALineNoLongerInTheCart() {
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        QSignalSpy changed(&config.sale, &SaleInProgress::changed);
        QVERIFY(!cart.setQuantity("Z", "2"));
        QCOMPARE(config.sale.cart().keys(), (QStringList{"A", "B", "C"}));
        QCOMPARE(changed.count(), 0);
    }

    void unpricedLinesNeverLowerTheCheck() {
        Config config;
        fillCart(config, {{"A", "10", "3"}, {"U", "-1", "2"}, {"V", "", "1"}, {"W", "ціна", "1"}});
        SaleInProgress &cart = config.sale;
        QCOMPARE(config.sale.unpricedLines(), (QStringList{"U", "V", "W"}));

        // The unpriced lines count as 0, so the subtotal is 30 and A carries the whole discount of
        // 3.
        QCOMPARE(cart.setCheckDiscount({true, "10"}), DiscountOutcome::Applied);
        QCOMPARE(discountEntries(config), (QStringList{"A=3.0", "U=0.0", "V=0.0", "W=0.0"}));
        // Any positive amount is too much for a line worth 0.
        QCOMPARE(cart.setLineDiscount("U", {false, "5"}), DiscountOutcome::Refused);
        QCOMPARE(config.sale.productDiscount().value("U"), 0.0);
        QCOMPARE(cart.productSum("U"), 0.0);
        QCOMPARE(cart.cartSumWithDiscount(), 27.0);

        // The catalogue reloads and A has lost its price: its discount must not lower the check.
        config.catalogue.putProduct(product("A", "-1"));
        // Nothing is called on the sale between the catalogue change and this line: the figures
        // have to follow the current price by themselves.
        const CheckoutFigures checkout = cart.checkoutFigures();
        QCOMPARE(checkout.subtotal, 0.0);
        QCOMPARE(checkout.discount, 0.0);
        QCOMPARE(checkout.total, 0.0);
        QCOMPARE(cart.cartSumWithDiscount(), 0.0);
        QCOMPARE(config.sale.unpricedLines(), (QStringList{"A", "U", "V", "W"}));
    }

    void figureThatIsNotANumberChangesNothing_data() {
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("figure");

        // Crosses four ways of entering a discount with three unusable figures. The const char *
        // values are stored as QString, which is what the columns and QFETCH expect.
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
        SaleInProgress &cart = config.sale;
        cart.setCheckDiscount({true, "10"});
        const DiscountState before(config, cart);

        // Starts with a value other than the expected one, so that it cannot pass by default.
        DiscountOutcome outcome = DiscountOutcome::Applied;
        if (via == "check screen")
            outcome = cart.setCheckDiscount({false, figure});
        else if (via == "line screen")
            outcome = cart.setLineDiscount("B", {false, figure});
        else if (via == "setDiscount")
            outcome = cart.setDiscount(false, figure);
        else
            outcome = cart.applyCustomer({"5", "Іван", "", "", "0", figure, ""});

        QCOMPARE(outcome, DiscountOutcome::NotANumber);
        QVERIFY(DiscountState(config, cart) == before);
        // The check discount still stands: a quantity change spreads it again.
        cart.setQuantity("A", "1");
        // The 10 percent is taken of the new subtotal: 6.697 becomes 6.70, and A gets 6.70 x 10 /
        // 66.97 = 1.00045.
        QCOMPARE(discountEntries(config),
                 (QStringList{"A=1.0004479617739286", "B=2.551142302523518", "C=3.1479095117216667"}));
    }

    // Every road a cart change can take while a check discount stands leaves each line's discount as
    // the cashier's entry makes it for the cart as it now is; none goes above its line sum.
    void checkDiscountFollowsTheCart_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("toPay");

        QTest::newRow("cart left and opened again, then a quantity")
            << "revisit" << QStringList{"A=1.0004479617739286", "B=2.551142302523518", "C=3.1479095117216667"}
            << "60.27";
        // The new sale comes to 20 + 25.50, then 35.50 after the quantity change. The old 10
        // percent must not reach it, so no entries are expected.
        QTest::newRow("sale cleared, the next one's quantity") << "clear" << QStringList{} << "35.5";
        // 20.00 off, B's share (5.87) goes with B: 14.13 stays on the check.
        QTest::newRow("line removed, then a quantity")
            << "removal" << QStringList{"A=3.4072823727996147", "C=10.721013986013986"} << "27.34";
        // C now costs 44.95 and the subtotal is 100.45. Ten percent is stored as 10.04, which
        // leaves 90.41 to pay.
        QTest::newRow("weighed line weighed again on the dashboard")
            << "reweigh" << QStringList{"A=2.998506719761075", "B=2.548730711796914", "C=4.492762568442011"}
            << "90.41";
        // A fourth A raises the subtotal to 96.97, and 20 is divided anew: A gets 20 x 40 / 96.97
        // = 8.24997.
        QTest::newRow("a piece added on the dashboard")
            << "added" << QStringList{"A=8.249974218830566", "B=5.259358564504486", "C=6.489635969887594"}
            << "76.97";
    }
    void checkDiscountFollowsTheCart() {
        QFETCH(QString, road);
        Config config;
        fillExample(config);
        SaleInProgress &sale = config.sale;
        // These two roads enter 20 as an amount, the others 10 percent.
        const bool money = road == "removal" || road == "added";
        QCOMPARE(sale.setCheckDiscount({!money, money ? "20" : "10"}), DiscountOutcome::Applied);

        if (road == "revisit") {
            QVERIFY(sale.setQuantity("A", "1"));
        } else if (road == "clear") {
            config.clearCart();
            fillCart(config, {{"A", "10.00", "2"}, {"B", "25.50", "1"}});
            QVERIFY(sale.setQuantity("A", "1"));
        } else if (road == "removal") {
            sale.removeLine("B");
            QVERIFY(sale.setQuantity("A", "1"));
        } else if (road == "reweigh") {
            Product cheese = product("C", "89.90");
            cheese.is_weight = "1";
            // A weighed product takes two steps: addProduct() reports that a weight is needed, and
            // setQuantity() then supplies it.
            QVERIFY(sale.addProduct(cheese).needsWeight);
            QVERIFY(sale.setQuantity("C", "0.500"));
        } else {
            // A piece product needs no second call; adding it must spread the discount by itself.
            QVERIFY(!sale.addProduct(product("A", "10.00")).needsWeight);
        }

        QTEST(discountEntries(config), "entries");
        QTEST(num::shortest(sale.cartSumWithDiscount()), "toPay");
        verifyEveryLineKeepsBelowItsSum(config);
    }

    // The percentage is taken of the sum before rounding: 10 x 10.05 / 100 is 1.005 in binary just below
    // the half, so 1.00; 10.05 x 0.1 would give 1.0050000000000001 and 1.01.
    void percentMultipliesBeforeItRounds() {
        Config config;
        fillCart(config, {{"X", "10.05", "1"}});
        QCOMPARE(config.sale.setCheckDiscount({true, "10"}), DiscountOutcome::Applied);
        QCOMPARE(discountEntries(config), QStringList{"X=1.0"});
        // 10.05 - 1.00; a discount of 1.01 would show here as 9.04.
        QCOMPARE(num::fixed(config.sale.cartSumWithDiscount(), 2), "9.05");
    }

    void discountForALineNoLongerInTheCartIsIgnored_data() {
        QTest::addColumn<bool>("deleteIcon");
        QTest::newRow("figure") << false;
        QTest::newRow("delete icon") << true;
    }
    void discountForALineNoLongerInTheCartIsIgnored() {
        QFETCH(bool, deleteIcon);
        Config config;
        fillExample(config);
        SaleInProgress &cart = config.sale;
        cart.setCheckDiscount({true, "10"});
        const DiscountState before(config, cart);

        const DiscountOutcome outcome =
            deleteIcon ? cart.removeLineDiscount("Z") : cart.setLineDiscount("Z", {true, "10"});
        // Ignored is kept apart from Refused, since a refusal writes zeros and resets or records
        // the entry, while here nothing at all may change.
        QCOMPARE(outcome, DiscountOutcome::Ignored);
        QVERIFY(DiscountState(config, cart) == before);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestCartDiscounts)
#include "tst_cartDiscounts.moc"
