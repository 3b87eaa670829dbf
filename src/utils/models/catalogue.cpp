/*
 * Turns back-office answers into goods, categories, customers and stock or balance movements, and
 * writes a product out again as diagnostic JSON. Each record has a table of text keys: those with
 * a member fill it, the others are checked and dropped. A list wrapper hands the reader of its
 * element type to readWrapper(), which applies it to what "data" holds. Product needs a step more
 * than the other records, because its picture becomes an address on a host the caller supplies.
 */
#include "models/catalogue.h"

#include "text/numberText.h"

#include <cmath>

namespace tovira {

using fields::FieldReader;
using fields::jsonText;
using fields::ListShape;
using fields::parseInteger;
using fields::readWrapper;
using fields::TextField;

namespace {

// "image" is not listed, as its text has to be combined with the image host. Of the two prices
// `priceRetailUAH` is kept, while "priceRetail" is checked and left out.
constexpr TextField<Product> productFields[] = {
    {"code", &Product::code},
    {"id", &Product::id},
    {"name", &Product::name},
    {"quantity", &Product::quantity},
    {"barcode", &Product::barcode},
    {"excise_labels"},
    {"code_uktzed", &Product::code_uktzed},
    {"unit_id", &Product::unit_id},
    {"units_name", &Product::units_name},
    {"units_code", &Product::units_code},
    {"is_weight", &Product::is_weight},
    {"is_refund", &Product::is_refund},
    {"categoryId", &Product::categoryId},
    {"description", &Product::description},
    {"cur_adr_ostatok", &Product::cur_adr_ostatok},
    {"minimum_stock", &Product::minimum_stock},
    {"track", &Product::track},
    {"cost", &Product::cost},
    {"priceRetailUAH", &Product::priceRetailUAH},
    {"priceRetail"},
    {"tax_group", &Product::tax_group},
    {"status"},
    {"created_by"},
    {"modified_by"},
    {"created_date_time"},
    {"modified_date_time"},
    {"org_id"},
};

// "parent" is dropped, so the categories come out as a flat list without their nesting.
constexpr TextField<Category> categoryFields[] = {
    {"id", &Category::id},
    {"name", &Category::name},
    {"global_id"},
    {"org_id"},
    {"active"},
    {"created_by"},
    {"parent"},
    {"image"},
    {"order"},
};

constexpr TextField<Customer> customerFields[] = {
    {"id", &Customer::id},
    {"name", &Customer::name},
    {"tel", &Customer::tel},
    {"email", &Customer::email},
    {"amount", &Customer::amount},
    {"discount", &Customer::discount},
    {"card", &Customer::card},
    {"store_u_id"},
    {"status"},
    {"created_by"},
    {"modified_by"},
    {"created_date_time"},
    {"modified_date_time"},
};

// "product_u_id" is dropped, so a movement no longer says which product it belongs to; the caller
// has to know that from its request.
constexpr TextField<ProductStock> productStockFields[] = {
    {"quantity", &ProductStock::quantity},
    {"type", &ProductStock::type},
    {"sale_u_id", &ProductStock::sale_u_id},
    {"created_date_time", &ProductStock::created_date_time},
    {"id"},
    {"product_u_id"},
    {"total"},
    {"store_u_id"},
    {"status"},
    {"created_by"},
    {"modified_by"},
    {"modified_date_time"},
};

// No key has a member, so CustomerAmount is empty and two of them always compare equal; two
// CustomerAmounts are equal when their counts match.
constexpr TextField<CustomerAmount> customerAmountFields[] = {
    {"id"},
    {"customer_u_id"},
    {"amount"},
    {"type"},
    {"store_u_id"},
    {"sale_u_id"},
    {"status"},
    {"created_by"},
    {"modified_by"},
    {"created_date_time"},
    {"modified_date_time"},
};

// A decimal text written again with three decimals, or nothing when it is not a number.
std::optional<QString> threeDecimals(const QString &text) {
    // "2.5" becomes "2.500". Text that does not parse gives nothing, which lets toJson() give up
    // instead of writing a false zero.
    const auto value = num::parse(text);
    return value ? std::optional(num::fixed(*value, 3)) : std::nullopt;
}

} // namespace

std::span<const TextField<Product>> Product::textFields() {
    return productFields;
}

std::optional<Product> Product::fromJson(const boost::json::object &object, const QUrl &imageHost,
                                         QString *error) {
    Product product;
    FieldReader reader(object, error);
    reader.texts(product, textFields());
    QString image;
    // Read into a local text because the member holds the finished address, not the value that was
    // sent.
    reader.text("image", image);
    product.image = fields::imageAddress(imageHost, image);
    return reader.result(std::move(product));
}

std::optional<boost::json::object> Product::toJson() const {
    const auto quantityText = threeDecimals(quantity);
    const auto priceText = threeDecimals(priceRetailUAH);
    const auto unitId = parseInteger(unit_id);
    // The three conversions come before the object is built, so a caller gets a complete object or
    // none.
    if (!quantityText || !priceText || !unitId)
        return std::nullopt;
    boost::json::object object;
    object["id"] = jsonText(code);
    object["name"] = jsonText(name);
    object["quantity"] = jsonText(*quantityText);
    object["price"] = jsonText(*priceText);
    object["code"] = jsonText(code);
    object["barcode"] = jsonText(barcode);
    // Written as a number, unlike quantity and price: "2", "10.5" and unit "7" give the texts
    // "2.000" and "10.500" but the number 7.
    object["unit_id"] = *unitId;
    object["units_name"] = jsonText(units_name);
    object["units_code"] = jsonText(units_code);
    object["is_weight"] = jsonText(is_weight);
    object["is_refund"] = jsonText(is_refund);
    object["tax_group"] = jsonText(tax_group);
    return object;
}

std::optional<Products> Products::fromJson(const boost::json::object &answer, const QUrl &imageHost,
                                           QString *error) {
    // Adds the image host to the two arguments that readWrapper() passes. The host is captured by
    // reference, so the lambda must not be kept beyond this call.
    const auto readProduct = [&imageHost](const boost::json::object &object, QString *productError) {
        return Product::fromJson(object, imageHost, productError);
    };
    return readWrapper<Products>(answer, ListShape::Array, readProduct, error);
}

boost::json::object Products::toJson() const {
    return {{"products", data.size()}};
}

std::span<const TextField<Category>> Category::textFields() {
    return categoryFields;
}

std::optional<Category> Category::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, categoryFields, error);
}

