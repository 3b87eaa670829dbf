/*
 * Checks what ProductRowsModel gives for each role of a row, and which signals it sends when the
 * filter, the index or the sale changes. Most tests go through a Dashboard: they put products in
 * the catalogue, call index() to build a CatalogueIndex from them and hand it to the model, then
 * read rows by number and role. The order matters, because the index is built from the products
 * present at that moment. The cart text needs no new index, since the model follows the sale held
 * by the same Config.
 */
#include "catalogue/productRowsModel.h"
#include "config/config.h"
#include "fixtures/products.h"
#include "support/testMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tovira;

namespace {

Product good(const QString &code, const QString &name, const QString &price) {
    return Product{.code = code, .name = name, .categoryId = QStringLiteral("1"), .priceRetailUAH = price};
}

// Stock and minimum are passed as text because the product stores them so, which lets rows try
// "2.5" or an empty stock as well as whole numbers.
Product tracked(const QString &stock, const QString &minimum) {
    Product p = good("t", "Tracked", "1");
    p.track = QStringLiteral("1");
    p.cur_adr_ostatok = stock;
    p.minimum_stock = minimum;
    return p;
}

// The model takes a reference to config and the tester a pointer to the model, so the members must
// stay in this order: each is built after the one it uses and destroyed before it. The tester
// reports a broken model rule as a failure of the running test.
struct Dashboard {
    Config config;
    ProductRowsModel model{config};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    void add(const Product &product) { config.catalogue.putProduct(product); }
    // Must be called after the add() calls whose products a test wants to see as rows. Calling it
    // again replaces the model's index with one built from the current products.
    void index() { model.setIndex(std::make_shared<const CatalogueIndex>(config.catalogue.products())); }
    QVariant at(int row, ProductRowsModel::Role role) const { return model.data(model.index(row), role); }
};

} // namespace

