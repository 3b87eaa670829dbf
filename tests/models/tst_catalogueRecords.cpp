/*
 * Checks how catalogue data is read from JSON: products, categories, customers, stocks and
 * customer amounts, and how products are written back. The wrappers test sends one table of
 * documents through readWrapper, which picks the wrapper type by name and reduces the result to a
 * record count, so that all five can share the same rows. Further tests compare single records
 * field by field and follow the image address as it is built from a host and the "image" text. The
 * toJson tests start from pricedProduct, a product that can be written, and change it only where a
 * row needs it.
 */
#include "fixtures/products.h"
#include "models/catalogue.h"
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QTest>
#include <boost/json/parse.hpp>

using namespace tovira;

namespace {

// Passed wherever the resulting address is the same for the whole test; imageAddress brings its
// own host in each row.
const QUrl imageHost("https://img.shop.example");

// toStdString yields UTF-8, so Cyrillic names reach the parser intact. Malformed JSON throws here
// and never reaches a reader.
boost::json::object objectOf(const QString &json) {
    return boost::json::parse(json.toStdString()).as_object();
}

// Reads `answer` as the wrapper named `wrapper`: the number of records, or nothing when unreadable.
std::optional<qsizetype> readWrapper(const QString &wrapper, const boost::json::object &answer,
                                     QString *error) {
    // Works for any optional wrapper that has a `data` list. An unreadable wrapper becomes
    // nullopt, which keeps it apart from a readable one with 0 records.
    const auto count = [](const auto &read) -> std::optional<qsizetype> {
        return read ? std::optional(read->data.size()) : std::nullopt;
    };
    // Only products take the host, because their image address is put together while reading.
    if (wrapper == "products")
        return count(Products::fromJson(answer, imageHost, error));
    if (wrapper == "categories")
        return count(Categories::fromJson(answer, error));
    if (wrapper == "customers")
        return count(Customers::fromJson(answer, error));
    if (wrapper == "productStocks")
        return count(ProductStocks::fromJson(answer, error));
    if (wrapper == "customerAmounts")
        return count(CustomerAmounts::fromJson(answer, error));
    // qFatal ends the program and does not return, so a misspelt wrapper name in a row cannot pass
    // as an unreadable wrapper, and no return statement is needed after it.
    qFatal("unknown wrapper %s", qPrintable(wrapper));
}

// Quantity, price and unit id are texts that convert to numbers, which toJson requires. Designated
// initialisers have to follow the declaration order of the fields; the ones left out, such as id,
// stay empty.
Product pricedProduct() {
    return Product{.code = "A-17",
                   .name = "Хліб",
                   .quantity = "2",
                   .barcode = "4820000000017",
                   .unit_id = "12",
                   .units_name = "шт",
                   .units_code = "2009",
                   .is_weight = "0",
                   .is_refund = "1",
                   .priceRetailUAH = "25.5",
                   .tax_group = "7"};
}

} // namespace

class TestCatalogueRecords : public QObject {
    Q_OBJECT
private slots:
    // `count` -1: the wrapper is unreadable and the message starts with `errorPath`.
    void wrappers_data() {
        QTest::addColumn<QString>("wrapper");
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("errorPath");

        // Missing and null data both mean an empty list, whereas a text is refused. The wrapper
        // name goes into the row name, which keeps the generated rows apart.
        for (const char *wrapper :
             {"products", "categories", "customers", "productStocks", "customerAmounts"}) {
            QTest::addRow("%s without data", wrapper) << wrapper << R"({"status": "ok"})" << 0 << "";
            QTest::addRow("%s data null", wrapper)
                << wrapper << R"({"status": "ok", "data": null})" << 0 << "";
            QTest::addRow("%s data a text", wrapper) << wrapper << R"({"data": "none"})" << -1 << "data:";
        }
        // Categories are left out because their data is an object with one member per category, so
        // they need the separate rows below.
        for (const char *wrapper : {"products", "customers", "productStocks", "customerAmounts"}) {
            QTest::addRow("%s two elements", wrapper)
                << wrapper << R"({"data": [{}, {"id": null}]})" << 2 << "";
            QTest::addRow("%s data an object", wrapper)
                << wrapper << R"({"data": {"1": {}}})" << -1 << "data:";
            // The first element is readable, so the message must point at position 1.
            QTest::addRow("%s element not an object", wrapper)
                << wrapper << R"({"data": [{}, []]})" << -1 << "data[1]:";
        }
        // The count is that of the members; their names need not be numbers.
        QTest::newRow("categories member values") << "categories"
                                                  << R"({"data": {"9": {}, "2": {}, "x": {}}})" << 3 << "";
        QTest::newRow("categories data an array") << "categories"
                                                  << R"({"data": [{"id": "1"}]})" << -1 << "data:";
        // A bad category is named by its member, "data.2:", and not by a position.
        QTest::newRow("categories member not an object")
            << "categories"
            << R"({"data": {"9": {}, "2": 2}})" << -1 << "data.2:";

        // One bad element spoils the whole list, whatever key it is under, kept or not.
        QTest::newRow("product price a number")
            << "products"
            << R"({"data": [{"code": "1"}, {"priceRetailUAH": 12.5}]})" << -1 << "data[1].priceRetailUAH:";
        // The product has to be refused for a number under this key, while null there is accepted,
        // as productFillsEveryField shows.
        QTest::newRow("product kept-out key a number")
            << "products"
            << R"({"data": [{"excise_labels": 0}]})" << -1 << "data[0].excise_labels:";
        // A value of the wrong type is an error and is not treated as a missing image.
        QTest::newRow("product image a number") << "products"
                                                << R"({"data": [{"image": 5}]})" << -1 << "data[0].image:";
        QTest::newRow("product image a boolean")
            << "products"
            << R"({"data": [{"image": false}]})" << -1 << "data[0].image:";
        QTest::newRow("category kept-out key a number")
            << "categories"
            << R"({"data": {"9": {"order": 1}}})" << -1 << "data.9.order:";
        // Amounts travel as texts, so even a valid number such as -5 is refused.
        QTest::newRow("customer amount a number")
            << "customers"
            << R"({"data": [{"amount": -5}]})" << -1 << "data[0].amount:";
        QTest::newRow("stock quantity a number")
            << "productStocks"
            << R"({"data": [{"quantity": 1}]})" << -1 << "data[0].quantity:";
        // The first element is fine and the second lacks "amount", but what spoils the list is the
        // type of "id".
        QTest::newRow("customer amount kept-out id a number")
            << "customerAmounts"
            << R"({"data": [{"amount": "5"}, {"id": 1}]})" << -1 << "data[1].id:";
    }

