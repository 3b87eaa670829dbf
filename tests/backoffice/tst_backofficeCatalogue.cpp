// Catalogue and customer operations of the local back office over real HTTP, read back through the
// till's own records.
#include "backoffice/backOfficeServer.h"
#include "backoffice/backOfficeTestClient.h"
#include "backoffice/database.h"
#include "backoffice/passwords.h"
#include "models/account.h"
#include "models/catalogue.h"
#include "support/testMain.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira::backoffice;
using namespace tovira::backoffice::test;

namespace {

// testOptions hands this value to the server and each TestTill here is built with the same one, so
// the two ends have to be changed together.
const QByteArray kSecret = "k3z4rmc9gtl8ojgnypwvu3cvmrv7if";
// The account startServer signs in with, so whatever m_till reads or writes belongs to this
// account's organisation.
const QString kCashier = QStringLiteral("cashier@test.shop");
// Shared by the demo accounts and by the account addOtherOrganisation writes, so one constant
// signs in either till.
const QString kPassword = QStringLiteral("5678");
// The records only put the host in front of the image text.
const QUrl kImageHost(QStringLiteral("http://pictures.test"));

// Operation names as the till sends them. The refusal tables below spell some of them out again
// inside the expected messages, for example "catalog/product_add expects ...", so a renamed
// operation has to be changed there too.
const QString kCatalogue = QStringLiteral("catalog/catalog");
const QString kCategories = QStringLiteral("catalog/categories");
const QString kCustomers = QStringLiteral("clients/clients");
const QString kProductAdd = QStringLiteral("catalog/product_add");
const QString kProductUpdate = QStringLiteral("catalog/product_update");
const QString kProductDelete = QStringLiteral("catalog/product_delete");
// Serves both for adding and for changing: with client_id the request names an existing customer,
// without it the phone decides whether a customer is changed or a new one is made.
const QString kCustomerAdd = QStringLiteral("clients/add");

// By default the database lives in memory and is gone with its server. Tests that open a second
// connection or restart the server pass a file path instead, since a separate SQLite connection to
// ":memory:" would see its own empty database.
BackOfficeOptions testOptions(const QString &databasePath = QStringLiteral(":memory:"), int generated = 0) {
    BackOfficeOptions options;
    options.databasePath = databasePath;
    options.secret = kSecret;
    // The cashier comes first, then a second demo account, then the password.
    options.demo = {kCashier, QStringLiteral("nocash@test.shop"), kPassword};
    options.generatedProducts = generated;
    return options;
}

// The members of the product form, in the order the till sends them.
boost::json::object productQuery(const QString &name, const QString &price, const QString &categoryId,
                                 const QString &unitsCode = {}, const QString &taxGroup = {},
                                 const QString &barcode = {}, const QString &description = {},
                                 const QString &uktzed = {}) {
    // All eight members go out as texts, the price included, and an unused one goes out as an
    // empty text rather than being left out: badProductInput shows that a missing member or a
    // number is refused. There is no "code" here, so a caller that updates a product adds it.
    // toStdString gives UTF-8, which keeps the Ukrainian names intact.
    return {{"name", name.toStdString()},
            {"priceRetailUAH", price.toStdString()},
            {"categoryId", categoryId.toStdString()},
            {"description", description.toStdString()},
            {"unitsCode", unitsCode.toStdString()},
            {"barcode", barcode.toStdString()},
            {"tax_group", taxGroup.toStdString()},
            {"code_uktzed", uktzed.toStdString()}};
}

// Carries no id, so the server has only the phone to recognise a known customer by. Sending the
// phone of an existing customer therefore edits that customer instead of adding one.
boost::json::object customerQuery(const QString &name, const QString &discount, const QString &tel,
                                  const QString &card) {
    return {{"client_name", name.toStdString()},
            {"client_discount", discount.toStdString()},
            {"client_tel", tel.toStdString()},
            {"client_card", card.toStdString()}};
}

// A known customer's edit: the form's four members and the customer's id.
boost::json::object customerEdit(const QString &id, const QString &name, const QString &discount,
                                 const QString &tel, const QString &card) {
    // Starts from the add form so that the two requests differ in client_id alone.
    boost::json::object q = customerQuery(name, discount, tel, card);
    q["client_id"] = id.toStdString();
    return q;
}

// Checks the EAN-13 check digit: digits at even indexes count once, those at odd indexes three
// times, and the sum must be a multiple of ten. For 4820000000017 that is 4 + 8*3 + 2 + 1*3 + 7 =
// 40, so the code is valid; with a last digit of 8 the sum would be 41.
bool isEan13(const QString &code) {
    // This has to come before the sum: the loop reads indexes 0 to 12 without checking them, and
    // digitValue gives -1 for a character that is not a digit.
    if (code.size() != 13 || !std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    int sum = 0;
    // The check digit itself, at index 12, is part of the sum with weight 1, which is why the
    // remainder is compared with zero and not with the last digit.
    for (int i = 0; i < 13; ++i)
        sum += code[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return sum % 10 == 0;
}

// Returns a copy of the first product with this code, so the result stays usable after the list is
// gone. The tests use it both to find a product and, through the empty result, to show that a code
// was not there before.
std::optional<tovira::Product> productWithCode(const tovira::Products &products, const QString &code) {
    for (const auto &product : products.data)
        if (product.code == code)
            return product;
    return std::nullopt;
}

// Catalogue, categories and customers as the till reads them; the reason in *error when it cannot.
struct TillReads {
    // Borrowed, not owned: the till must outlive this object. startServer replaces m_till, so a
    // TillReads made before that call must not be used after it.
    TestTill &till;

    // Sends the operation with an empty object as its "q". A refused call puts the raw body of the
    // answer in *error, so a failing QVERIFY2 prints what the server said. The pointer is written
    // without a check and must not be null.
    std::optional<boost::json::object> answer(const QString &operation, QString *error) {
        const HttpResult result = till.call(operation, boost::json::object());
        if (!result.isOk()) {
            *error = QString::fromUtf8(result.body);
            return std::nullopt;
        }
        return result.object();
    }
    // Fails in two places that share one error text: either the call was refused and answer() has
    // filled it, or the call went through and the record reader gets the same pointer to explain
    // what it could not read.
    std::optional<tovira::Products> products(QString *error) {
        const auto object = answer(kCatalogue, error);
        return object ? tovira::Products::fromJson(*object, kImageHost, error) : std::nullopt;
    }
    std::optional<tovira::Categories> categories(QString *error) {
        const auto object = answer(kCategories, error);
        return object ? tovira::Categories::fromJson(*object, error) : std::nullopt;
    }
    std::optional<tovira::Customers> customers(QString *error) {
        const auto object = answer(kCustomers, error);
        return object ? tovira::Customers::fromJson(*object, error) : std::nullopt;
    }
    // The user has a call of its own in TestTill, and the record sits under "data" in the answer,
    // while the three lists are read from the whole answer object.
    std::optional<tovira::User> user(QString *error) {
        const HttpResult result = till.user();
        return result.isOk() ? tovira::User::fromJson(result.object().at("data").as_object(), error)
                             : std::nullopt;
    }
};

// Finds the first tax group of the wanted kind: a group counts as excise when its excise
// percentage is above zero. An empty or unreadable percentage turns into 0 and so counts as a
// plain group. The result is an empty text when the user has no group of that kind.
QString groupId(const tovira::User &user, bool excise) {
    for (const auto &group : user.tax_groups)
        if ((group.excise_prc.toDouble() > 0) == excise)
            return group.group_id;
    return {};
}

// Looks the id up by its shown name, so a test does not depend on the order in which the demo
// categories were numbered. An unknown name gives an empty id, which the server refuses as "no
// category chosen".
QString categoryNamed(const tovira::Categories &categories, const QString &name) {
    for (const auto &category : categories.data)
        if (category.name == name)
            return category.id;
    return {};
}

// A second organisation with one account and one category, written beside the server's own.
struct OtherOrganisation {
    qint64 orgId;
    QString email;
    QString categoryId;
};

// Writes the rows straight into the database, so the server must already have created its tables
// in that file. The organisation comes first because the account, the unit and the category carry
// its id.
OtherOrganisation addOtherOrganisation(const Database &db) {
    const qint64 orgId =
        db.run(QStringLiteral("INSERT INTO organisations (name, tin) VALUES ('ТОВ «Інша»', '40000000')"))
            .lastInsertId()
            .toLongLong();
    // The same address is written to the row and returned, so the caller can sign in with it.
    const QString email = QStringLiteral("other@test.shop");
    // The row holds the hash, while the test signs in with the plain kPassword.
    db.run(QStringLiteral("INSERT INTO accounts (org_id, email, password) VALUES (?, ?, ?)"),
           {orgId, email, hashPassword(kPassword)});
    // Units belong to an organisation. The product this organisation adds later leaves its unit
    // code empty, and productFormDefaults shows that such a product gets "шт", so a unit of that
    // name is provided here.
    db.run(QStringLiteral("INSERT INTO units (org_id, units_code, units_name) VALUES (?, '2009', 'шт')"),
           {orgId});
    // The id is kept as text because the product form and the till's records carry ids as text.
    const QString categoryId =
        db.run(QStringLiteral("INSERT INTO categories (org_id, name, position) VALUES (?, 'Інше', 1)"),
               {orgId})
            .lastInsertId()
            .toString();
    return {orgId, email, categoryId};
}

} // namespace

// Each test talks to a real server through a signed-in till and then reads the lists back, so a
// change is judged by what the till would see next, not only by the answer to the request. Qt Test
// runs init() and cleanup() around each test function and each data row, so a test may change or
// delete records without affecting the next one. A test that needs a file or generated goods calls
// startServer again with its own options. Most refusal checks compare the whole list before and
// after, which also catches a partial change.
class TestBackOfficeCatalogue : public QObject {
    Q_OBJECT

    std::unique_ptr<BackOfficeServer> m_server;
    // Declared after the server and therefore destroyed before it, the same order cleanup()
    // follows.
    std::unique_ptr<TestTill> m_till;

    // Made anew at each call, because it holds a reference to the till that startServer may have
    // replaced in the meantime.
    TillReads reads() { return {*m_till}; }

    // Replaces the running pair, so a test can call it on top of the one init() started. The
    // QVERIFYs here return from this function alone; when it runs inside init(), a failure keeps
    // the test function from being run.
    void startServer(const BackOfficeOptions &options) {
        // The old till goes first, before the assignment below destroys the server it was talking
        // to.
        m_till.reset();
        m_server = std::make_unique<BackOfficeServer>(options);
        // Port 0 lets the system pick a free port, so the new server cannot collide with the old
        // one or with another test program. The address is known only after this, hence baseUrl()
        // is asked for below.
        QVERIFY(m_server->listen(0) != 0);
        m_till = std::make_unique<TestTill>(m_server->baseUrl(), kSecret);
        // Signing in gives the till the key its later calls send; without it the operations answer
        // with a refusal, as everyOperationNeedsASignedInAccount shows.
        QVERIFY(m_till->signIn(kCashier, kPassword));
    }

private slots:
    void init() { startServer(testOptions()); }
    void cleanup() {
        m_till.reset();
        m_server.reset();
    }

    // The products are requested by hand here because TillReads hides the status and the content
    // type. The same answer is then read as records, and the other two lists go through TillReads.
    void catalogueReadsAsTillRecords() {
        const HttpResult answer = m_till->call(kCatalogue, boost::json::object());
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/json; charset=utf-8"));
        QString error;
        QVERIFY2(tovira::Products::fromJson(answer.object(), kImageHost, &error), qPrintable(error));
        QVERIFY2(reads().categories(&error), qPrintable(error));
        QVERIFY2(reads().customers(&error), qPrintable(error));
    }

    // One pass over the products checks each of them and gathers counts and sets; the checks after
    // the loop judge the shop as a whole. Most limits are lower bounds, so the demo goods can
    // grow, but the six categories and the single product without a price are exact and must be
    // changed here along with the demo data.
    void demoShopLooksLikeARealShop() {
        QString error;
        const auto products = reads().products(&error);
        QVERIFY2(products, qPrintable(error));
        const auto categories = reads().categories(&error);
        QVERIFY2(categories, qPrintable(error));
        const auto user = reads().user(&error);
        QVERIFY2(user, qPrintable(error));
        // If the user had no excise group this would be empty, no product would match it because
        // an empty tax group is refused in the loop, and the checks for excise names at the end
        // would fail.
        const QString exciseGroup = groupId(*user, true);

        QVERIFY(products->data.size() >= 60);
        QCOMPARE(categories->data.size(), 6);
        QSet<QString> categoryIds;
        for (const auto &category : categories->data)
            categoryIds << category.id;
        // Sets drop duplicates, so comparing a set's size with the number of values put in shows
        // whether the values were unique.
        QSet<QString> usedCategories, codes, ids, barcodes;
        int weighed = 0, withBarcode = 0, belowMinimum = 0, aboveMinimum = 0, withoutPrice = 0,
            withPicture = 0;
        QStringList exciseNames;
        for (const auto &product : products->data) {
            // A product pointing at a category the till does not list would not be found under any
            // of them. It also makes usedCategories a subset of the listed ids, which the count
            // after the loop relies on.
            QVERIFY2(categoryIds.contains(product.categoryId), qPrintable(product.name));
            usedCategories << product.categoryId;
            codes << product.code;
            ids << product.id;
            // Every good can be sold: it has a unit and a tax group.
            QVERIFY2(!product.unit_id.isEmpty() && !product.tax_group.isEmpty(), qPrintable(product.name));
            // Compares two yes-or-no answers, so it fails both for goods in "кг" not marked as
            // weighed and for weighed goods sold in another unit.
            QCOMPARE(product.is_weight == QLatin1String("1"), product.units_name == QStringLiteral("кг"));
            weighed += product.is_weight == QLatin1String("1");
            // Excise goods must also carry a UKTZED code; for other goods the loop leaves it open.
            if (product.tax_group == exciseGroup) {
                exciseNames << product.name;
                QVERIFY2(!product.code_uktzed.isEmpty(), qPrintable(product.name));
            }
            // Stock is compared with the minimum only for products that track it. Stock equal to
            // the minimum lands in belowMinimum: 5 in stock with a minimum of 5 counts as low, 5.5
            // does not. The stock is read as a fraction because weighed goods can have one.
            if (product.track == QLatin1String("1"))
                ++(product.cur_adr_ostatok.toDouble() <= product.minimum_stock.toInt() ? belowMinimum
                                                                                       : aboveMinimum);
            // A product may do without a barcode, but one that is there must have a correct check
            // digit. Counting them separately from the set is what lets a repeated barcode show up
            // below.
            if (!product.barcode.isEmpty()) {
                QVERIFY2(isEan13(product.barcode), qPrintable(product.barcode));
                barcodes << product.barcode;
                ++withBarcode;
            }
            // In these records the text "-1" stands for a product without a price, which is
            // different from the "0.00" a price of zero gives in productFormDefaults.
            withoutPrice += product.priceRetailUAH == QLatin1String("-1");
            // The record puts kImageHost in front of the path the server sent, so the path itself
            // is checked to be /img/, the product's own id and /200. A picture of another product
            // would fail here.
            if (product.image) {
                QCOMPARE(*product.image, kImageHost.toString() + QStringLiteral("/img/") + product.id +
                                             QStringLiteral("/200"));
                ++withPicture;
            }
        }
        // Since each product's category is among the six listed ones, six different used ids mean
        // that no category is empty.
        QCOMPARE(usedCategories.size(), 6);
        QCOMPARE(codes.size(), products->data.size());
        QCOMPARE(ids.size(), products->data.size());
        // Compared with the number of products that have a barcode, not with all products, because
        // the empty ones were never put in the set.
        QCOMPARE(barcodes.size(), withBarcode);
        QVERIFY(weighed >= 5);
        QVERIFY(withBarcode >= 30);
        // Both sides of the minimum need examples, so that a shop whose tracked goods are all low,
        // or all well stocked, does not pass.
        QVERIFY(belowMinimum >= 2 && aboveMinimum >= 2);
        QCOMPARE(withoutPrice, 1);
        // The till has to cope with both kinds, so there must be products with a picture and
        // products without one.
        QVERIFY(withPicture > 0 && withPicture < products->data.size());
        // The names come from products in the excise group alone, so this asks for vodka and,
        // below, cigarettes that really are taxed as excise goods.
        QVERIFY(exciseNames.filter(QStringLiteral("Горілка")).size() >= 1);
        QVERIFY(exciseNames.filter(QStringLiteral("Сигарети")).size() >= 1);

        const auto customers = reads().customers(&error);
        QVERIFY2(customers, qPrintable(error));
        QVERIFY(customers->data.size() >= 3);
        QStringList discounts;
        for (const auto &customer : customers->data)
            discounts << customer.discount;
        // Discounts are texts, and no discount is written exactly "0", the same text an empty
        // discount turns into in customersAreAddedAndChangedByPhone.
        QVERIFY(discounts.contains(QStringLiteral("0")));
        QVERIFY(std::count_if(discounts.begin(), discounts.end(),
                              [](const QString &d) { return d.toDouble() > 0; }) >= 2);
    }

    // The requests are complete, so that a missing sign-in is the reason for refusal and not a
    // missing member.
    void everyOperationNeedsASignedInAccount_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("q");
        QTest::newRow("catalogue") << kCatalogue << QByteArray("{}");
        QTest::newRow("categories") << kCategories << QByteArray("{}");
        QTest::newRow("customers") << kCustomers << QByteArray("{}");
        QTest::newRow("product add")
            << kProductAdd
            << QByteArray(boost::json::serialize(productQuery(QStringLiteral("Хліб"), "10", "1")).c_str());
        // Code 1001 belongs to a demo product; badProductInput relies on it as well.
        QTest::newRow("product delete") << kProductDelete << QByteArray(R"({"code":"1001"})");
        QTest::newRow("customer add")
            << kCustomerAdd
            << QByteArray(
                   R"({"client_name":"","client_discount":"","client_tel":"0671112233","client_card":""})");
    }
    // Tells two cases apart that have different answers: a key whose user has signed out, and a
    // till that has no key at all.
    void everyOperationNeedsASignedInAccount() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, q);
        // After signing out the till still sends its key, as the expected message speaks of nobody
        // being signed in under it.
        QVERIFY(m_till->logout().isOk());
        const HttpResult answer = m_till->call(operation, boost::json::parse(q.toStdString()));
        QCOMPARE(answer.message(), QStringLiteral("Користувач не увійшов під цим ключем авторизації"));
        // This till has the right secret but never signs in, so the refusal is about the key and
        // not about the secret.
        TestTill keyless(m_server->baseUrl(), kSecret);
        QCOMPARE(keyless.call(operation, boost::json::parse(q.toStdString())).message(),
                 QStringLiteral("this operation needs an authorisation key"));
    }

    // Follows one product through its whole life. The list read at the start is the measure for
    // each step: one longer after the add, the same length after the update, and equal to the
    // start after the delete.
    void productIsAddedChangedAndDeleted() {
        QString error;
        const auto before = reads().products(&error);
        QVERIFY2(before, qPrintable(error));
        const auto categories = reads().categories(&error);
        const auto user = reads().user(&error);
        QVERIFY2(categories && user, qPrintable(error));
        const QString dairy = categoryNamed(*categories, QStringLiteral("Молочні продукти"));
        const QString bakery = categoryNamed(*categories, QStringLiteral("Хліб і випічка"));
        const QString plainGroup = groupId(*user, false);
        const QString exciseGroup = groupId(*user, true);

        // The answer gives back more than was sent: the price "54.5" becomes "54.50", and unit
        // code "0301" becomes the name "кг" with the weighed mark set. The line break in the
        // description must survive, although one in a name is refused.
        const HttpResult added = m_till->call(
            kProductAdd, productQuery(QStringLiteral("Сир «Тестовий»"), "54.5", dairy, "0301", exciseGroup,
                                      "4820000000017", QStringLiteral("Витримка\nтри місяці"), "0406"));
        QVERIFY2(added.isOk(), added.body.constData());
        // The answer to an add carries the new record under "data" in the same form as in the
        // list, so the same reader serves for both.
        const auto product =
            tovira::Product::fromJson(added.object().at("data").as_object(), kImageHost, &error);
        QVERIFY2(product, qPrintable(error));
        QCOMPARE(product->name, QStringLiteral("Сир «Тестовий»"));
        QCOMPARE(product->priceRetailUAH, QStringLiteral("54.50"));
        QCOMPARE(product->categoryId, dairy);
        QCOMPARE(product->units_name, QStringLiteral("кг"));
        QCOMPARE(product->is_weight, QStringLiteral("1"));
        QCOMPARE(product->tax_group, exciseGroup);
        QCOMPARE(product->barcode, QStringLiteral("4820000000017"));
        QCOMPARE(product->description, QStringLiteral("Витримка\nтри місяці"));
        QCOMPARE(product->code_uktzed, QStringLiteral("0406"));
        // The form sends no code; the server chooses it, and it must not belong to a product that
        // was already there.
        QVERIFY(!product->code.isEmpty() && !productWithCode(*before, product->code));

        const auto afterAdd = reads().products(&error);
        QVERIFY2(afterAdd, qPrintable(error));
        QCOMPARE(afterAdd->data.size(), before->data.size() + 1);
        // New products go to the end of the list, and the record in the list must equal the one in
        // the answer in full, so the till can use the answer without reading the list again.
        QCOMPARE(afterAdd->data.last(), *product);

        // An update replaces the whole form rather than merging it. The barcode is left empty
        // here, so the stored 4820000000017 has to disappear. The code says which product is
        // meant.
        auto change = productQuery(QStringLiteral("Сир «Тестовий» 250 г"), "61", bakery, "2009", plainGroup);
        change["code"] = product->code.toStdString();
        QVERIFY(m_till->call(kProductUpdate, change).isOk());
        const auto afterUpdate = reads().products(&error);
        QVERIFY2(afterUpdate, qPrintable(error));
        QCOMPARE(afterUpdate->data.size(), afterAdd->data.size());
        const auto changed = productWithCode(*afterUpdate, product->code);
        QVERIFY(changed);
        // The id stays the same while name, price, category, unit and tax group change, so
        // whatever refers to the product by id still finds it.
        QCOMPARE(changed->id, product->id);
        QCOMPARE(changed->name, QStringLiteral("Сир «Тестовий» 250 г"));
        QCOMPARE(changed->priceRetailUAH, QStringLiteral("61.00"));
        QCOMPARE(changed->categoryId, bakery);
        QCOMPARE(changed->units_name, QStringLiteral("шт"));
        QCOMPARE(changed->is_weight, QStringLiteral("0"));
        QCOMPARE(changed->tax_group, plainGroup);
        QCOMPARE(changed->barcode, QString());

        const boost::json::object byCode{{"code", product->code.toStdString()}};
        QVERIFY(m_till->call(kProductDelete, byCode).isOk());
        const auto afterDelete = reads().products(&error);
        QVERIFY2(afterDelete, qPrintable(error));
        // Compares whole records in order, so the add, the update and the delete must have left
        // the other products untouched.
        QCOMPARE(afterDelete->data, before->data);
        // Deleting again and updating after the delete must give the same answer as for a code
        // that never existed.
        const QString notFound = QStringLiteral("Товар з кодом «%1» не знайдено").arg(product->code);
        QCOMPARE(m_till->call(kProductDelete, byCode).message(), notFound);
        QCOMPARE(m_till->call(kProductUpdate, change).message(), notFound);

        // A deleted product's code is not handed out again.
        const HttpResult next =
            m_till->call(kProductAdd, productQuery(QStringLiteral("Батон"), "20", bakery));
        QVERIFY(next.isOk());
        // The add above could otherwise receive the code just freed, and records that still
        // mention the old code would then point at a different product.
        QVERIFY(QString::fromUtf8(next.object().at("data").at("code").as_string().c_str()) != product->code);
    }

    // Empty texts ask for defaults: the empty unit becomes "шт", the empty tax group becomes the
    // group without excise, and stock is not tracked.
    void productFormDefaults() {
        QString error;
        const auto user = reads().user(&error);
        QVERIFY2(user, qPrintable(error));
        // What the form sends for a product with a name and a category only.
        const HttpResult added = m_till->call(kProductAdd, productQuery(QStringLiteral("Пиріжок"), "0", "3"));
        QVERIFY2(added.isOk(), added.body.constData());
        const auto product =
            tovira::Product::fromJson(added.object().at("data").as_object(), kImageHost, &error);
        QVERIFY2(product, qPrintable(error));
        // A price of zero is a real price and is written with two decimals; it is not the "-1" of
        // a product without a price.
        QCOMPARE(product->priceRetailUAH, QStringLiteral("0.00"));
        QCOMPARE(product->units_name, QStringLiteral("шт"));
        QCOMPARE(product->tax_group, groupId(*user, false));
        QCOMPARE(product->track, QStringLiteral("0"));
    }

    // Each row spoils one member of an otherwise valid request, so the expected message has one
    // possible cause. Requests of the wrong shape, with a missing member or a wrong JSON type, are
    // answered in English with the operation's name; values a cashier could have typed are
    // answered in Ukrainian.
    void badProductInput_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("member");   // empty: "value" replaces the whole "q"
        QTest::addColumn<QByteArray>("value"); // JSON; empty: the member is left out
        QTest::addColumn<QString>("message");
        const QString add = kProductAdd;
        // The value is two quote characters, the JSON for an empty text, and so not an empty byte
        // array. This matters because badProductInput takes an empty byte array to mean that the
        // member is to be removed.
        QTest::newRow("q not an object") << add << "" << QByteArray(R"("")")
                                         << R"(catalog/product_add expects "q" to be an object, not a text)";
        QTest::newRow("member missing") << add << "code_uktzed" << QByteArray()
                                        << R"(catalog/product_add expects "q" member "code_uktzed")";
        QTest::newRow("number price")
            << add << "priceRetailUAH" << QByteArray("12")
            << R"(catalog/product_add expects "q" member "priceRetailUAH" to be a text, not a number)";
        QTest::newRow("blank name") << add << "name" << QByteArray(R"("   ")") << "Введіть назву товару";
        // The raw string keeps the backslash and the n as two characters; the JSON parser turns
        // them into a real line break before the request is sent.
        QTest::newRow("name of two lines")
            << add << "name" << QByteArray(R"("Хліб\nбілий")")
            << "Поле «Назва» не може містити переходів рядка чи керівних символів";
        // One character over the limit of 200; the added quotes belong to the JSON and do not
        // count.
        QTest::newRow("long name") << add << "name" << QByteArray('"' + QByteArray(201, 'x') + '"')
                                   << "Поле «Назва» довше за 200 символів";
        QTest::newRow("three decimals")
            << add << "priceRetailUAH" << QByteArray(R"("12.345")")
            << "Ціна має бути числом з не більше ніж двома знаками після крапки, а не «12.345»";
        QTest::newRow("negative price")
            << add << "priceRetailUAH" << QByteArray(R"("-5")")
            << "Ціна має бути числом з не більше ніж двома знаками після крапки, а не «-5»";
        QTest::newRow("empty price")
            << add << "priceRetailUAH" << QByteArray(R"("")")
            << "Ціна має бути числом з не більше ніж двома знаками після крапки, а не «»";
        QTest::newRow("no category") << add << "categoryId" << QByteArray(R"("")")
                                     << "Оберіть категорію товару";
        QTest::newRow("unknown category")
            << add << "categoryId" << QByteArray(R"("999")") << "Категорію «999» не знайдено";
        // Category "1" exists, so this shows that an id is compared as written and its blank is
        // not trimmed away.
        QTest::newRow("category with a blank")
            << add << "categoryId" << QByteArray(R"(" 1")") << "Категорію « 1» не знайдено";
        QTest::newRow("unknown unit")
            << add << "unitsCode" << QByteArray(R"("1234")") << "Невідома одиниця виміру «1234»";
        QTest::newRow("unknown tax group")
            << add << "tax_group" << QByteArray(R"("77")") << "Невідома податкова група «77»";
        // The third character is the letter O, not a zero: the length of four would be allowed, so
        // the refusal must come from the letter.
        QTest::newRow("letter in the UKTZED code") << add << "code_uktzed" << QByteArray(R"("22O8")")
                                                   << "Код УКТЗЕД має складатися з 4–10 цифр, а не «22O8»";
        QTest::newRow("update without code") << kProductUpdate << "code" << QByteArray()
                                             << R"(catalog/product_update expects "q" member "code")";
        QTest::newRow("update of an unknown code")
            << kProductUpdate << "code" << QByteArray(R"("nope")") << "Товар з кодом «nope» не знайдено";
        // Like the category with a blank: 1001 exists, but " 1001" must not be taken for it.
        QTest::newRow("update of a code with a blank")
            << kProductUpdate << "code" << QByteArray(R"(" 1001")") << "Товар з кодом « 1001» не знайдено";
        QTest::newRow("delete of an unknown code")
            << kProductDelete << "code" << QByteArray(R"("nope")") << "Товар з кодом «nope» не знайдено";
        // As a text, 1001 would delete a product; the number must be refused and not converted.
        QTest::newRow("delete with a number code")
            << kProductDelete << "code" << QByteArray("1001")
            << R"(catalog/product_delete expects "q" member "code" to be a text, not a number)";
    }
    // Builds a valid request for the operation, spoils it as the row says, and checks both the
    // message and that the catalogue stayed as it was.
    void badProductInput() {
        QFETCH(QString, operation);
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        QString error;
        const auto before = reads().products(&error);
        QVERIFY2(before, qPrintable(error));

        // A delete needs nothing but the code; the other operations start from a full product form
        // in category "1", which exists in the demo shop.
        boost::json::object base = operation == kProductDelete
                                       ? boost::json::object{{"code", "1001"}}
                                       : productQuery(QStringLiteral("Хліб"), "10", "1");
        // An update is an add form plus the code of the product, here one that exists, so a
        // spoiled request that got through would show as a changed product.
        if (operation == kProductUpdate)
            base["code"] = "1001";
        // The empty value is tested first, because removing a member and replacing it both name
        // that member. A row with no member name changes nothing here and is dealt with below.
        if (value.isEmpty())
            base.erase(member.toStdString());
        else if (!member.isEmpty())
            base[member.toStdString()] = boost::json::parse(value.toStdString());
        // With no member named, the row's value becomes the whole "q" and the base request is not
        // used.
        const boost::json::value q = member.isEmpty() ? boost::json::parse(value.toStdString()) : base;

        const HttpResult answer = m_till->call(operation, q);
        QCOMPARE(answer.message(), message);
        // Nothing changed.
        const auto after = reads().products(&error);
        QVERIFY2(after, qPrintable(error));
        // Comparing the lists themselves and not their sizes also catches an update that was
        // applied despite the error message.
        QCOMPARE(after->data, before->data);
    }

    // Without an id the phone decides: an unknown number adds a customer, a known one changes that
    // customer.
    void customersAreAddedAndChangedByPhone() {
        QString error;
        const auto before = reads().customers(&error);
        QVERIFY2(before, qPrintable(error));

        const HttpResult added =
            m_till->call(kCustomerAdd, customerQuery(QStringLiteral("Петро Іваненко"), "7.5", "063 111 22 33",
                                                     "2000000000046"));
        QVERIFY2(added.isOk(), added.body.constData());
        const auto customer = tovira::Customer::fromJson(added.object().at("data").as_object(), &error);
        QVERIFY2(customer, qPrintable(error));
        // A discount keeps the text it was sent with, unlike a price, which is filled up to two
        // decimals.
        QCOMPARE(customer->discount, QStringLiteral("7.5"));
        const auto afterAdd = reads().customers(&error);
        QVERIFY2(afterAdd, qPrintable(error));
        QCOMPARE(afterAdd->data.size(), before->data.size() + 1);
        // A new customer goes to the end of the list, with the same record as in the answer.
        QCOMPARE(afterAdd->data.last(), *customer);

        // The form sends no id: the same phone, however written, changes that customer in its place.
        QVERIFY(m_till
                    ->call(kCustomerAdd, customerQuery(QStringLiteral("Петро Іваненко-Сидоренко"), "",
                                                       "(063) 111-22-33", ""))
                    .isOk());
        const auto afterChange = reads().customers(&error);
        QVERIFY2(afterChange, qPrintable(error));
        // "063 111 22 33" and "(063) 111-22-33" have the same digits, 0631112233, so the second
        // request must find the first customer and the list must not grow.
        QCOMPARE(afterChange->data.size(), afterAdd->data.size());
        const auto &changed = afterChange->data.last();
        QCOMPARE(changed.id, customer->id);
        QCOMPARE(changed.name, QStringLiteral("Петро Іваненко-Сидоренко"));
        // Only the comparison ignores the punctuation; the phone is stored the way it was written
        // last.
        QCOMPARE(changed.tel, QStringLiteral("(063) 111-22-33"));
        // The form replaces the whole record: an empty discount becomes "0", and the empty card
        // takes the old card number away.
        QCOMPARE(changed.discount, QStringLiteral("0"));
        QCOMPARE(changed.card, QString());
        // The first part of the list holds the customers that were there at the start, and none of
        // them may have changed.
        QCOMPARE(afterChange->data.mid(0, before->data.size()), before->data);
    }

    // An edit names its customer by id: a new phone changes that customer, and another customer's
    // phone or an id the organisation does not have is refused, changing nothing.
    void customersAreChangedById() {
        QString error;
        const auto before = reads().customers(&error);
        // Two customers are needed, so that the first and the last are different people and one
        // can be offered the other's phone.
        QVERIFY2(before && before->data.size() >= 2, qPrintable(error));
        const tovira::Customer known = before->data.first();
        const tovira::Customer other = before->data.last();

        // Name, discount and phone are new and the card is the customer's own, which must not be
        // refused as already taken.
        const HttpResult changed =
            m_till->call(kCustomerAdd, customerEdit(known.id, QStringLiteral("Нове Ім'я"), "3",
                                                    "067 222-33-44", known.card));
        QVERIFY2(changed.isOk(), changed.body.constData());
        const auto answered = tovira::Customer::fromJson(changed.object().at("data").as_object(), &error);
        QVERIFY2(answered, qPrintable(error));
        QCOMPARE(answered->id, known.id);
        const auto afterChange = reads().customers(&error);
        QVERIFY2(afterChange, qPrintable(error));
        QCOMPARE(afterChange->data.size(), before->data.size());
        // The customer keeps the first place in the list, so an edit does not move the record to
        // the end as an add would.
        QCOMPARE(afterChange->data.first(), *answered);
        QCOMPARE(answered->tel, QStringLiteral("067 222-33-44"));
        QCOMPARE(answered->name, QStringLiteral("Нове Ім'я"));
        QCOMPARE(answered->card, known.card);
        QCOMPARE(afterChange->data.mid(1), before->data.mid(1));

        // The new phone names the customer from now on; the old one is free for a new customer.
        QVERIFY(m_till->call(kCustomerAdd, customerQuery(QStringLiteral("Нове Ім'я"), "4", "0672223344", ""))
                    .isOk());
        const auto byPhone = reads().customers(&error);
        QVERIFY2(byPhone, qPrintable(error));
        // The request above wrote the phone without punctuation and had no id. The unchanged count
        // together with the discount of 4 on the first customer shows that it was matched to the
        // new number.
        QCOMPARE(byPhone->data.size(), before->data.size());
        QCOMPARE(byPhone->data.first().discount, QStringLiteral("4"));

        // With an id given, the phone no longer chooses the customer: the same number without an
        // id would have changed its owner, but here it is a conflict, and the message names who
        // has it.
        QCOMPARE(m_till->call(kCustomerAdd, customerEdit(known.id, known.name, "0", other.tel, "")).message(),
                 QStringLiteral("Номер «%1» вже має клієнт «%2»").arg(other.tel, other.name));
        QCOMPARE(
            m_till->call(kCustomerAdd, customerEdit("999999", known.name, "0", "0509998877", "")).message(),
            QStringLiteral("Клієнта «999999» не знайдено"));
        // An id that starts with a digit but is not a number must not be read as 7; it is refused
        // like an unknown one.
        QCOMPARE(m_till->call(kCustomerAdd, customerEdit("7a", known.name, "0", "0509998877", "")).message(),
                 QStringLiteral("Клієнта «7a» не знайдено"));
        const auto after = reads().customers(&error);
        QVERIFY2(after, qPrintable(error));
        // Measured against the list after the last accepted change, not the first one, since the
        // earlier edits were meant to stay. It also shows that the refused ids did not turn into
        // new customers.
        QCOMPARE(after->data, byPhone->data);
    }

    // A card may be held by one customer at a time, but a customer sending the same card again
    // does not conflict with itself.
    void cardBelongsToOneCustomer() {
        QString error;
        const auto before = reads().customers(&error);
        QVERIFY2(before, qPrintable(error));
        const auto &holder = before->data.first();
        // The test needs a holder with a card: an empty card would make the request below an
        // ordinary add.
        QVERIFY(!holder.card.isEmpty());
        // The phone differs from the holder's, so the request stands for another person, and the
        // card is what it must fail on.
        const HttpResult answer = m_till->call(
            kCustomerAdd, customerQuery(QStringLiteral("Хтось"), "0", "0501234567", holder.card));
        QCOMPARE(answer.message(),
                 QStringLiteral("Карта «%1» вже належить клієнту «%2»").arg(holder.card, holder.name));
        const auto after = reads().customers(&error);
        QVERIFY2(after, qPrintable(error));
        QCOMPARE(after->data, before->data);
        // The holder keeps the card when changed under the same phone.
        QVERIFY(m_till->call(kCustomerAdd, customerQuery(holder.name, "6", holder.tel, holder.card)).isOk());
        const auto changed = reads().customers(&error);
        QVERIFY2(changed, qPrintable(error));
        QCOMPARE(changed->data.size(), before->data.size());
        // Looks the customer up by card, so the check does not depend on the place in the list.
        const auto held =
            std::find_if(changed->data.cbegin(), changed->data.cend(),
                         [&holder](const auto &customer) { return customer.card == holder.card; });
        QVERIFY(held != changed->data.cend());
        QCOMPARE(held->tel, holder.tel);
        QCOMPARE(held->discount, "6");
        // The card must still be there exactly once, so the change neither lost it nor copied it
        // to someone else.
        QCOMPARE(std::count_if(changed->data.cbegin(), changed->data.cend(),
                               [&holder](const auto &customer) { return customer.card == holder.card; }),
                 1);
    }

    // As in badProductInput_data, a row spoils one member; here each row names one, so there is no
    // case that replaces the whole "q".
    void badCustomerInput_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("value"); // JSON; empty: the member is left out
        QTest::addColumn<QString>("message");
        // The second half of the message is the same for both malformed numbers; a blank phone has
        // a shorter message of its own.
        const QString phoneRule =
            QStringLiteral(": потрібно від 5 до 15 цифр (можна з +, дужками, дефісами й пробілами)");
        QTest::newRow("blank phone") << "client_tel" << QByteArray(R"("   ")") << "Введіть номер телефону";
        QTest::newRow("letters in the phone") << "client_tel" << QByteArray(R"("067-ABC-1234")")
                                              << "Невірний номер телефону «067-ABC-1234»" + phoneRule;
        // Four digits, one fewer than the smallest allowed number.
        QTest::newRow("too few digits")
            << "client_tel" << QByteArray(R"("1234")") << "Невірний номер телефону «1234»" + phoneRule;
        // One half above the upper limit; its single decimal is allowed, so the range is what
        // fails.
        QTest::newRow("discount over 100")
            << "client_discount" << QByteArray(R"("100.5")")
            << "Знижка має бути числом від 0 до 100 (до двох знаків після крапки), а не «100.5»";
        QTest::newRow("negative discount")
            << "client_discount" << QByteArray(R"("-5")")
            << "Знижка має бути числом від 0 до 100 (до двох знаків після крапки), а не «-5»";
        QTest::newRow("card with a blank") << "client_card" << QByteArray(R"("1234 5678")")
                                           << "Номер карти може містити лише цифри, латинські літери й дефіс "
                                              "(до 32 знаків), а не «1234 5678»";
        QTest::newRow("name of two lines")
            << "client_name" << QByteArray(R"("Іван\nПетренко")")
            << "Поле «Ім'я» не може містити переходів рядка чи керівних символів";
        QTest::newRow("number discount")
            << "client_discount" << QByteArray("5")
            << R"(clients/add expects "q" member "client_discount" to be a text, not a number)";
        QTest::newRow("card missing")
            << "client_card" << QByteArray() << R"(clients/add expects "q" member "client_card")";
    }
    // Spoils a valid customer form and expects the message with the customer list unchanged. The
    // card in the base request is empty, so no row can fail on a card that is already taken.
    void badCustomerInput() {
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        QString error;
        const auto before = reads().customers(&error);
        QVERIFY2(before, qPrintable(error));
        // The phone of a known customer: a change that got through would show.
        boost::json::object q =
            customerQuery(QStringLiteral("Іван Петренко"), "5", before->data.first().tel, "");
        if (value.isEmpty())
            q.erase(member.toStdString());
        else
            q[member.toStdString()] = boost::json::parse(value.toStdString());
        QCOMPARE(m_till->call(kCustomerAdd, q).message(), message);
        const auto after = reads().customers(&error);
        QVERIFY2(after, qPrintable(error));
        QCOMPARE(after->data, before->data);
    }

    // Two organisations share one server and one database file. Each must see its own records
    // alone, and naming a record of the other must give the same answer as naming one that does
    // not exist.
    void organisationsAreKeptApart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.sqlite"));
        // Replaces the server from init() with one on a file, which the test can open beside it;
        // this must come before the Database below, as the server creates the tables.
        startServer(testOptions(path));
        const Database db(path);
        const OtherOrganisation other = addOtherOrganisation(db);
        // A second till with its own key, so both organisations are signed in to the same server
        // at the same time.
        TestTill otherTill(m_server->baseUrl(), kSecret);
        QVERIFY(otherTill.signIn(other.email, kPassword));
        TillReads otherReads{otherTill};
        QString error;
        // Taken before the other organisation writes anything; the end of the test compares the
        // demo shop with it.
        const auto demoBefore = reads().products(&error);
        const auto demoCustomers = reads().customers(&error);
        QVERIFY2(demoBefore && demoCustomers, qPrintable(error));

        const auto empty = otherReads.products(&error);
        QVERIFY2(empty, qPrintable(error));
        QVERIFY(empty->data.isEmpty());
        const auto otherCategories = otherReads.categories(&error);
        QVERIFY2(otherCategories, qPrintable(error));
        // The list must hold exactly the one category written for this organisation and none of
        // the demo shop's.
        QCOMPARE(otherCategories->data,
                 QList<tovira::Category>({{other.categoryId, QStringLiteral("Інше")}}));
        const auto otherCustomers = otherReads.customers(&error);
        QVERIFY2(otherCustomers, qPrintable(error));
        QVERIFY(otherCustomers->data.isEmpty());

        // Another organisation's category, product or customer is out of reach.
        const QString demoCategory = demoBefore->data.first().categoryId;
        // The category exists, but in the demo shop. The answer must not reveal that, so it is the
        // ordinary "not found".
        QCOMPARE(
            otherTill.call(kProductAdd, productQuery(QStringLiteral("Чуже"), "1", demoCategory)).message(),
            QStringLiteral("Категорію «%1» не знайдено").arg(demoCategory));
        const QString demoCode = demoBefore->data.last().code;
        QCOMPARE(
            otherTill.call(kProductDelete, boost::json::object{{"code", demoCode.toStdString()}}).message(),
            QStringLiteral("Товар з кодом «%1» не знайдено").arg(demoCode));
        // The same request with its own category works, so the refusal above was about the
        // category's owner.
        QVERIFY(
            otherTill.call(kProductAdd, productQuery(QStringLiteral("Своє"), "1", other.categoryId)).isOk());
        // The phone is already in use in the demo shop. Phones are matched within an organisation,
        // so this adds a customer there and must not change the demo one to a discount of 50; the
        // last comparison would show it.
        const auto demoCustomer = demoCustomers->data.first();
        QVERIFY(
            otherTill.call(kCustomerAdd, customerQuery(QStringLiteral("Тезка"), "50", demoCustomer.tel, ""))
                .isOk());
        QCOMPARE(otherTill
                     .call(kCustomerAdd, customerEdit(demoCustomer.id, QStringLiteral("Чужий"), "10",
                                                      QStringLiteral("0671234599"), ""))
                     .message(),
                 QStringLiteral("Клієнта «%1» не знайдено").arg(demoCustomer.id));

        const auto otherAfter = otherReads.products(&error);
        QVERIFY2(otherAfter, qPrintable(error));
        // One product, the accepted one: the refused add left nothing behind.
        QCOMPARE(otherAfter->data.size(), 1);
        const auto demoAfter = reads().products(&error);
        const auto demoCustomersAfter = reads().customers(&error);
        QVERIFY2(demoAfter && demoCustomersAfter, qPrintable(error));
        QCOMPARE(demoAfter->data, demoBefore->data);
        QCOMPARE(demoCustomersAfter->data, demoCustomers->data);
    }

    // The list is read once before the stock changes behind the server's back. A server that kept
    // its first answer and did not notice the change would still give the old stock.
    void catalogueFollowsChangesMadeBesideTheOperations() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.sqlite"));
        startServer(testOptions(path));
        QString error;
        const auto before = reads().products(&error);
        QVERIFY2(before, qPrintable(error));
        // Picks a product that tracks its stock, since the stock is what the test changes and
        // reads back.
        const auto tracked = std::find_if(before->data.begin(), before->data.end(), [](const auto &product) {
            return product.track == QLatin1String("1");
        });
        QVERIFY(tracked != before->data.end());
        // A sale recorded by another part of the office changes the stock straight in the database.
        Database(path).run(QStringLiteral("UPDATE products SET stock = '1234' WHERE id = ?"), {tracked->id});
        const auto after = reads().products(&error);
        QVERIFY2(after, qPrintable(error));
        // The update touched the stock alone, so the product is found again under the code it had
        // before.
        QCOMPARE(productWithCode(*after, tracked->code)->cur_adr_ostatok, QStringLiteral("1234"));
    }

    // Creates a current database, takes it back to the first schema, and starts the server on it
    // again. The server must bring the schema up to date and fill the demo shop anew, with the
    // till still signed in.
    void databaseFromBeforeTheCatalogueGetsTheShop() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.sqlite"));
        startServer(testOptions(path));
        QString error;
        const auto seeded = reads().products(&error);
        QVERIFY2(seeded, qPrintable(error));
        // Kept so that the till made after the upgrade can go on with the same sign-in.
        const std::optional<QString> key = m_till->key();
        // The till and then the server are closed, so that nothing else has the file open while
        // its schema is being changed.
        m_till.reset();
        m_server.reset();
        {
            // Back to the first schema: no catalogue, check or shift tables, no new columns.
            const Database db(path);
            // The order matters: lines and payments go before the checks they belong to, and the
            // trigger before the columns, because SQLite refuses to drop a column that a trigger
            // still mentions. The version is set back last. A table or column added to the schema
            // later has to be taken away here too, or this is no longer the first schema.
            for (const char *statement :
                 {"DROP TABLE acquiring_devices", "DROP TABLE acquiring_invoices",
                  "DROP TABLE check_payments", "DROP TABLE check_lines", "DROP TABLE checks",
                  "DROP TABLE shifts", "ALTER TABLE terminals DROP COLUMN next_order_num",
                  "ALTER TABLE terminals DROP COLUMN next_fiscal_num", "DROP TABLE customer_amounts",
                  "DROP TABLE stock_movements", "DROP TABLE customers", "DROP TABLE products",
                  "DROP TABLE categories", "DROP TRIGGER units_changed",
                  "ALTER TABLE units DROP COLUMN is_weight",
                  "ALTER TABLE organisations DROP COLUMN next_product_code",
                  "ALTER TABLE organisations DROP COLUMN catalogue_revision", "PRAGMA user_version = 1"})
                db.run(QString::fromLatin1(statement));
        }
        // startServer is not used here because it would sign in afresh; this test wants the old
        // key to work on the upgraded database.
        m_server = std::make_unique<BackOfficeServer>(testOptions(path));
        QVERIFY(m_server->listen(0) != 0);
        m_till = std::make_unique<TestTill>(m_server->baseUrl(), kSecret);
        // No signing in follows, so the read below succeeds only if the key's sign-in survived the
        // restart and the upgrade.
        m_till->setKey(key);
        const auto upgraded = reads().products(&error);
        QVERIFY2(upgraded, qPrintable(error));
        // The products table was dropped, so these are newly written rows, compared by place in
        // the list. The weighed mark is checked as well, because the column it had in units was
        // dropped and must have been filled again.
        QCOMPARE(upgraded->data.size(), seeded->data.size());
        for (qsizetype i = 0; i < seeded->data.size(); ++i) {
            QCOMPARE(upgraded->data[i].name, seeded->data[i].name);
            QCOMPARE(upgraded->data[i].is_weight, seeded->data[i].is_weight);
        }
    }

    // The goods made on request are added to the demo shop and must not repeat its codes or one
    // another's barcodes.
    void generatedGoodsComeBesideTheDemoShop() {
        startServer(testOptions(QStringLiteral(":memory:"), 500));
        QString error;
        const auto products = reads().products(&error);
        QVERIFY2(products, qPrintable(error));
        QSet<QString> codes, barcodes;
        int generated = 0;
        for (const auto &product : products->data) {
            // Collected before the demo goods are skipped, so the check for unique codes covers
            // both kinds together.
            codes << product.code;
            // This piece of the name, "batch" with its comma, is how the test recognises generated
            // goods; the demo goods do not count towards the 500.
            if (!product.name.contains(QStringLiteral(", партія ")))
                continue;
            ++generated;
            QVERIFY2(isEan13(product.barcode), qPrintable(product.barcode));
            barcodes << product.barcode;
        }
        QCOMPARE(generated, 500);
        QCOMPARE(barcodes.size(), 500);
        QCOMPARE(codes.size(), products->data.size());
        const HttpResult added = m_till->call(kProductAdd, productQuery(QStringLiteral("Нове"), "1", "1"));
        // The next code handed out must lie outside those of the generated goods as well, which
        // shows that generating them moved the numbering on.
        QVERIFY(!codes.contains(QString::fromUtf8(added.object().at("data").at("code").as_string().c_str())));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestBackOfficeCatalogue)
#include "tst_backofficeCatalogue.moc"
