/*
 * Checks what a Config holds when new, after user loads, after a cleared cart and after sign-out.
 * The helpers fill the sale, the catalogue and the session with fixed data; the test slots then
 * call applyUser, clearCart or clearSignedInState and compare what is left. Each slot builds its
 * own Config, so the slots can run in any order. SaleInProgress::currencyLabel is the exception:
 * it is read through the class, not through an object, so it is shared by them.
 */
#include "config/config.h"
#include "fixtures/products.h"
#include "support/testMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;

namespace {

// The id is worked into the other texts, so a check can tell which load an entry came from: "p1"
// gives the name "Тип p1" and the code "cp1". Without a module the last field is empty.
PaymentType paymentType(const QString &id, const QString &module = {}) {
    return {id, "Тип " + id, "1", "c" + id, module};
}

// cashiername stays unset here, so the session falls back to "Олена Коваль" unless a test fills it
// in.
User userWith(QList<PaymentType> paytypes, QList<Unit> units, QList<TaxGroup> taxGroups) {
    User user;
    user.id = "u7";
    user.orgId = "o3";
    user.name = "Олена";
    user.sname = "Коваль";
    // Initialised by position, so the order of the texts matters: the session checks expect
    // "4000123" as the number, "Каса 2" as the label, "0" as the fiscal mode and "Поділ" from the
    // nested address.
    user.currentTerminal = {"t9", "4000123", "Каса 2", "F-55", "0", {"Поділ", "+380"}};
    user.paytypes = std::move(paytypes);
    user.units = std::move(units);
    user.tax_groups = std::move(taxGroups);
    return user;
}

// Gives each part of the sale something to lose: two lines, a discount and two labels under the
// code "A", a customer and a refund. A check for emptiness afterwards then proves that the part
// was really cleared.
void fillSale(Config &config) {
    config.sale.putLine("A", "2");
    config.sale.putLine("B", "0.750");
    config.sale.setLineDiscount("A", {false, "1.5"});
    config.sale.addExciseLabel("A", "AAAB123");
    config.sale.addExciseLabel("A", "AAAB124");
    config.sale.applyCustomer(Customer{"5", "Іван", "", "", "0", "3", ""});
    config.sale.startRefund({"guid-1", "F1", "rrn-1"});
}

// The user load brings payment types, units, tax groups and the session; the three calls after it
// add the caches it does not carry. Each list must end up non-empty, or comparing it before and
// after would prove nothing.
void fillCachesAndSession(Config &config) {
    config.applyUser(userWith({paymentType("cash"), paymentType("card", "pos_terminal_privat")},
                              {{"2009", "шт"}}, {{"7", "ПДВ", "А", "20", "0"}}));
    config.catalogue.putProduct(Product{.code = "A"});
    config.catalogue.replaceCategories({{"9", "Напої"}});
    config.catalogue.putCustomers({{"5", "Іван", "", "", "0", "3", ""}});
}

// Everything that lies outside the sale, for comparing before and after.
struct Outside {
    QString currencyLabel;
    QStringList products, categoriesMap, customers, paymentTypes, unitsMap, taxGroupsMap;
    // Sizes are enough for these lists, since the maps above already record the keys.
    qsizetype categories, units, taxGroups;
    QStringList session;