    void wrappers() {
        QFETCH(QString, wrapper);
        QFETCH(QString, json);
        QFETCH(int, count);
        QFETCH(QString, errorPath);

        QString error;
        // The same call serves both outcomes; the sign of `count` decides which one the row
        // demands.
        const auto read = readWrapper(wrapper, objectOf(json), &error);
        if (count < 0) {
            QVERIFY(!read);
            QVERIFY2(error.startsWith(errorPath), qPrintable(error));
        } else {
            // Comparing optionals makes an unreadable wrapper fail here as well, without a
            // separate check.
            QCOMPARE(read, std::optional<qsizetype>(count));
        }
    }

    void productFillsEveryField() {
        // Every text is different, so two swapped fields would show up. The object also carries
        // "priceRetail", "status" and "org_id", whose values are absent from the expected list.
        const auto product = Product::fromJson(objectOf(R"({
            "code": "c", "id": "i", "name": "n", "quantity": "q", "barcode": "b", "excise_labels": null,
            "code_uktzed": "u", "unit_id": "ui", "units_name": "un", "units_code": "uc", "is_weight": "w",
            "is_refund": "r", "categoryId": "cat", "description": "d", "cur_adr_ostatok": "o",
            "minimum_stock": "m", "track": "t", "cost": "co", "priceRetailUAH": "p", "priceRetail": "pr",
            "tax_group": "tg", "status": "s", "org_id": "org", "image": "img"})"),
                                               imageHost);
        QVERIFY(product);
        // Collecting the fields in one list allows a single comparison. Its order has to match the
        // expected list below, value for value.
        const QStringList fields{product->code,          product->id,
                                 product->name,          product->quantity,
                                 product->barcode,       product->code_uktzed,
                                 product->unit_id,       product->units_name,
                                 product->units_code,    product->is_weight,
                                 product->is_refund,     product->categoryId,
                                 product->description,   product->cur_adr_ostatok,
                                 product->minimum_stock, product->track,
                                 product->cost,          product->priceRetailUAH,
                                 product->tax_group};
        QCOMPARE(fields, (QStringList{"c", "i", "n", "q", "b", "u", "ui", "un", "uc", "w", "r", "cat", "d",
                                      "o", "m", "t", "co", "p", "tg"}));
        // The host, the "image" text and the fixed ending "200" are joined by slashes: "img"
        // becomes "/img/200".
        QCOMPARE(product->image, std::optional<QString>("https://img.shop.example/img/200"));
    }

    void customerCategoryAndStockFillEveryField() {
        const auto customer = Customer::fromJson(objectOf(
            R"({"id": "5", "name": "Іван", "tel": "+380", "email": "i@x.ua", "amount": "-10.5", "discount": "3",
                "card": "777", "status": null})"));
        // The null "status" does not disturb the reading, and a negative amount stays the text it
        // was.
        QCOMPARE(customer, (Customer{"5", "Іван", "+380", "i@x.ua", "-10.5", "3", "777"}));

        const auto categories = Categories::fromJson(
            objectOf(R"({"data": {"9": {"id": "9", "name": "Напої"}, "2": {"id": "2", "name": "Хліб"}}})"));
        QVERIFY(categories);
        // The categories keep the order of the document, "9" before "2".
        QCOMPARE(categories->data, (QList<Category>{{"9", "Напої"}, {"2", "Хліб"}}));

        const auto stock = ProductStock::fromJson(objectOf(
            R"({"quantity": "3", "type": "2", "sale_u_id": "s1", "created_date_time": "2024-01-02 10:00:00",
                "total": "30"})"));
        // "total" is in the document but has no counterpart in the expected record.
        QCOMPARE(stock, (ProductStock{"3", "2", "s1", "2024-01-02 10:00:00"}));
    }

    void imageAddress_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("address"); // "" for none

        QTest::newRow("missing") << "https://img.shop.example"
                                 << "{}"
                                 << "";
        QTest::newRow("null") << "https://img.shop.example"
                              << R"({"image": null})"
                              << "";
        // An empty "image" counts as no image; otherwise the address would have nothing between
        // the host and "200".
        QTest::newRow("empty") << "https://img.shop.example"
                               << R"({"image": ""})"
                               << "";
        QTest::newRow("text") << "https://img.shop.example"
                              << R"({"image": "ab12.jpg"})"
                              << "https://img.shop.example/ab12.jpg/200";
        // A slash at the end of the host must not lead to two slashes in the address.
        QTest::newRow("host with slash") << "https://img.shop.example/"
                                         << R"({"image": "x"})"
                                         << "https://img.shop.example/x/200";
        // The scheme and the port of the host have to survive the joining.
        QTest::newRow("local host with port") << "http://127.0.0.1:8765"
                                              << R"({"image": "x"})"
                                              << "http://127.0.0.1:8765/x/200";
    }

    void imageAddress() {
        QFETCH(QString, host);
        QFETCH(QString, json);
        QFETCH(QString, address);
        const auto product = Product::fromJson(objectOf(json), QUrl(host));
        QVERIFY(product);
        // The table cannot hold an optional, so an empty address stands for nullopt.
        QCOMPARE(product->image, address.isEmpty() ? std::nullopt : std::optional(address));
    }

    void productToJsonKeepsItsMemberOrder() {
        const auto object = pricedProduct().toJson();
        QVERIFY(object);
        // AsStored shows the members in the order toJson added them. "A-17" appears under "id" as
        // well as "code", although the fixture sets only the code. "2" and "25.5" gain three
        // decimals, unit_id turns into a number and tax_group remains a text.
        QCOMPARE(json::write(*object, json::KeyOrder::AsStored),
                 R"({"id":"A-17","name":"Хліб","quantity":"2.000","price":"25.500","code":"A-17",)"
                 R"("barcode":"4820000000017","unit_id":12,"units_name":"шт","units_code":"2009",)"
                 R"("is_weight":"0","is_refund":"1","tax_group":"7"})");
    }

    void productToJsonRefusesNonNumbers_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("unitId");
        QTest::addColumn<bool>("written");

        // Negative values are accepted for the price and the unit id.
        QTest::newRow("all fine") << "1.5"
                                  << "-1"
                                  << "-3" << true;
        QTest::newRow("quantity empty") << ""
                                        << "1"
                                        << "1" << false;
        QTest::newRow("quantity a word") << "два"
                                         << "1"
                                         << "1" << false;
        QTest::newRow("price empty") << "1"
                                     << ""
                                     << "1" << false;
        QTest::newRow("unit id empty") << "1"
                                       << "1"
                                       << "" << false;
        // The unit id must be a plain integer: "1.0" is refused despite its whole value, and so is
        // " 1" with its leading space.
        QTest::newRow("unit id decimal") << "1"
                                         << "1"
                                         << "1.0" << false;
        QTest::newRow("unit id with space") << "1"
                                            << "1"
                                            << " 1" << false;
        QTest::newRow("unit id sign only") << "1"
                                           << "1"
                                           << "-" << false;
        // Twenty nines exceed even the unsigned 64-bit maximum of 18446744073709551615.
        QTest::newRow("unit id beyond 64 bits") << "1"
                                                << "1"
                                                << "99999999999999999999" << false;
    }

    void productToJsonRefusesNonNumbers() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, unitId);
        QFETCH(bool, written);
        // Each row overwrites all three texts of a writable product, so a refusal can come only
        // from them.
        Product product = pricedProduct();
        product.quantity = quantity;
        product.priceRetailUAH = price;
        product.unit_id = unitId;
        QCOMPARE(product.toJson().has_value(), written);
    }

    void productsToJsonCountsProducts() {
        Products products;
        // The default product has an empty quantity and could not be written by itself, yet it
        // counts, because only the number of products is sent.
        products.data = {pricedProduct(), pricedProduct(), Product{}};
        QCOMPARE(json::write(products.toJson(), json::KeyOrder::AsStored), R"({"products":3})");
    }
};

// The .moc include has to stay below the class, since the generated code needs its full
// definition.
TOVIRA_TEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogueRecords.moc"
