/*
 * Checks the search index of the catalogue against small hand-made shops and against a plain
 * filter that tests one product at a time. An index is built from a ProductCache and answers with
 * rows, which codesOf turns back into product codes for comparison. The cache is passed again to
 * the searches that look at codes and barcodes, so index and cache can drift apart, and one test
 * covers that. Expected lists are compared in order, so the order of the goods is checked along
 * with the matches.
 */
#include "catalogue/catalogueIndex.h"
#include "catalogue/productsDecoder.h"
#include "catalogue/productsSample.h"
#include "fixtures/products.h"
#include "support/testMain.h"

#include <QTest>

using namespace tovira;

namespace {

// Sets just the fields these tests search or filter by; the others keep their defaults.
Product product(const QString &code, const QString &name, const QString &barcode, const QString &categoryId) {
    return Product{.code = code, .name = name, .barcode = barcode, .categoryId = categoryId};
}

// A small shop. "4820" is a code and the start of most barcodes; two goods share a barcode.
ProductCache shop(bool manyScripts) {
    // The goods cover the special cases: 300 and 600 have no barcode, 500 has no category, and 500
    // carries the code of product 100 inside its name.
    ProductCache cache;
    for (const Product &p : {
             product("100", "Молоко Галичина 2,5%", "4820000000017", "1"),
             product("200", "Кава мелена Якобс", "4820000000024", "2"),
             product("300", "Чорна КАВА", "", "2"),
             product("4820", "Хліб Київхліб", "1000000000001", "3"),
             product("500", "Кекс 100 г", "4820000000017", ""),
             product("600", "Apple Juice", "", "1"),
             product("700", "Сирок «Їжачок»", "4820000000055", "3"),
         })
        cache.insert(p.code, p);
    if (manyScripts) {
        // More than 255 distinct characters: the names can no longer be packed one byte each.
        QString name;
        // Adds 300 different characters in one name, enough to pass the limit of 255 by itself.
        for (char16_t unit = 0x4e00; unit < 0x4e00 + 300; ++unit)
            name += QChar(unit);
        cache.insert("900", product("900", name, "", "9"));
    }
    return cache;
}

// The rule as written, one product at a time.
QStringList naiveFilter(const ProductCache &cache, const QString &categoryId, const QString &search) {
    // The slow but plain form of the filter, used as the reference. A search text overrides the
    // category, and the category counts only while the text is empty. Names match on any part in
    // any case; codes and barcodes match only as a whole. Goods without a barcode cannot match
    // through it, since the text is not empty in that branch.
    QStringList codes;
    for (const auto &[code, p] : cache) {
        const bool shown = search.isEmpty() ? categoryId.isEmpty() || p.categoryId == categoryId
                                            : p.name.toLower().contains(search.toLower()) || code == search ||
                                                  p.barcode == search;
        if (shown)
            codes.append(code);
    }
    return codes;
}

QStringList codesOf(const CatalogueIndex &index, const std::vector<CatalogueIndex::Row> &rows) {
    // Codes come from the index and not from the cache, so a row can be named even after its
    // product has left the cache.
    QStringList codes;
    for (const auto row : rows)
        codes.append(index.code(row));
    return codes;
}

} // namespace