std::optional<Categories> Categories::fromJson(const boost::json::object &answer, QString *error) {
    // The categories are the member values of an object, while the other lists here are arrays. A
    // category's `id` comes from its own "id" key, not from the member name.
    return readWrapper<Categories>(answer, ListShape::MemberValues, &Category::fromJson, error);
}

std::span<const TextField<Customer>> Customer::textFields() {
    return customerFields;
}

std::optional<Customer> Customer::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, customerFields, error);
}

std::optional<Customers> Customers::fromJson(const boost::json::object &answer, QString *error) {
    return readWrapper<Customers>(answer, ListShape::Array, &Customer::fromJson, error);
}

std::optional<ProductStock> ProductStock::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, productStockFields, error);
}

std::optional<ProductStocks> ProductStocks::fromJson(const boost::json::object &answer, QString *error) {
    return readWrapper<ProductStocks>(answer, ListShape::Array, &ProductStock::fromJson, error);
}

std::optional<CustomerAmount> CustomerAmount::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, customerAmountFields, error);
}

std::optional<CustomerAmounts> CustomerAmounts::fromJson(const boost::json::object &answer, QString *error) {
    // Each movement is still read in full, so a broken field in one fails the list, although
    // nothing but the count is left of them.
    return readWrapper<CustomerAmounts>(answer, ListShape::Array, &CustomerAmount::fromJson, error);
}

} // namespace tovira