    // A new cache or session field has to be added here as well, or clearCart could change it
    // without the test noticing.
    explicit Outside(const Config &c)
        : currencyLabel(SaleInProgress::currencyLabel)
        , products(c.catalogue.products().keys())
        , categoriesMap(c.catalogue.categoriesMap().keys())
        , customers(c.catalogue.customers().keys())
        , paymentTypes(c.catalogue.paymentTypes().keys())
        , unitsMap(c.catalogue.unitsMap().keys())
        , taxGroupsMap(c.catalogue.taxGroupsMap().keys())
        , categories(c.catalogue.categories().size())
        , units(c.catalogue.units().size())
        , taxGroups(c.catalogue.taxGroups().size())
        , session{c.session.cashierName(), c.session.userId(),        c.session.orgId(),
                  c.session.terminalNo(),  c.session.terminalLabel(), c.session.terminalAddress(),
                  c.session.fiscalMode()} {}
    // Compares member by member, so a member added to the struct joins the comparison by itself.
    bool operator==(const Outside &) const = default;
};

} // namespace

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyWithTheCashPaymentType() {
        Config config;
        QCOMPARE(config.prefs(), nullptr);
        QVERIFY(config.sale.isEmpty());
        QVERIFY(!config.sale.selectedCustomer());
        QVERIFY(!config.sale.isRefund());
        QCOMPARE(SaleInProgress::currencyLabel, "грн");
        QCOMPARE(config.catalogue.paymentTypes().keys(), QStringList{"1"});
        // The built-in cash entry has four texts, while an entry from a user load has five, the
        // module being the last.
        QCOMPARE(config.catalogue.paymentTypes().value("1"), (QStringList{"Готівка", "cash", "0", "0"}));
        QCOMPARE(config.session.cashierName(), "");
    }

    // The empty row matters too: clearing a sale with nothing in it must still announce one
    // change.
    void clearCart_data() {
        QTest::addColumn<bool>("saleInProgress");
        QTest::newRow("empty sale") << false;
        QTest::newRow("refund with lines, discounts, labels and customer") << true;
    }

    // The sale goes entirely; caches, session information and the currency stay as they were.
    void clearCart() {
        QFETCH(bool, saleInProgress);
        Config config;
        fillCachesAndSession(config);
        if (saleInProgress)
            fillSale(config);
        // Taken after the filling and before the call under test, so any difference comes from
        // clearCart alone.
        const Outside before(config);
        // Attached once the sale is filled; otherwise the signals from building it would be
        // counted below.
        QSignalSpy cartChanged(&config.sale, &SaleInProgress::changed);

        config.clearCart();

        QVERIFY(config.sale.isEmpty());
        QVERIFY(config.sale.productDiscount().isEmpty());
        QVERIFY(config.sale.exciseLabels().isEmpty());
        QVERIFY(!config.sale.selectedCustomer());
        QVERIFY(!config.sale.isRefund());
        QCOMPARE(config.sale.refundFrom(), "");
        QCOMPARE(config.sale.refundFromFiscal(), "");
        QCOMPARE(config.sale.refundFromRnn(), "");
        QCOMPARE(Outside(config), before);
        // One signal for the whole clearing, however many parts of the sale were dropped.
        QCOMPARE(cartChanged.count(), 1);
    }

    // Keys are positions: a later, shorter list leaves the old higher positions in place.
    void paymentTypesAfterLoadsOfThreeThenTwo() {
        Config config;
        config.applyUser(userWith({paymentType("cash"), paymentType("card", "pos_terminal_privat"),
                                   paymentType("mono", "nfc_mono_acquiring")},
                                  {}, {}));
        config.applyUser(userWith({paymentType("p1"), paymentType("p2")}, {}, {}));

        // The first load fills positions 1 to 3. The second writes p1 and p2 over "cash" and
        // "card", and "mono" remains at 3.
        QCOMPARE(config.catalogue.paymentTypes().keys(), (QStringList{"1", "2", "3"}));
        QCOMPARE(config.catalogue.paymentTypes().value("1"), (QStringList{"Тип p1", "p1", "1", "cp1", ""}));
        QCOMPARE(config.catalogue.paymentTypes().value("2"), (QStringList{"Тип p2", "p2", "1", "cp2", ""}));
        QCOMPARE(config.catalogue.paymentTypes().value("3"),
                 (QStringList{"Тип mono", "mono", "1", "cmono", "nfc_mono_acquiring"}));
    }

    // Unlike payment types, these lists are replaced whole: unit "2009" and tax group "7" are
    // missing from the second load and must disappear, from the list as well as from the map. Unit
    // "0301" is in both loads and must take the newer name.
    void userLoadReplacesUnitsAndTaxGroups() {
        Config config;
        config.applyUser(userWith({}, {{"2009", "шт"}, {"0301", "кг"}},
                                  {{"7", "ПДВ", "А", "20", "0"}, {"1", "Акциз", "Б", "20", "5"}}));
        config.applyUser(userWith({}, {{"0301", "кілограм"}}, {{"1", "Акциз", "Б", "20", "5"}}));

        QCOMPARE(config.catalogue.units(), (QList<Unit>{{"0301", "кілограм"}}));
        QCOMPARE(config.catalogue.unitsMap().keys(), QStringList{"0301"});
        QCOMPARE(config.catalogue.unitsMap().value("0301").units_name, "кілограм");
        QCOMPARE(config.catalogue.taxGroups().size(), 1);
        QCOMPARE(config.catalogue.taxGroupsMap().keys(), QStringList{"1"});
        QCOMPARE(config.catalogue.taxGroupsMap().value("1").excise_prc, "5");
        QCOMPARE(config.catalogue.paymentTypes().keys(),
                 QStringList{"1"}); // no payment types: the cash entry stays
    }

    // The two columns differ only in case: cashiername is what the user record carries,
    // cashierName is what the session should show.
    void userLoadSetsTheSession_data() {
        QTest::addColumn<QString>("cashiername");
        QTest::addColumn<QString>("cashierName");
        QTest::newRow("own cashier name") << "Каса 1"
                                          << "Каса 1";
        QTest::newRow("name and surname") << ""
                                          << "Олена Коваль";
    }

    void userLoadSetsTheSession() {
        QFETCH(QString, cashiername);
        QFETCH(QString, cashierName);
        Config config;
        User user = userWith({}, {}, {});
        // Set before applyUser, which works out the session's name. A filled text wins; an empty
        // one gives name, space, surname.
        user.cashiername = cashiername;
        config.applyUser(user);

        QCOMPARE(config.session.cashierName(), cashierName);
        QCOMPARE(config.session.userId(), "u7");
        QCOMPARE(config.session.orgId(), "o3");
        QCOMPARE(config.session.terminalNo(), "4000123");
        QCOMPARE(config.session.terminalLabel(), "Каса 2");
        QCOMPARE(config.session.terminalAddress(), "Поділ");
        QCOMPARE(config.session.fiscalMode(), "0");
    }

    // Sign-out forgets the user, the catalogue and the sale, but not what the next user load overwrites.
    void signOutKeepsPaymentTypesUnitsAndTaxGroups() {
        Config config;
        fillCachesAndSession(config);
        fillSale(config);
        // Created after both fill helpers, so that it counts the signal from the sign-out alone.
        QSignalSpy cartChanged(&config.sale, &SaleInProgress::changed);

        config.clearSignedInState();

        for (const QString &text :
             {config.session.cashierName(), config.session.userId(), config.session.orgId(),
              config.session.terminalNo(), config.session.terminalLabel(), config.session.terminalAddress(),
              config.session.fiscalMode()})
            QCOMPARE(text, "");
        QVERIFY(config.catalogue.products().isEmpty());
        QVERIFY(config.catalogue.categories().isEmpty());
        QVERIFY(config.catalogue.categoriesMap().isEmpty());
        QVERIFY(config.catalogue.customers().isEmpty());
        QVERIFY(config.sale.isEmpty());
        QVERIFY(!config.sale.isRefund());
        QCOMPARE(cartChanged.count(), 1);
        // Positions of "cash" and "card" from the user load; they outlive the session they came
        // with.
        QCOMPARE(config.catalogue.paymentTypes().keys(), (QStringList{"1", "2"}));
        QCOMPARE(config.catalogue.unitsMap().keys(), QStringList{"2009"});
        QCOMPARE(config.catalogue.taxGroups().size(), 1);
    }
};

// The test class is defined in this source file, so its moc output has to be included below, after
// the class.
TOVIRA_TEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