class TestProductRowsModel : public QObject {
    Q_OBJECT
private slots:
    void priceText_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a price") << "42.90"
                                 << "42.90 грн";
        QTest::newRow("as received") << "7"
                                     << "7 грн";
        QTest::newRow("no price: -1") << "-1"
                                      << "";
        QTest::newRow("no price: empty") << ""
                                         << "";
        // Only the exact text "-1" means that there is no price. "-1.00" has the same value but is
        // drawn with the currency like other prices, so the check is on text and not on a number.
        QTest::newRow("negative but not -1") << "-1.00"
                                             << "-1.00 грн";
    }
    void priceText() {
        QFETCH(QString, price);
        QFETCH(QString, shown);
        Dashboard d;
        d.add(good("1", "Хліб", price));
        d.index();
        QCOMPARE(d.at(0, ProductRowsModel::PriceTextRole).toString(), shown);
    }

    void stockLine_data() {
        QTest::addColumn<Product>("product");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("low");
        QTest::newRow("below the minimum") << tracked("3", "5") << "3 In Stock" << true;
        // The limit itself counts as low: 3 left with a minimum of 3 sets the flag, while 6 with a
        // minimum of 5 does not.
        QTest::newRow("at the minimum") << tracked("3", "3") << "3 In Stock" << true;
        QTest::newRow("above the minimum") << tracked("6", "5") << "6 In Stock" << false;
        QTest::newRow("nothing left, no minimum") << tracked("0", "0") << "0 In Stock" << true;
        QTest::newRow("negative stock") << tracked("-2", "0") << "-2 In Stock" << true;
        // 2.5 is below 5, yet the flag stays off: a stock that is not a whole number is shown as
        // it came but never marked low.
        QTest::newRow("not whole numbers") << tracked("2.5", "5") << "2.5 In Stock" << false;
        // An empty stock still gets the suffix, so the expected text starts with a space.
        QTest::newRow("no stock text") << tracked("", "5") << " In Stock" << false;
        Product untracked = tracked("3", "5");
        // With track at "0" both the text and the flag are off, although 3 left against a minimum
        // of 5 would be low for a tracked product.
        untracked.track = "0";
        QTest::newRow("untracked") << untracked << "" << false;
    }
    void stockLine() {
        QFETCH(Product, product);
        QFETCH(QString, text);
        QFETCH(bool, low);
        Dashboard d;
        d.add(product);
        d.index();
        QCOMPARE(d.at(0, ProductRowsModel::StockTextRole).toString(), text);
        QCOMPARE(d.at(0, ProductRowsModel::StockLowRole).toBool(), low);
    }

    void rowShowsNameCodeImageAndCart() {
        Dashboard d;
        Product bread = good("17", "Хліб Київхліб", "25.00");
        bread.image = "https://img.shop.example/p/17.jpg/200";
        d.add(bread);
        d.add(good("18", "Батон", "19.00"));
        // The quantity is drawn as the sale holds it, so "2.500" keeps its zeros and gives "2.500
        // X " with a trailing space.
        d.config.sale.putLine("17", "2.500");
        d.index();
        QCOMPARE(d.model.count(), 2);
        QCOMPARE(d.at(0, ProductRowsModel::CodeRole).toString(), "17");
        QCOMPARE(d.at(0, ProductRowsModel::NameRole).toString(), "Хліб Київхліб");
        QCOMPARE(d.at(0, ProductRowsModel::ImageRole).toString(), "https://img.shop.example/p/17.jpg/200");
        QCOMPARE(d.at(0, ProductRowsModel::CartTextRole).toString(), "2.500 X ");
        QCOMPARE(d.at(1, ProductRowsModel::CartTextRole).toString(), "");
        QCOMPARE(d.at(1, ProductRowsModel::ImageRole).toString(), "");
        const auto roles = d.model.roleNames();
        for (const char *name : {"code", "name", "priceText", "cartText", "stockText", "stockLow", "image"})
            QVERIFY2(roles.values().contains(name), name);
    }

    // A keystroke replaces the rows in exactly one reset, whatever the number of goods.
    void keystrokeIsOneReset() {
        Dashboard d;
        // Odd numbers get "Кава" and even ones "Чай", so 25 of the 50 products match the search
        // below and the first match is code "1".
        for (int i = 0; i < 50; ++i)
            d.add(good(QString::number(i), i % 2 ? "Кава" : "Чай", "1"));
        d.index();
        QSignalSpy resets(&d.model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&d.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy counts(&d.model, &ProductRowsModel::countChanged);
        // The search text is part of a word in upper case, so the match must ignore case and
        // accept a fragment.
        d.model.setFilter("", "КАВ");
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(d.model.count(), 25);
        QCOMPARE(d.at(0, ProductRowsModel::CodeRole).toString(), "1");
        // Clearing the search is one more reset, which makes two in total, and brings all 50 rows
        // back.
        d.model.setFilter("", "");
        QCOMPARE(resets.count(), 2);
        QCOMPARE(d.model.count(), 50);
    }

    // A new index keeps the page and search text.
    void newIndexKeepsTheFilter() {
        Dashboard d;
        d.add(good("1", "Кава", "1"));
        d.index();
        d.model.setFilter("", "кава");
        QCOMPARE(d.model.count(), 1);
        d.add(good("2", "Кава зернова", "1"));
        d.index();
        QCOMPARE(d.model.count(), 2);
    }

    void cartChangeRedrawsCartText() {
        Dashboard d;
        d.add(good("1", "Кава", "1"));
        d.add(good("2", "Чай", "1"));
        d.add(good("3", "Какао", "1"));
        d.index();
        QSignalSpy changed(&d.model, &QAbstractItemModel::dataChanged);
        d.config.sale.putLine("2", "3");
        QCOMPARE(changed.count(), 1);
        // The changed line's row lies within the signalled range, and only its cart text is redrawn.
        const QModelIndex first = changed.first().at(0).toModelIndex();
        const QModelIndex last = changed.first().at(1).toModelIndex();
        // Product "2" is at row 1. The range may be wider than that row, so the model is free to
        // signal all rows at once.
        QVERIFY(first.row() <= 1 && last.row() >= 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{ProductRowsModel::CartTextRole});
        QCOMPARE(d.at(1, ProductRowsModel::CartTextRole).toString(), "3 X ");
        QCOMPARE(d.at(0, ProductRowsModel::CartTextRole).toString(), "");
    }

    // A row whose product left the cache after the index was built draws nothing.
    void productGoneFromCache() {
        Dashboard d;
        d.add(good("1", "Кава", "1"));
        d.add(good("2", "Чай", "1"));
        d.index();
        // The index is not rebuilt, so row 0 stays in place without a product and "Чай" is still
        // found at row 1.
        d.config.catalogue.removeProduct("1");
        QVERIFY(!d.model.productAt(0));
        QVERIFY(!d.at(0, ProductRowsModel::NameRole).isValid());
        QCOMPARE(d.at(1, ProductRowsModel::NameRole).toString(), "Чай");
    }

    void withoutIndexNoRows() {
        Config config;
        config.catalogue.putProduct(good("1", "Кава", "1"));
        ProductRowsModel model(config);
        // Setting a filter must work before the first index arrives; the product in the catalogue
        // gives no row by itself.
        model.setFilter("", "");
        QCOMPARE(model.count(), 0);
        QVERIFY(!model.productAt(0));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestProductRowsModel)
#include "tst_productRowsModel.moc"