class TestCatalogueIndex : public QObject {
    Q_OBJECT
private slots:
    void goodsOfAPage_data() {
        QTest::addColumn<bool>("manyScripts");
        QTest::addColumn<QString>("categoryId");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");

        // Every case runs twice, with and without the name that forces wide storage, and apart
        // from the full list the expected goods are the same. A failure in one mode alone points
        // at how the names are stored.
        for (const bool many : {false, true}) {
            const char *mode = many ? "wide names" : "byte names";
            // Returns a pointer because a lambda with a deduced return type would try to copy the
            // QTestData, and that type cannot be copied.
            const auto row = [&](const char *name) { return &QTest::addRow("%s: %s", mode, name); };
            // The empty category id stands for all goods, including 500, which is on no category
            // page. The search rows below then separate names from codes: "4820" finds just the
            // product with that code although most barcodes begin with it, "48" finds nothing, and
            // "10" finds 500 through "100 г" in its name but not the product with code 100.
            QStringList all{"100", "200", "300", "4820", "500", "600", "700"};
            if (many)
                all.append("900");
            *row("all goods on the page with the empty id") << many << ""
                                                            << "" << all;
            *row("a category page") << many << "2"
                                    << "" << QStringList{"200", "300"};
            *row("goods without a category only under all") << many << "1"
                                                            << "" << QStringList{"100", "600"};
            *row("a category with no goods") << many << "42"
                                             << "" << QStringList{};
            *row("part of a name, any case, category ignored") << many << "1"
                                                               << "кава" << QStringList{"200", "300"};
            *row("upper-case search text") << many << ""
                                           << "МОЛ" << QStringList{"100"};
            *row("Ukrainian capitals fold") << many << ""
                                            << "їЖАЧ" << QStringList{"700"};
            *row("Latin text") << many << "3"
                               << "JUICE" << QStringList{"600"};
            *row("middle of a word") << many << ""
                                     << "иївхл" << QStringList{"4820"};
            *row("exact barcode") << many << ""
                                  << "4820000000024" << QStringList{"200"};
            *row("barcode shared by two goods") << many << ""
                                                << "4820000000017" << QStringList{"100", "500"};
            *row("partial barcode finds nothing") << many << ""
                                                  << "48200000000" << QStringList{};
            *row("exact code") << many << ""
                               << "4820" << QStringList{"4820"};
            *row("partial code finds nothing") << many << ""
                                               << "48" << QStringList{};
            *row("code also in a name") << many << ""
                                        << "100" << QStringList{"100", "500"};
            *row("partial code found through the name") << many << ""
                                                        << "10" << QStringList{"500"};
            *row("a character no name has") << many << ""
                                            << "щ" << QStringList{};
            *row("text longer than any name") << many << ""
                                              << "чорна кава мелена якобс" << QStringList{};
            *row("spans two names") << many << ""
                                    << "кава чорна" << QStringList{};
        }
    }

    void goodsOfAPage() {
        QFETCH(bool, manyScripts);
        QFETCH(QString, categoryId);
        QFETCH(QString, search);
        QFETCH(QStringList, codes);
        const ProductCache cache = shop(manyScripts);
        const CatalogueIndex index(cache);
        // Each product has to give one row, with or without barcode and category.
        QCOMPARE(index.size(), cache.size());
        QCOMPARE(codesOf(index, index.filter(cache, categoryId, search)), codes);
    }

    // A name matching at its very start and end, and every name matching a common letter.
    void matchesAtTheEdgesOfNames() {
        const ProductCache cache = shop(false);
        const CatalogueIndex index(cache);
        QCOMPARE(codesOf(index, index.filter(cache, u"", u"молоко")), QStringList{"100"});
        QCOMPARE(codesOf(index, index.filter(cache, u"", u"2,5%")), QStringList{"100"});
        // The closing quote is the last character of the name of 700, so this match ends exactly
        // where the name ends.
        QCOMPARE(codesOf(index, index.filter(cache, u"", u"»")), QStringList{"700"});
        // The letter is Cyrillic, so "Apple Juice" with its Latin a is not in the list. The extra
        // brackets keep the commas from splitting the macro's arguments.
        QCOMPARE(codesOf(index, index.filter(cache, u"", u"а")), (QStringList{"100", "200", "300", "700"}));
    }

    // A generated shop and names of every script the index lowers apart: the index finds exactly
    // what the rule, applied product by product, finds.
    void agreesWithTheRuleProductByProduct() {
        const QByteArray answer = sample::catalogueAnswer(2000, 7);
        auto products = decodeProducts(std::string_view(answer.constData(), std::size_t(answer.size())),
                                       QUrl("https://img.shop.example"));
        // Stops the test if the answer could not be decoded, before products->data is read below.
        QVERIFY(products);
        ProductCache cache;
        for (Product &p : products->data)
            cache.insert(p.code, p);
        // Adds one name for each UTF-16 unit from 0x20 to 0x51f, followed by Ж, so the lowering of
        // each of these characters is tried next to a known letter. The codes start with u and
        // cannot clash with the generated ones, which are plain numbers.
        for (char16_t unit = 0x20; unit < 0x520; ++unit)
            cache.insert(QStringLiteral("u%1").arg(int(unit)),
                         product(QStringLiteral("u%1").arg(int(unit)), QString(QChar(unit)) + u'Ж', "", "u"));
        // These names hold characters that are hard to lower or to store: İ becomes two
        // characters, Ǆ and ǅ share one small form, and the banana takes two UTF-16 units.
        for (const QString &name : {QStringLiteral("İSTANBUL kebab"), QStringLiteral("ΣΟΦΙΑ Ῥόδος"),
                                    QStringLiteral("Ǆemal ǅ"), QStringLiteral("Кава ☕ 🍌")})
            cache.insert(name, product(name, name, "", "x"));
        const CatalogueIndex index(cache);

        // The texts mix whole and partial codes and barcodes, both cases of the same letter, and
        // characters whose length changes when lowered. "100017" is the full code of a generated
        // product, while "10001" is only the start of several. "ЖЖ" matches the added names whose
        // first character is Ж or ж.
        const QStringList searches{"МОЛОКО",
                                   "молоко «г",
                                   "кава",
                                   "Ї",
                                   "ї",
                                   "і",
                                   "ґАЗ",
                                   "900 г",
                                   "0,5",
                                   "%",
                                   "»",
                                   "i̇",
                                   "istanbul",
                                   "σοφ",
                                   "ῥ",
                                   "ǆ",
                                   "☕",
                                   "🍌",
                                   "ж",
                                   "ЖЖ",
                                   "100017",
                                   "10001",
                                   cache.begin()->second.barcode,
                                   cache.begin()->second.barcode.left(6),
                                   "u1025",
                                   "\u0130",
                                   QString(QChar(0x130)),
                                   QString(QChar(0x3a3)),
                                   "  "};
        // No expected list is written out: the reference filter works it out from the same cache,
        // so the generated goods may change without any edit here.
        for (const QString &search : searches)
            QCOMPARE(codesOf(index, index.filter(cache, u"", search)), naiveFilter(cache, "", search));
        // An empty id for all goods, a generated category, the category of the added names, and
        // one that no product has.
        for (const QString &category :
             {QString(), QStringLiteral("3"), QStringLiteral("u"), QStringLiteral("none")})
            QCOMPARE(codesOf(index, index.filter(cache, category, u"")), naiveFilter(cache, category, ""));
    }

