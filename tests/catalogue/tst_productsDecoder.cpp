/*
 * Checks decodeProducts, which reads a products answer from bytes and hands the goods to a sink or
 * returns them as a list. The main test runs a table of documents through both the decoder and the
 * tree reader, and takes the tree reader's result as the expected one, so the rows hold no
 * expected values of their own. Other tests cover what that comparison leaves out: the status
 * flag, the restart of the sink when "data" comes again, and how decoded texts share memory. Both
 * readers get the same image host, as the products they give are compared whole.
 */
#include "catalogue/productsDecoder.h"
#include "catalogue/productsSample.h"
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QTest>

using namespace tovira;

namespace {

// Used by both readers. Rows with an image of "/x" or "a b/ц.png" check that the two join it to
// the host in the same way.
const QUrl imageHost("https://img.shop.example/");

// What the tree reader makes of a document: the outcome the decoder must report, and the products
// or the message.
struct TreeReading {
    // Products are set only when the outcome is Read, and the error is filled only by a failed
    // Products::fromJson.
    ProductsDecoding::Outcome outcome;
    std::optional<Products> products;
    QString error;
};

TreeReading readAsTree(const QByteArray &document) {
    // The whole document is parsed before a product is looked at, so a syntax error at its very
    // end gives NotJson even when an earlier product is unreadable. The decoder has to report the
    // same.
    const auto parsed = json::parse(std::string_view(document.constData(), std::size_t(document.size())));
    if (!parsed)
        return {ProductsDecoding::Outcome::NotJson, std::nullopt, {}};
    if (!parsed->is_object())
        return {ProductsDecoding::Outcome::NotAnObject, std::nullopt, {}};
    QString error;
    // Gives no value when a member has the wrong kind, and then leaves in error the message that
    // the decoder must repeat word for word.
    auto products = Products::fromJson(parsed->as_object(), imageHost, &error);
    const auto outcome = products ? ProductsDecoding::Outcome::Read : ProductsDecoding::Outcome::Unreadable;
    return {outcome, std::move(products), error};
}

// Keeps the goods in the order they arrive, and counts the restarts so that a test can tell a
// repeated "data" list from a single one.
class CollectingSink : public ProductSink {
public:
    void restart() override {
        ++restarts;
        // Goods of an earlier "data" list are dropped here. Without this, a document with two
        // lists would end up with the goods of both, while the tree reader keeps only the last.
        products.clear();
    }
    void add(Product &&product) override { products.append(std::move(product)); }
    QList<Product> products;
    int restarts = 0;
};

// The view borrows the bytes, so the document must outlive its use. A temporary passed inside a
// call lives until the full expression ends, which is long enough for decodeProducts to finish.
std::string_view bytesOf(const QByteArray &document) {
    return {document.constData(), std::size_t(document.size())};
}

QString describe(const Product &product) {
    QStringList texts;
    // Some entries of textFields() have no member to store their value in, and a null member
    // pointer must not be followed.
    for (const auto &field : Product::textFields())
        if (field.member)
            texts.append(product.*field.member);
    texts.append(product.image.value_or(QStringLiteral("(no image)")));
    return texts.join(u'|');
}

} // namespace

