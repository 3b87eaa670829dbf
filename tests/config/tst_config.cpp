#include "config.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovira;

namespace {

PaymentType paymentType(const QString &id, const QString &module = {}) {
    return {id, "Тип " + id, "1", "c" + id, module};
}

User userWith(QList<PaymentType> paytypes, QList<Unit> units, QList<TaxGroup> taxGroups) {
    User user;
    user.id = "u7";
    user.orgId = "o3";
    user.name = "Олена";
    user.sname = "Коваль";
    user.currentTerminal = {"t9", "4000123", "Каса 2", "F-55", "0", {"Поділ", "+380"}};
    user.paytypes = std::move(paytypes);
    user.units = std::move(units);
    user.tax_groups = std::move(taxGroups);
    return user;
}

void fillSale(Config &config) {
    config.cart.insert("A", "2");
    config.cart.insert("B", "0.750");
    config.productDiscount.insert("A", 1.5);
    config.exciseLabels.insert("A", {"AAAB123", "AAAB124"});
    config.selectedCustomer = Customer{"5", "Іван", "", "", "0", "3", ""};
    config.isRefund = true;
    config.refundFrom = "guid-1";
    config.refundFromFiscal = "F1";
    config.refundFromRnn = "rrn-1";
}

void fillCachesAndSession(Config &config) {
    config.applyUser(userWith({paymentType("cash"), paymentType("card", "pos_terminal_privat")},
                              {{"2009", "шт"}}, {{"7", "ПДВ", "А", "20", "0"}}));
    Product bread;
    bread.code = "A";
    config.products.insert(bread.code, bread);
    config.categories = {{"", "Всі"}, {"9", "Напої"}};
    config.categoriesMap.insert("9", {"9", "Напої"});
    config.customers.insert("5", {"5", "Іван", "", "", "0", "3", ""});
}

// Everything that lies outside the sale, for comparing before and after.
struct Outside {
    QString currencyLabel;
    QStringList products, categoriesMap, customers, paymentTypes, unitsMap, taxGroupsMap;
    qsizetype categories, units, taxGroups;
    QStringList session;

    explicit Outside(const Config &c)
        : currencyLabel(c.currencyLabel)
        , products(c.products.keys())
        , categoriesMap(c.categoriesMap.keys())
        , customers(c.customers.keys())
        , paymentTypes(c.paymentTypes.keys())
        , unitsMap(c.unitsMap.keys())
        , taxGroupsMap(c.taxGroupsMap.keys())
        , categories(c.categories.size())
        , units(c.units.size())
        , taxGroups(c.taxGroups.size())
        , session{c.cashierName,   c.userId,          c.orgId,     c.terminalNo,
                  c.terminalLabel, c.terminalAddress, c.fiscalMode} {}
    bool operator==(const Outside &) const = default;
};

} // namespace

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyWithTheCashPaymentType() {
        Config config;
        QCOMPARE(config.prefs, nullptr);
        QVERIFY(config.cart.isEmpty());
        QVERIFY(!config.selectedCustomer);
        QVERIFY(!config.isRefund);
        QCOMPARE(config.currencyLabel, "грн");
        QCOMPARE(config.paymentTypes.keys(), QStringList{"1"});
        QCOMPARE(config.paymentTypes.value("1"), (QStringList{"Готівка", "cash", "0", "0"}));
        QCOMPARE(config.cashierName, "");
    }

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
        const Outside before(config);
        QSignalSpy cartChanged(&config, &Config::cartChanged);

        config.clearCart();

        QVERIFY(config.cart.isEmpty());
        QVERIFY(config.productDiscount.isEmpty());
        QVERIFY(config.exciseLabels.isEmpty());
        QVERIFY(!config.selectedCustomer);
        QVERIFY(!config.isRefund);
        QCOMPARE(config.refundFrom, "");
        QCOMPARE(config.refundFromFiscal, "");
        QCOMPARE(config.refundFromRnn, "");
        QCOMPARE(Outside(config), before);
        QCOMPARE(cartChanged.count(), 1);
    }

    // Keys are positions: a later, shorter list leaves the old higher positions in place.
    void paymentTypesAfterLoadsOfThreeThenTwo() {
        Config config;
        config.applyUser(userWith({paymentType("cash"), paymentType("card", "pos_terminal_privat"),
                                   paymentType("mono", "nfc_mono_acquiring")},
                                  {}, {}));
        config.applyUser(userWith({paymentType("p1"), paymentType("p2")}, {}, {}));

        QCOMPARE(config.paymentTypes.keys(), (QStringList{"1", "2", "3"}));
        QCOMPARE(config.paymentTypes.value("1"), (QStringList{"Тип p1", "p1", "1", "cp1", ""}));
        QCOMPARE(config.paymentTypes.value("2"), (QStringList{"Тип p2", "p2", "1", "cp2", ""}));
        QCOMPARE(config.paymentTypes.value("3"),
                 (QStringList{"Тип mono", "mono", "1", "cmono", "nfc_mono_acquiring"}));
    }

    void userLoadReplacesUnitsAndTaxGroups() {
        Config config;
        config.applyUser(userWith({}, {{"2009", "шт"}, {"0301", "кг"}},
                                  {{"7", "ПДВ", "А", "20", "0"}, {"1", "Акциз", "Б", "20", "5"}}));
        config.applyUser(userWith({}, {{"0301", "кілограм"}}, {{"1", "Акциз", "Б", "20", "5"}}));

        QCOMPARE(config.units, (QList<Unit>{{"0301", "кілограм"}}));
        QCOMPARE(config.unitsMap.keys(), QStringList{"0301"});
        QCOMPARE(config.unitsMap.value("0301").units_name, "кілограм");
        QCOMPARE(config.taxGroups.size(), 1);
        QCOMPARE(config.taxGroupsMap.keys(), QStringList{"1"});
        QCOMPARE(config.taxGroupsMap.value("1").excise_prc, "5");
        QCOMPARE(config.paymentTypes.keys(), QStringList{"1"}); // no payment types: the cash entry stays
    }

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
        user.cashiername = cashiername;
        config.applyUser(user);

        QCOMPARE(config.cashierName, cashierName);
        QCOMPARE(config.userId, "u7");
        QCOMPARE(config.orgId, "o3");
        QCOMPARE(config.terminalNo, "4000123");
        QCOMPARE(config.terminalLabel, "Каса 2");
        QCOMPARE(config.terminalAddress, "Поділ");
        QCOMPARE(config.fiscalMode, "0");
    }

    // Sign-out forgets the user, the catalogue and the sale, but not what the next user load overwrites.
    void signOutKeepsPaymentTypesUnitsAndTaxGroups() {
        Config config;
        fillCachesAndSession(config);
        fillSale(config);
        QSignalSpy cartChanged(&config, &Config::cartChanged);

        config.clearSignedInState();

        for (const QString &text : {config.cashierName, config.userId, config.orgId, config.terminalNo,
                                    config.terminalLabel, config.terminalAddress, config.fiscalMode})
            QCOMPARE(text, "");
        QVERIFY(config.products.isEmpty());
        QVERIFY(config.categories.isEmpty());
        QVERIFY(config.categoriesMap.isEmpty());
        QVERIFY(config.customers.isEmpty());
        QVERIFY(config.cart.isEmpty());
        QVERIFY(!config.isRefund);
        QCOMPARE(cartChanged.count(), 1);
        QCOMPARE(config.paymentTypes.keys(), (QStringList{"1", "2"}));
        QCOMPARE(config.unitsMap.keys(), QStringList{"2009"});
        QCOMPARE(config.taxGroups.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