    // The catalogue screen's search: names only, never codes or barcodes.
    void namesOnly() {
        const ProductCache cache = shop(false);
        const CatalogueIndex index(cache);
        QCOMPARE(codesOf(index, index.rowsWithNameContaining(u"КАВА")), (QStringList{"200", "300"}));
        QCOMPARE(codesOf(index, index.rowsWithNameContaining(u"4820000000024")), QStringList{});
        // An empty text is part of every name, so all rows come back.
        QCOMPARE(codesOf(index, index.rowsWithNameContaining(u"")).size(), cache.size());
    }

    // What a scanner's Enter looks for: exact codes and barcodes only, never names.
    void exactCodeOrBarcode() {
        const ProductCache cache = shop(false);
        const CatalogueIndex index(cache);
        QCOMPARE(codesOf(index, index.rowsByCodeOrBarcode(cache, u"4820000000017")),
                 (QStringList{"100", "500"}));
        // The other goods whose barcodes start with 4820 stay out, as a partial barcode is no
        // match.
        QCOMPARE(codesOf(index, index.rowsByCodeOrBarcode(cache, u"4820")), QStringList{"4820"});
        QCOMPARE(codesOf(index, index.rowsByCodeOrBarcode(cache, u"Хліб")), QStringList{});
        // An empty text finds nothing here, although 300 and 600 have empty barcodes. An empty
        // scan must not pick goods that have none.
        QCOMPARE(codesOf(index, index.rowsByCodeOrBarcode(cache, u"")), QStringList{});
    }

    // An index built before a product left the cache still answers, and no longer confirms that
    // product's barcode.
    void outlivesChangesOfTheCache() {
        ProductCache cache = shop(false);
        const CatalogueIndex index(cache);
        // The index is not told of the removal and still holds the row of 200.
        cache.remove("200");
        // The barcode is checked against the cache as it is now, where 200 is missing, so the row
        // is dropped.
        QCOMPARE(codesOf(index, index.filter(cache, u"", u"4820000000024")), QStringList{});
        // Names are matched inside the index alone, so 200 is still found by its name. Callers
        // have to expect rows whose product is no longer in the cache.
        QCOMPARE(codesOf(index, index.filter(cache, u"", u"якобс")), QStringList{"200"});
    }

    void emptyCache() {
        const ProductCache cache;
        const CatalogueIndex index(cache);
        QCOMPARE(index.size(), 0);
        QVERIFY(index.filter(cache, u"", u"").empty());
        QVERIFY(index.filter(cache, u"", u"x").empty());
        // An index that was never built from a cache has to answer like an empty one.
        const CatalogueIndex none;
        QVERIFY(none.filter(cache, u"", u"x").empty());
    }
};

// Nothing here needs a window, so the variant without a GUI is enough. The .moc include that
// follows is needed because the Q_OBJECT class is defined in a .cpp file.
TOVIRA_TEST_GUILESS_MAIN(TestCatalogueIndex)
#include "tst_catalogueIndex.moc"
