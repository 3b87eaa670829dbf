// Catalogue operations: the till reads the goods and their categories, and adds, changes and deletes
// goods. Everything works on the organisation of the account signed in under the request's key.
#include "backoffice/catalogueAnswers.h"
#include "backoffice/database.h"
#include "backoffice/inputChecks.h"
#include "backoffice/operationTable.h"
#include "backoffice/queryTexts.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <memory>
#include <vector>

namespace tovira::backoffice {

namespace {

// These names serve both to register the operations and to open the refusal texts, so the two
// cannot drift apart.
const QString kCatalogue = QStringLiteral("catalog/catalog");
const QString kCategories = QStringLiteral("catalog/categories");
const QString kAdd = QStringLiteral("catalog/product_add");
const QString kUpdate = QStringLiteral("catalog/product_update");
const QString kDelete = QStringLiteral("catalog/product_delete");

// Limits of the product form, applied in textProblem and priceText before anything is looked up or
// stored.
constexpr int kLongestName = 200;
constexpr int kLongestBarcode = 64;
constexpr int kLongestDescription = 2000;
constexpr int kPriceWholeDigits = 9;
// "-1" marks goods without a fixed price: the till shows none.
const QString kNoPrice = QStringLiteral("-1");

// A product's fields as the product form sends them, checked, with references resolved to ids.
struct ProductInput {
    QString name;
    QString price; // two decimals, or kNoPrice
    QString description;
    QString barcode;
    QString codeUktzed;
    qint64 categoryId = 0;
    QVariant unitId;     // null when the organisation has no units
    QVariant taxGroupId; // null when the organisation has no tax groups
};

// A null result means no row, or a row whose first column is NULL. The callers select ids, so they
// read null as "not found". The query is taken by value so that a fresh db.run result can be
// passed in and stepped.
QVariant firstValue(QSqlQuery query) {
    return query.next() ? query.value(0) : QVariant();
}

// Gives the first problem found, in the order name, barcode, description, commodity code, or
// nothing when all four pass. Only the name is required by a check of its own here.
std::optional<QString> textProblem(const QueryTexts &texts) {
    const QString name = texts["name"];
    // Trimming is for this test only, so that a name of mere spaces is refused; productInput
    // stores the text as it was sent.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Введіть назву товару");
    if (auto problem = input::lineProblem(QStringLiteral("Назва"), name, kLongestName))
        return problem;
    if (auto problem = input::lineProblem(QStringLiteral("Штрихкод"), texts["barcode"], kLongestBarcode))
        return problem;
    if (auto problem = input::linesProblem(QStringLiteral("Опис"), texts["description"], kLongestDescription))
        return problem;
    const QString uktzed = texts["code_uktzed"];
    static const QRegularExpression uktzedPattern(QStringLiteral("^[0-9]{4,10}$"));
    // An empty code skips the pattern, so goods may go without one.
    if (!uktzed.isEmpty() && !uktzedPattern.match(uktzed).hasMatch())
        return QStringLiteral("Код УКТЗЕД має складатися з 4–10 цифр, а не «%1»").arg(uktzed);
    return std::nullopt;
}

// The price with two decimals ("12.5" gives "12.50"), kNoPrice as it is; nothing when it is neither.
std::optional<QString> priceText(const QString &text) {
    // Compared as text and before the number check, so the marker reaches the database exactly as
    // "-1" and is not rewritten with two decimals.
    if (text == kNoPrice)
        return text;
    const auto value = input::decimal(text, kPriceWholeDigits, 2);
    if (!value)
        return std::nullopt;
    return QString::number(*value, 'f', 2);
}

// Gives the id only for an active category of the caller's organisation. A text that is no id, an
// id of another organisation and an inactive category all end as nothing, so the caller reports
// them alike.
std::optional<qint64> categoryOf(const Call &call, const QString &text) {
    const auto id = input::idNumber(text);
    if (!id)
        return std::nullopt;
    const QVariant found = firstValue(
        call.db.run(QStringLiteral("SELECT id FROM categories WHERE org_id = ? AND id = ? AND active = '1'"),
                    {call.orgId, *id}));
    return found.isNull() ? std::nullopt : std::optional(found.toLongLong());
}

// The unit with the code; for "" the organisation's first unit, which the form shows as its default.
std::optional<QVariant> unitOf(const Call &call, const QString &code) {
    // Two levels of absence matter here. An empty optional means the code is unknown and the form
    // is refused; an optional holding a null QVariant means that no code was sent and the
    // organisation has no units, which is accepted and stored as NULL.
    if (code.isEmpty())
        return firstValue(call.db.run(
            QStringLiteral("SELECT id FROM units WHERE org_id = ? ORDER BY id LIMIT 1"), {call.orgId}));
    // Should several units share the code, the lowest id wins, so the same code resolves to the
    // same unit on each call.
    const QVariant found = firstValue(call.db.run(
        QStringLiteral("SELECT id FROM units WHERE org_id = ? AND units_code = ? ORDER BY id LIMIT 1"),
        {call.orgId, code}));
    return found.isNull() ? std::nullopt : std::optional(found);
}

// The tax group with the id; for "" the organisation's first group without excise, so that goods added
// without a choice can still be sold.
std::optional<QVariant> taxGroupOf(const Call &call, const QString &text) {
    // The comparison sorts as 0 or 1, so groups without excise come first and the id decides among
    // them. With excise 5, 0 and 0 on ids 1, 2 and 3 the choice is 2; if all have excise, the
    // lowest id is taken. Without any group the optional holds a null QVariant, as in unitOf.
    if (text.isEmpty())
        return firstValue(call.db.run(QStringLiteral("SELECT id FROM tax_groups WHERE org_id = ?"
                                                     " ORDER BY CAST(excise_prc AS REAL) > 0, id LIMIT 1"),
                                      {call.orgId}));
    const auto id = input::idNumber(text);
    if (!id)
        return std::nullopt;
    const QVariant found = firstValue(call.db.run(
        QStringLiteral("SELECT id FROM tax_groups WHERE org_id = ? AND id = ?"), {call.orgId, *id}));
    return found.isNull() ? std::nullopt : std::optional(found);
}

// Resolves the category, unit and tax group texts into ids of the caller's organisation.
bool resolveReferences(const Call &call, const QueryTexts &texts, ProductInput &product, QString *refusal) {
    // The category has no default, unlike the unit and the tax group, so an empty text is refused
    // before any lookup.
    const QString categoryText = texts["categoryId"];
    if (categoryText.isEmpty()) {
        *refusal = QStringLiteral("Оберіть категорію товару");
        return false;
    }
    const auto category = categoryOf(call, categoryText);
    if (!category) {
        *refusal = QStringLiteral("Категорію «%1» не знайдено").arg(categoryText);
        return false;
    }
    const auto unit = unitOf(call, texts["unitsCode"]);
    if (!unit) {
        *refusal = QStringLiteral("Невідома одиниця виміру «%1»").arg(texts["unitsCode"]);
        return false;
    }
    const auto taxGroup = taxGroupOf(call, texts["tax_group"]);
    if (!taxGroup) {
        *refusal = QStringLiteral("Невідома податкова група «%1»").arg(texts["tax_group"]);
        return false;
    }
    // Assigned only after all three lookups have succeeded, so a refused form leaves the product's
    // references untouched.
    product.categoryId = *category;
    product.unitId = *unit;
    product.taxGroupId = *taxGroup;
    return true;
}

// Turns the form's texts into a ProductInput, or sets *refusal and gives nothing. The checks that
// need no database come first, so a malformed form is refused without a query. It writes nothing,
// which lets addProduct and updateProduct share it.
std::optional<ProductInput> productInput(const Call &call, const QueryTexts &texts, QString *refusal) {
    if (const auto problem = textProblem(texts)) {
        *refusal = *problem;
        return std::nullopt;
    }
    const auto price = priceText(texts["priceRetailUAH"]);
    if (!price) {
        *refusal =
            QStringLiteral("Ціна має бути числом з не більше ніж двома знаками після крапки, а не «%1»")
                .arg(texts["priceRetailUAH"]);
        return std::nullopt;
    }
    ProductInput product;
    product.name = texts["name"];
    product.price = *price;
    product.description = texts["description"];
    product.barcode = texts["barcode"];
    product.codeUktzed = texts["code_uktzed"];
    // resolveReferences has already set the refusal when it fails.
    if (!resolveReferences(call, texts, product, refusal))
        return std::nullopt;
    return product;
}

// The members of the product form, as add and update both send them.
const std::vector<const char *> kProductMembers = {"name",        "priceRetailUAH", "categoryId",
                                                   "description", "unitsCode",      "barcode",
                                                   "tax_group",   "code_uktzed"};

QString notFound(const QString &code) {
    return QStringLiteral("Товар з кодом «%1» не знайдено").arg(code);
}

// Hands out the organisation's next product code.
QString takeProductCode(const Call &call) {
    // The read and the update below are two statements, so they belong in one transaction with the
    // insert that uses the code; addProduct calls this inside its own. A counter of 41 gives code
    // "41" and leaves 42 for the next product.
    const qint64 code =
        firstValue(call.db.run(QStringLiteral("SELECT next_product_code FROM organisations WHERE id = ?"),
                               {call.orgId}))
            .toLongLong();
    call.db.run(QStringLiteral("UPDATE organisations SET next_product_code = ? WHERE id = ?"),
                {code + 1, call.orgId});
    return QString::number(code);
}

// The members of "q" are not read, but it must still be an object. The answer comes from the
// shared CatalogueAnswers and is rewritten there only when the revision has moved.
Outcome listProducts(CatalogueAnswers &answers, const Call &call) {
    if (!call.q.is_object())
        return Outcome::refusal(kCatalogue + QStringLiteral(" expects \"q\" to be an object"));
    return answers.products(call.db, call.orgId);
}

Outcome listCategories(const Call &call) {
    if (!call.q.is_object())
        return Outcome::refusal(kCategories + QStringLiteral(" expects \"q\" to be an object"));
    return Outcome::successJson(categoriesJson(call.db, call.orgId));
}

Outcome addProduct(const Call &call) {
    QString refusal;
    const auto texts = QueryTexts::read(kAdd, call.q, kProductMembers, &refusal);
    // Runs only when the texts could be read, so refusal holds the reason of whichever step failed
    // first.
    const auto product = texts ? productInput(call, *texts, &refusal) : std::nullopt;
    if (!product)
        return Outcome::refusal(refusal);
    // Taken once, so a new product has equal creation and modification times.
    const QString now = input::timestamp();
    qint64 id = 0;
    // The code is taken and the row inserted in one transaction, which ties the counter's move to
    // the product that uses it. The id is declared outside because the answer needs it afterwards.
    call.db.inTransaction([&] {
        id = call.db
                 .run(QStringLiteral(
                          "INSERT INTO products (org_id, code, name, category_id, unit_id, tax_group_id,"
                          " barcode, code_uktzed, description, price, created_by, modified_by,"
                          " created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {call.orgId, takeProductCode(call), product->name, product->categoryId, product->unitId,
                       product->taxGroupId, product->barcode, product->codeUktzed, product->description,
                       product->price, call.accountId, call.accountId, now, now})
                 .lastInsertId()
                 .toLongLong();
    });
    // Read back from the table, so the till receives the resolved unit and tax group and the
    // column defaults, in the same shape as a catalogue element.
    return Outcome::successJson(productJson(call.db, call.orgId, id));
}

Outcome updateProduct(const Call &call) {
    QString refusal;
    // The form's members plus the code that names the product to change.
    std::vector<const char *> members = {"code"};
    members.insert(members.end(), kProductMembers.begin(), kProductMembers.end());
    const auto texts = QueryTexts::read(kUpdate, call.q, members, &refusal);
    const auto product = texts ? productInput(call, *texts, &refusal) : std::nullopt;
    if (!product)
        return Outcome::refusal(refusal);
    const QString code = (*texts)["code"];
    // Deleted goods have status '0' and are not found here, so an update cannot reach them. The
    // organisation is part of the condition because a code is counted per organisation.
    const QVariant id = firstValue(
        call.db.run(QStringLiteral("SELECT id FROM products WHERE org_id = ? AND code = ? AND status = '1'"),
                    {call.orgId, code}));
    if (id.isNull())
        return Outcome::refusal(notFound(code));
    // The id was just found within the caller's organisation, so it is enough as the condition.
    // Every form field is overwritten: an empty unit or tax group text stores the default that
    // unitOf or taxGroupOf chose, not the former value.
    call.db.run(
        QStringLiteral("UPDATE products SET name = ?, price = ?, category_id = ?, description = ?,"
                       " unit_id = ?, barcode = ?, tax_group_id = ?, code_uktzed = ?, modified_by = ?,"
                       " modified_at = ? WHERE id = ?"),
        {product->name, product->price, product->categoryId, product->description, product->unitId,
         product->barcode, product->taxGroupId, product->codeUktzed, call.accountId, input::timestamp(), id});
    return Outcome::successJson(productJson(call.db, call.orgId, id.toLongLong()));
}

// The product stays, marked deleted, for the stock movements and checks that name it.
Outcome deleteProduct(const Call &call) {
    QString refusal;
    const auto texts = QueryTexts::read(kDelete, call.q, {"code"}, &refusal);
    if (!texts)
        return Outcome::refusal(refusal);
    const QString code = (*texts)["code"];
    // One statement both finds and marks the product. The status condition makes a second deletion
    // of the same code match no row, so it is answered with the not-found refusal and leaves the
    // first deletion's account and time as they were.
    const QSqlQuery deleted =
        call.db.run(QStringLiteral("UPDATE products SET status = '0', modified_by = ?, modified_at = ?"
                                   " WHERE org_id = ? AND code = ? AND status = '1'"),
                    {call.accountId, input::timestamp(), call.orgId, code});
    if (deleted.numRowsAffected() == 0)
        return Outcome::refusal(notFound(code));
    return Outcome::success(1);
}

} // namespace

void addCatalogueOperations(OperationTable &table) {
    // Shared with the handler, so the kept answers outlive this function and serve later calls.
    // The changing operations need no access to it, since the revision in the database tells when
    // an answer is out of date.
    auto answers = std::make_shared<CatalogueAnswers>();
    table.add(kCatalogue, KeyRule::SignedIn,
              [answers](const Call &call) { return listProducts(*answers, call); });
    table.add(kCategories, KeyRule::SignedIn, listCategories);
    table.add(kAdd, KeyRule::SignedIn, addProduct, Effect::Changes);
    table.add(kUpdate, KeyRule::SignedIn, updateProduct, Effect::Changes);
    table.add(kDelete, KeyRule::SignedIn, deleteProduct, Effect::Changes);
}

} // namespace tovira::backoffice