class TestProductsDecoder : public QObject {
    Q_OBJECT
private slots:
    // Every document is read by the decoder and by the tree reader; the two must agree on the
    // outcome, on every product and on the message.
    void agreesWithTreeReader_data() {
        QTest::addColumn<QByteArray>("document");

        // Readable answers.
        QTest::newRow("no data") << QByteArray(R"({"status":"ok"})");
        QTest::newRow("data null") << QByteArray(R"({"status":"ok","data":null})");
        QTest::newRow("data empty") << QByteArray(R"({"data":[]})");
        QTest::newRow("every field") << QByteArray(R"({"status":"ok","data":[{
            "code":"100234","id":"88123","name":"Молоко «Галичина» 2,5% 900 г","quantity":"12",
            "barcode":"4820001234567","excise_labels":null,"code_uktzed":"0401","unit_id":"1",
            "units_name":"шт","units_code":"2009","is_weight":"0","is_refund":"0","categoryId":"12",
            "description":"Пастеризоване","cur_adr_ostatok":"25","minimum_stock":"5","track":"1",
            "cost":"31.20","priceRetailUAH":"42.90","priceRetail":"42.90","tax_group":"1","status":"1",
            "created_by":"7","modified_by":"7","created_date_time":"2024-01-09 10:22:31",
            "modified_date_time":"2024-02-01 17:45:02","org_id":"517","image":"p/517/ab12.jpg"}]})");
        // Covers a key left out, a key set to null, an empty object as a product, and an image
        // that is empty as opposed to missing.
        QTest::newRow("missing and null fields")
            << QByteArray(R"({"data":[{"code":"1"},{"code":"2","name":null,"image":null},{},{"image":""}]})");
        QTest::newRow("unknown keys of every kind") << QByteArray(R"({"data":[{"code":"1","extra":5,
            "deep":{"a":[1,{"b":[true,null,"x"]}],"c":{}},"list":[[],[[]]],"flag":false,"neg":-3.5e7}]})");
        // A raw literal would trip moc over the escaped quotes.
        QTest::newRow("escapes in keys and texts")
            << QByteArray("{\"d\\u0061ta\":[{\"na\\u006de\":\"\\u0416\\u0438\\u0442\\u043d\\u0456\\u0439 "
                          "\\\"\u041a\\\"\\n\\t\\/\",\"co\\u0064e\":\"\\u00e9\\u20ac\"}]}");
        // One character outside the basic plane comes as raw UTF-8 and another as an escaped
        // surrogate pair. Byte-order marks, raw and escaped, stand inside texts, where both
        // readers must treat them alike.
        QTest::newRow("texts outside the basic plane and marks")
            << QByteArray("{\"data\":[{\"name\":\"\xef\xbb\xbf\xd0\x91\xd0\xbe\xd0\xbc\xd0\xb1\xd0\xb0 "
                          "\xf0\x9f\x8d\x8c \\ud83c\\udf4e\",\"units_name\":\"\\ufeff\"}]}");
        QTest::newRow("ukrainian letters") << QByteArray(R"({"data":[{"name":"Ґаздиня їжа є і Ї Є І Ґ"}]})");
        QTest::newRow("image only a byte-order mark")
            << QByteArray("{\"data\":[{\"image\":\"\xef\xbb\xbf\"}]}");
        QTest::newRow("image host slash and odd text")
            << QByteArray(R"({"data":[{"image":"a b/ц.png"},{"image":"/x"}]})");
        // The first price is a number, which alone would make the answer unreadable, but the later
        // text with the same key takes its place. The decoder can therefore not give up at the
        // first bad value.
        QTest::newRow("later duplicate repairs a field") << QByteArray(
            R"({"data":[{"priceRetailUAH":12.5,"priceRetailUAH":"12.5","image":1,"image":"i"}]})");
        // The same rule one level up: the bad code in the first list no longer counts once a
        // second "data" member replaces that list.
        QTest::newRow("later duplicate data replaces a bad one")
            << QByteArray(R"({"data":[{"code":1}],"data":[{"code":"2"}]})");
        QTest::newRow("later null data replaces goods")
            << QByteArray(R"({"data":[{"code":"2"}],"data":null})");
        // Only a "data" key of the answer itself holds goods. The 5 and the [1] under other
        // members would be errors if the decoder took them for the list.
        QTest::newRow("data inside another member is not the list")
            << QByteArray(R"({"meta":{"data":5},"items":[{"data":[1]}],"data":[{"code":"3"}]})");
        QTest::newRow("status of every kind")
            << QByteArray(R"({"status":{"a":1},"status":["ok"],"data":[]})");
        QTest::newRow("same code twice")
            << QByteArray(R"({"data":[{"code":"7","name":"a"},{"code":"7","name":"b"}]})");
        QTest::newRow("whitespace around") << QByteArray(" \n\t{ \"data\" : [ { \"code\" : \"1\" } ] } \r\n");

        // Unreadable answers.
        QTest::newRow("data an object") << QByteArray(R"({"data":{"1":{"code":"1"}}})");
        QTest::newRow("data a text") << QByteArray(R"({"data":"none"})");
        QTest::newRow("data a number") << QByteArray(R"({"data":0})");
        QTest::newRow("data a boolean") << QByteArray(R"({"data":true})");
        QTest::newRow("element a number") << QByteArray(R"({"data":[{"code":"1"},5]})");
        QTest::newRow("element null") << QByteArray(R"({"data":[null]})");
        QTest::newRow("element a text") << QByteArray(R"({"data":[{},{},"x"]})");
        QTest::newRow("element an array") << QByteArray(R"({"data":[[{"code":"1"}]]})");
        QTest::newRow("price a number") << QByteArray(R"({"data":[{"code":"1"},{"priceRetailUAH":12.5}]})");
        QTest::newRow("kept-out key a number") << QByteArray(R"({"data":[{"excise_labels":0}]})");
        QTest::newRow("kept-out key an array") << QByteArray(R"({"data":[{"excise_labels":["a"]}]})");
        QTest::newRow("name an object") << QByteArray(R"({"data":[{"name":{"uk":"Хліб"}}]})");
        // The first number is the largest unsigned 64-bit value, too large for a signed one, so
        // the parser stores it as another kind than -1. Both are wrong where a text is expected.
        QTest::newRow("unsigned and negative numbers")
            << QByteArray(R"({"data":[{"quantity":18446744073709551615},{"cost":-1}]})");
        QTest::newRow("image a number") << QByteArray(R"({"data":[{"image":5}]})");
        QTest::newRow("image a boolean") << QByteArray(R"({"data":[{"image":false}]})");
        // Every member here has the wrong kind. The message has to be about the field that the
        // tree reader checks first, not the one that stands first in the document, so the decoder
        // must compare the bad fields before it picks one.
        QTest::newRow("first offending key in reading order, not document order")
            << QByteArray(R"({"data":[{"image":1,"org_id":2,"status":true,"cost":3,"name":[]}]})");
        QTest::newRow("later duplicate spoils a field") << QByteArray(R"({"data":[{"code":"1","code":1}]})");
        QTest::newRow("later duplicate data is bad") << QByteArray(R"({"data":[{"code":"2"}],"data":[1]})");
        // The bad product is the fourth of five, so good ones come both before and after it and
        // the answer as a whole must still be Unreadable.
        QTest::newRow("bad element after many good ones") << QByteArray(
            R"({"data":[{"code":"1"},{"code":"2"},{"code":"3"},{"code":"4","track":1},{"code":"5"}]})");

        // Not JSON objects, or not JSON at all.
        QTest::newRow("an array") << QByteArray(R"([{"data":[]}])");
        QTest::newRow("a text") << QByteArray(R"("data")");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("cut short") << QByteArray(R"({"data":[{"code":"1"},{"code":)");
        QTest::newRow("trailing comma") << QByteArray(R"({"data":[{"code":"1"},]})");
        QTest::newRow("something after the document") << QByteArray(R"({"data":[]} {"data":[]})");
        QTest::newRow("bad escape") << QByteArray(R"({"data":[{"name":"\x41"}]})");
        QTest::newRow("lone surrogate") << QByteArray(R"({"data":[{"name":"\ud800"}]})");
        QTest::newRow("invalid utf-8") << QByteArray("{\"data\":[{\"name\":\"\xd0\"}]}");
        // UTF-8 is checked everywhere, by the parser's rule: kept, ignored, unknown and skipped texts,
        // keys, and the answer's own members.
        const auto withText = [](const char *where, const QByteArray &bytes) {
            // Puts the bytes in place of every "@", so one template can try them in several spots,
            // and a template can use "@" for nothing else.
            return QByteArray(where).replace("@", bytes);
        };
        // The cases down to "ASCII then stray byte" are malformed UTF-8. Those from "highest code
        // point" on are well formed and sit right at the edges of the allowed ranges, so a check
        // that is too strict fails as surely as one that is too loose.
        const struct {
            const char *name;
            QByteArray bytes;
        } utf8Cases[] = {
            {"lone continuation", "\x80"},
            {"overlong two bytes", "\xc0\x80"},
            {"C1 lead", "\xc1\xbf"},
            {"overlong three bytes", "\xe0\x9f\xbf"},
            {"encoded surrogate", "\xed\xa0\x80"},
            {"overlong four bytes", "\xf0\x8f\xbf\xbf"},
            {"above U+10FFFF", "\xf4\x90\x80\x80"},
            {"F5 lead", "\xf5\x80\x80\x80"},
            {"two-byte cut short", "\xd0"},
            {"three-byte cut short", "\xe2\x82"},
            {"four-byte cut short", "\xf0\x9f\x8d"},
            {"ASCII then stray byte", "abcdefgh\xff"},
            {"highest code point", "\xf4\x8f\xbf\xbf"},
            {"last before surrogates", "\xed\x9f\xbf"},
            {"first after surrogates", "\xee\x80\x80"},
            {"U+FFFF", "\xef\xbf\xbf"},
            {"smallest two-byte", "\xc2\x80"},
            {"smallest three-byte", "\xe0\xa0\x80"},
            {"smallest four-byte", "\xf0\x90\x80\x80"},
        };
        // In the places where a wrong kind comes before the "@", as in "code":1 or the element 5,
        // malformed bytes must still turn the outcome from Unreadable into NotJson. The decoder
        // has to go on checking after it has found a bad product.
        const char *places[] = {
            R"({"data":[{"name":"@"}]})",
            R"({"data":[{"units_name":"x@"}]})",
            R"({"data":[{"image":"@"}]})",
            R"({"data":[{"created_by":"@"}]})",
            R"({"data":[{"extra":"@"}]})",
            R"({"data":[{"x@":"1"}]})",
            R"({"data":[{"deep":{"a":["@"]}}]})",
            R"({"message":"@","data":[]})",
            R"({"status":"@"})",
            R"({"@":1})",
            R"({"data":[{"code":1},{"name":"@"}]})",
            R"({"data":[5,"@"]})",
            R"({"data":[{"name":"\u0416@"}]})",
        };
        // Makes a row of each case in each place: 19 byte sequences in 13 places give 247 rows.
        // The place number in the row's name is the index into places.
        for (const auto &[name, bytes] : utf8Cases)
            for (std::size_t i = 0; i < std::size(places); ++i)
                QTest::addRow("utf-8 %s, place %zu", name, i) << withText(places[i], bytes);
        // Long texts with escapes arrive in several parts, which may end inside a character.
        const QByteArray longText = QByteArray("\\u0416a") + QString(3000, QChar(0x0416)).toUtf8() + "\\n";
        QTest::newRow("long escaped text kept")
            << withText(R"({"data":[{"name":"@","description":"@"}]})", longText);
        QTest::newRow("long escaped text skipped")
            << withText(R"({"data":[{"extra":"@","list":["@"]}],"other":"@"})", longText);
        QTest::newRow("long escaped key") << withText(R"({"data":[{"@":"1"}]})", longText);
        // The answer, its list and the product add three levels to the brackets, so this row is 43
        // levels deep and the next one 31. The two readers must set their limit so that they agree
        // on both.
        QTest::newRow("nested too deep")
            << (QByteArray(R"({"data":[{"x":)") + QByteArray(40, '[') + QByteArray(40, ']') + "}]}");
        QTest::newRow("nested just deep enough")
            << (QByteArray(R"({"data":[{"x":)") + QByteArray(28, '[') + QByteArray(28, ']') + "}]}");
        // JSON itself has no comments, so the decoder may accept one only if the tree reader does.
        QTest::newRow("comment") << QByteArray(R"({"data":[] /* none */})");
    }

    void agreesWithTreeReader() {
        QFETCH(QByteArray, document);
        const TreeReading expected = readAsTree(document);
        CollectingSink sink;
        const ProductsDecoding decoding = decodeProducts(bytesOf(document), imageHost, sink);

        // Compared as int so that a failure prints both values.
        QCOMPARE(int(decoding.outcome), int(expected.outcome));
        // The other outcomes carry no message from the tree reader, so there is nothing to compare
        // the decoder's error with.
        if (expected.outcome == ProductsDecoding::Outcome::Unreadable)
            QCOMPARE(decoding.error, expected.error);
        // Without the Read outcome expected.products is empty and must not be dereferenced below.
        // What the sink received before a failure is not compared.
        if (expected.outcome != ProductsDecoding::Outcome::Read)
            return;
        // The sizes have to match first, because the loop uses one index for both lists.
        QCOMPARE(sink.products.size(), expected.products->data.size());
        for (qsizetype i = 0; i < sink.products.size(); ++i)
            QVERIFY2(sink.products[i] == expected.products->data[i],
                     qPrintable(describe(sink.products[i]) + " != " + describe(expected.products->data[i])));

        // The overload that returns a list must agree with the sink version on the same document.
        // Its error is printed if no list comes back.
        QString error;
        const auto list = decodeProducts(bytesOf(document), imageHost, &error);
        QVERIFY2(list, qPrintable(error));
        QCOMPARE(list->data, expected.products->data);
    }

    // A generated catalogue in the back office's own form reads the same both ways.
    void generatedCatalogueAgrees() {
        const QByteArray document = sample::catalogueAnswer(3000, 42);
        const TreeReading expected = readAsTree(document);
        // Checked first because the comparison below dereferences it.
        QVERIFY(expected.products);
        const auto decoded = decodeProducts(bytesOf(document), imageHost);
        QVERIFY(decoded);
        QCOMPARE(decoded->data.size(), 3000);
        QVERIFY(decoded->data == expected.products->data);
    }

    // The flag is true only when the last "status" member of the answer itself is exactly the text
    // "ok". Case, kind and depth all count: "OK", true and a status inside "x" give false.
    void reportsStatus_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("statusOk");
        QTest::newRow("ok") << QByteArray(R"({"data":[],"status":"ok"})") << true;
        QTest::newRow("ok after the goods") << QByteArray(R"({"data":[{"code":"1"}],"status":"ok"})") << true;
        QTest::newRow("error") << QByteArray(R"({"status":"error","message":"no"})") << false;
        QTest::newRow("missing") << QByteArray(R"({"data":[]})") << false;
        QTest::newRow("not a text") << QByteArray(R"({"status":true})") << false;
        QTest::newRow("upper case") << QByteArray(R"({"status":"OK"})") << false;
        QTest::newRow("last one counts") << QByteArray(R"({"status":"ok","status":"fail"})") << false;
        QTest::newRow("last one counts again") << QByteArray(R"({"status":"fail","status":"ok"})") << true;
        QTest::newRow("nested status is not the answer's") << QByteArray(R"({"x":{"status":"ok"}})") << false;
    }

    void reportsStatus() {
        QFETCH(QByteArray, document);
        QFETCH(bool, statusOk);
        CollectingSink sink;
        // Only the flag is compared, not the outcome, so a row with no "data" at all is as good as
        // one with goods.
        QCOMPARE(decodeProducts(bytesOf(document), imageHost, sink).statusOk, statusOk);
    }

    // A later "data" member tells the sink to forget the goods of an earlier one.
    void laterDataRestartsTheSink() {
        CollectingSink sink;
        const QByteArray document = R"({"data":[{"code":"1"},{"code":"2"}],"x":1,"data":[{"code":"3"}]})";
        QVERIFY(decodeProducts(bytesOf(document), imageHost, sink).read());
        // There is one restart for each "data" list, the first one included, so a sink also hears
        // of a restart when it holds nothing yet. The second drops codes "1" and "2" and leaves
        // only "3".
        QCOMPARE(sink.restarts, 2);
        QCOMPARE(sink.products.size(), 1);
        QCOMPARE(sink.products.first().code, QStringLiteral("3"));
    }

    // Repeated short values share one copy; names, codes and barcodes have their own.
    void repeatedValuesShareTheirText() {
        const QByteArray document = R"({"data":[
            {"code":"1","name":"Хліб","units_name":"шт","priceRetailUAH":"25.00","categoryId":"4"},
            {"code":"2","name":"Хліб","units_name":"шт","priceRetailUAH":"25.00","categoryId":"4"}]})";
        const auto products = decodeProducts(bytesOf(document), imageHost);
        QVERIFY(products);
        const Product &a = products->data[0];
        const Product &b = products->data[1];
        // Compares the addresses of the characters and not the texts, so it holds only if both
        // products point at the same copy.
        QCOMPARE(a.units_name.constData(), b.units_name.constData());
        QCOMPARE(a.priceRetailUAH.constData(), b.priceRetailUAH.constData());
        QCOMPARE(a.categoryId.constData(), b.categoryId.constData());
        // The names are equal as texts but must lie at different addresses; the next line makes
        // sure the texts do match.
        QVERIFY(a.name.constData() != b.name.constData());
        QCOMPARE(a.name, b.name);
    }

    // Decoded texts share blocks of memory, yet behave as texts of their own: they outlive the
    // records they came in, end with '\0', and changing one leaves its neighbours alone.
    void textsBehaveAsTheirOwn() {
        // Declared outside the block so that both are still in use after the decoded list is
        // destroyed.
        QString code;
        QString name;
        {
            const auto products = decodeProducts(
                bytesOf(R"({"data":[{"code":"A-1","name":"Кава","barcode":"482"},{"code":"B-2"}]})"),
                imageHost);
            QVERIFY(products);
            code = products->data[0].code;
            name = products->data[0].name;
            // The copy starts with the product's characters. The append makes it "A-1ZZZZ" and the
            // assignment "X-1ZZZZ"; written in place, either change would show in the product's
            // own code or in a text next to it, which the checks below look at.
            QString changed = products->data[0].code;
            changed.append(u"ZZZZ");
            changed[0] = u'X';
            QCOMPARE(changed, "X-1ZZZZ");
            QCOMPARE(products->data[0].code, "A-1");
            QCOMPARE(products->data[0].name, "Кава");
            QCOMPARE(products->data[1].code, "B-2");
        }
        QCOMPARE(code, "A-1");
        // Without a length fromUtf16 reads up to the first '\0', so a missing terminator would
        // bring in characters that follow the text in memory.
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(code.utf16())), "A-1");
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(name.utf16())), "Кава");
        code.append(u"-x"); // the last holder of its block
        QCOMPARE(code, "A-1-x");
        // The append to code must not touch name, which came from the same product.
        QCOMPARE(name, "Кава");
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestProductsDecoder)
#include "tst_productsDecoder.moc"
