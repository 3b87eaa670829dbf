/*
 * Turns the JSON of a check into records and builds the JSON that a sale sends. Reading takes one
 * FieldReader per object through key tables, with separate functions for lists and for values that
 * have their own rule; the reader keeps the first failure and result() drops a half-filled record,
 * so the order of the reads decides which bad key is reported. Writing starts with the goods
 * lines, where LineWriter turns texts into figures and can fail, and goes on to the payments,
 * which cannot. The written keys differ from the read ones, so the two directions are not
 * inverses.
 */
#include "models/check.h"

#include "text/jsonText.h"
#include "text/numberText.h"

#include <boost/json/array.hpp>

namespace tovira {

using fields::FieldReader;
using fields::jsonText;
using fields::TextField;

namespace {

// Split from the tail so that "excise_labels", which has its own rule, is read between the two. An
// entry without a member is still checked: a number under "id" spoils the line although the value
// is not kept.
constexpr TextField<SaleProduct> saleProductHead[] = {
    {"code", &SaleProduct::code},
    {"id"},
    {"product_name", &SaleProduct::product_name},
    {"quantity", &SaleProduct::quantity},
    {"discount_sum", &SaleProduct::discount_sum},
    {"barcode", &SaleProduct::barcode},
};

// After "excise_labels".
constexpr TextField<SaleProduct> saleProductTail[] = {
    {"uktzed", &SaleProduct::uktzed},
    {"unit_id", &SaleProduct::unit_id},
    {"units_name", &SaleProduct::units_name},
    {"units_code", &SaleProduct::units_code},
    {"letters", &SaleProduct::letters},
    {"is_weight", &SaleProduct::is_weight},
    {"is_refund", &SaleProduct::is_refund},
    {"categoryId"},
    {"description"},
    {"cur_adr_ostatok"},
    {"minimum_stock"},
    {"track"},
    {"cost"},
    {"price", &SaleProduct::price},
    {"priceRetail"},
    {"priceRetailUAH"},
    {"product", &SaleProduct::product},
    {"tax_group", &SaleProduct::tax_group},
    {"status"},
    {"created_by"},
    {"modified_by"},
    {"created_date_time"},
    {"modified_date_time"},
    {"org_id"},
};

// After "pay_code".
constexpr TextField<Payment> paymentFields[] = {
    {"value", &Payment::value},
    {"label", &Payment::label},
    {"fiscal", &Payment::fiscal},
    {"provided", &Payment::provided},
    {"remains", &Payment::remains},
    {"name", &Payment::name},
    {"acquirenm", &Payment::acquirenm},
    {"acquiretransid", &Payment::acquiretransid},
    {"ptksnm"},
    {"acquirepn"},
    {"deviceid", &Payment::deviceid},
    {"epzdetails", &Payment::epzdetails},
    {"authcd", &Payment::authcd},
    {"terminalnum"},
    {"terminaladdr"},
    {"opernum"},
    {"opersysnum"},
    {"commission"},
    {"date"},
    {"time"},
};

// Entries without a member can still fail the tax, and through it the whole check: a number under
// "turnover" of the first tax is reported as "taxes[0].turnover: a number where a text was
// expected".
constexpr TextField<Tax> taxFields[] = {
    {"id"},
    {"rro_stock_id"},
    {"datetime"},
    {"type"},
    {"name", &Tax::name},
    {"letter", &Tax::letter},
    {"prc", &Tax::prc},
    {"sign"},
    {"turnover"},
    {"turnoverdiscount"},
    {"sourcesum"},
    {"sum", &Tax::sum},
    {"org_id"},
};

// Before "is_refund".
constexpr TextField<Check> checkHead[] = {
    {"id"},
    {"guid", &Check::guid},
    {"sale_u_id"},
    {"client_id", &Check::client_id},
    {"name"},
    {"phone", &Check::phone},
    {"email", &Check::email},
    {"subtotal", &Check::subtotal},
    {"total_discount", &Check::total_discount},
    {"percentage"},
    {"total"},
    {"cash"},
    {"card"},
    {"check"},
    {"voucher"},
    {"store_credit"},
    {"paytm"},
};

// After "is_refund". "numfiscal" and "cashdesknum" are held to the rule twice, as the back office's
// own reader does; only the second reading is kept.
constexpr TextField<Check> checkTail[] = {
    {"refund_from", &Check::refund_from},
    {"refund_from_fiscal", &Check::refund_from_fiscal},
    {"pay_later"},
    {"other"},
    {"change"},
    {"store_u_id"},
    {"status"},
    {"created_by"},
    {"modified_by"},
    {"created_date_time"},
    {"modified_date_time"},
    {"rro_shift"},
    {"operation_type", &Check::operation_type},
    {"cat"},
    {"comment", &Check::comment},
    {"ticket_id"},
    {"partner_id"},
    {"sum", &Check::sum},
    {"paytype"},
    {"user"},
    {"created"},
    {"offline"},
    {"ordertaxnum", &Check::ordertaxnum},
    {"numfiscal"},
    {"cashdesknum"},
    {"prro_result_if_error"},
    {"local_link", &Check::local_link},
    {"local_link_qr_base64", &Check::local_link_qr_base64},
    {"orgnm", &Check::orgnm},
    {"pointaddr", &Check::pointaddr},
    {"pointnm", &Check::pointnm},
    {"cashier", &Check::cashier},
    {"qr_base64"},
    {"tin", &Check::tin},
    {"ipn", &Check::ipn},
    {"cashdesknum", &Check::cashdesknum},
    {"numfiscal", &Check::numfiscal},
    {"ordernum", &Check::ordernum},
    {"ordertime", &Check::ordertime},
    {"orderdate", &Check::orderdate},
    {"rro_check"},
    {"fiscal_link", &Check::fiscal_link},
};

// The value a JSON text holds, for members that may arrive encoded as text. Nothing, with a
// failure at `key`, when the text is not JSON.
std::optional<boost::json::value> decodedText(FieldReader &reader, std::string_view key,
                                              const boost::json::string &text) {
    std::string reason;
    auto decoded = json::parse(std::string_view(text.data(), text.size()), &reason);
    // The failure is recorded here, so callers only have to return when they get nothing.
    if (!decoded)
        reader.fail(key, QStringLiteral("a text that is not JSON (") + QString::fromStdString(reason) + u')');
    return decoded;
}

// Goods lines or payments: an array, or a JSON text holding one; missing, null, "" and an empty
// object give none. A non-empty object, a number, a boolean, or a text holding a text, spoil the
// check.
template <typename Record, typename Read>
void readEmbeddedList(FieldReader &reader, std::string_view key, QList<Record> &into, Read read) {
    const boost::json::value *value = reader.find(key);
    // find() also works after a failure, so ok() has to be asked here to keep later lists from
    // being read for a check that is already spoilt.
    if (!reader.ok() || !value || value->is_null())
        return;
    // Declared outside the branch because `value` may point into it until the end of the function.
    std::optional<boost::json::value> decoded;
    if (const auto *text = value->if_string()) {
        if (text->empty())
            return;
        decoded = decodedText(reader, key, *text);
        if (!decoded)
            return;
        // One level of encoding is unwrapped, no more: a text whose content is itself a quoted
        // "[]" is refused here, with a message that tells it apart from a plain wrong kind.
        if (decoded->is_string())
            return reader.fail(key, QStringLiteral("a text holding a text where an array was expected"));
        value = &*decoded;
    }
    // Tested after decoding, so the texts "null" and "{}" give no records just as the bare values
    // do. `into` is left as the caller passed it.
    if (value->is_null() || (value->is_object() && value->get_object().empty()))
        return;
    if (!value->is_array())
        return reader.fail(key, fields::wrongKind(value->kind(), QStringLiteral("an array")));
    QString innerError;
    // The records' own message is collected apart and gets the key in front: "[2].price: ..."
    // becomes "sales[2].price: ...". `into` is replaced only when every element was read.
    if (auto records = fields::readArray<Record>(value->get_array(), read, &innerError))
        into = std::move(*records);
    else
        reader.failNested(key, innerError);
}

// Taxes: a non-empty array, or a non-empty JSON text holding one; anything else gives none. A text
// that is not JSON, or a tax that cannot be read, spoils the check.
void readTaxes(FieldReader &reader, QList<Tax> &into) {
    const boost::json::value *value = reader.find("taxes");
    if (!reader.ok() || !value)
        return;
    std::optional<boost::json::value> decoded;
    if (const auto *text = value->if_string()) {
        // An empty text ends the read without a failure, while a text that cannot be decoded ends
        // it with the failure decodedText has just recorded.
        if (text->empty() || !(decoded = decodedText(reader, "taxes", *text)))
            return;
        value = &*decoded;
    }
    // Applies to the decoded value as well, so the text "5" or a text holding a text means no
    // taxes here, where readEmbeddedList would fail the check.
    if (!value->is_array() || value->get_array().empty())
        return;
    QString innerError;
    if (auto taxes = fields::readArray<Tax>(value->get_array(), &Tax::fromJson, &innerError))
        into = std::move(*taxes);
    else
        reader.failNested("taxes", innerError);
}

// Excise labels: the text form of each element of an array, or of an array held in a non-empty
// JSON text; anything else gives none.
void readExciseLabels(FieldReader &reader, QStringList &into) {
    const boost::json::value *value = reader.find("excise_labels");
    if (!reader.ok() || !value)
        return;
    std::optional<boost::json::value> decoded;
    if (const auto *text = value->if_string()) {
        if (text->empty() || !(decoded = decodedText(reader, "excise_labels", *text)))
            return;
        // Stricter than the test on a bare value below: the text "{}" fails the line with "a text
        // holding an object where an array was expected", while a bare {} is passed over and
        // leaves the list empty.
        if (!decoded->is_array())
            return reader.fail("excise_labels",
                               QStringLiteral("a text holding ") +
                                   fields::wrongKind(decoded->kind(), QStringLiteral("an array")));
        value = &*decoded;
    }
    if (!value->is_array())
        return;
    // textForm accepts every kind, so no label can fail the line: 12 becomes "12" and null becomes
    // "null".
    for (const boost::json::value &label : value->get_array())
        into.append(fields::textForm(&label));
}

// Any value: true exactly for the text "true".
bool isTextTrue(const boost::json::value *value) {
    // The JSON boolean true is not a text and so gives false. No kind of value is a failure here.
    return value && value->is_string() && value->get_string() == "true";
}

// The payment code, as the text form of its value read as an integer; it must be there.
void readPayCode(FieldReader &reader, qint64 &into) {
    const boost::json::value *value = reader.find("pay_code");
    if (!reader.ok())
        return;
    // The ordinary text rule would turn a missing key or null into ""; a payment without a code
    // has to fail instead.
    if (!value || value->is_null())
        return reader.fail("pay_code", QStringLiteral("missing where an integer was expected"));
    // Going through the text form lets the number 4 and the text "4" both give 4. A double such as
    // 4.0 becomes "4.0" and is refused for its point.
    const QString text = fields::textForm(value);
    if (const auto code = fields::parseInteger(text))
        into = *code;
    else
        reader.fail("pay_code", u'"' + text + QStringLiteral("\" is not an integer"));
}

// Writing a line: each conversion either fills its member or records the first failure.
class LineWriter {
public:
    // `error` may be null; ok() then still tells that a conversion failed, just without the
    // reason.
    explicit LineWriter(QString *error)
        : m_error(error) {}

    // Gives nothing only after recording a failure, so once ok() holds at the end the result can
    // be dereferenced.
    std::optional<QString> fixed(std::string_view key, const QString &text, int decimals) {
        if (const auto value = num::parse(text))
            return num::fixed(*value, decimals);
        fail(key, u'"' + text + QStringLiteral("\" is not a number"));
        return std::nullopt;
    }
    // Above 0: the amount with two decimals; 0 or below: null.
    boost::json::value discount(const QString &text) {
        // Null comes back in two cases: for an amount of 0 or below, which is valid, and for a
        // text that is not a number, which is a failure. Only ok() tells them apart.
        const auto value = num::parse(text);
        if (!value)
            fail("discount_sum", u'"' + text + QStringLiteral("\" is not a number"));
        if (value && *value > 0)
            return jsonText(num::fixed(*value, 2));
        return nullptr;
    }
    // The null returned on failure is a placeholder; callers must ask ok() before they use the
    // value.
    boost::json::value integer(std::string_view key, const QString &text) {
        if (const auto value = fields::parseInteger(text))
            return *value;
        fail(key, u'"' + text + QStringLiteral("\" is not an integer"));
        return nullptr;
    }
    bool ok() const { return m_ok; }

private:
    void fail(std::string_view key, const QString &reason) {
        // Conversions go on after a failure, so the message is written only while m_ok still
        // holds; a later bad field cannot replace the first reason.
        if (m_ok && m_error)
            *m_error = fields::textFromUtf8(key) + QStringLiteral(": ") + reason;
        m_ok = false;
    }

    QString *m_error;
    bool m_ok = true;
};

// The texts are made in the array's own storage so that emplace_back can take over their buffers;
// Boost.JSON copies a string when the storages differ.
boost::json::array textArray(const QStringList &texts, const boost::json::storage_ptr &storage) {
    boost::json::array array(storage);
    array.reserve(std::size_t(texts.size()));
    for (const QString &text : texts)
        array.emplace_back(jsonText(text, storage));
    return array;
}

// The goods lines written one after another; nothing at the first that cannot be.
std::optional<boost::json::array> linesJson(const QList<SaleProduct> &lines, QString *error,
                                            const boost::json::storage_ptr &storage) {
    boost::json::array array(storage);
    array.reserve(std::size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Collected even when the caller wants no message; the path is built outwards from it,
        // first the index and then the key, as in `sales[2].price: "abc" is not a number`.
        QString lineError;
        auto line = lines[i].toJson(&lineError, storage);
        if (!line) {
            if (error)
                *error = fields::underKey("sales", fields::underIndex(std::size_t(i), lineError));
            return std::nullopt;
        }
        array.emplace_back(std::move(*line));
    }
    return array;
}

} // namespace

std::optional<SaleProduct> SaleProduct::fromJson(const boost::json::object &object, QString *error) {
    SaleProduct line;
    FieldReader reader(object, error);
    // The three reads follow the order head, labels, tail. With a bad "barcode" and a bad "price"
    // in one line, "barcode" is the one reported.
    reader.texts<SaleProduct>(line, saleProductHead);
    readExciseLabels(reader, line.excise_labels);
    reader.texts<SaleProduct>(line, saleProductTail);
    return reader.result(std::move(line));
}

std::optional<boost::json::object> SaleProduct::toJson(QString *error,
                                                       boost::json::storage_ptr storage) const {
    LineWriter writer(error);
    // All conversions run before the object is built, and their order settles which bad field is
    // named: quantity, discount, price, commodity code, unit, tax group.
    const auto quantityText = writer.fixed("quantity", quantity, 3);
    boost::json::value discount = writer.discount(discount_sum);
    const auto priceText = writer.fixed("price", price, 2);
    // An empty commodity code is valid and goes out as "", but integer() would refuse an empty
    // text, so it is kept away from it. A non-empty code goes out as a number.
    boost::json::value uktzedValue =
        uktzed.isEmpty() ? boost::json::value(boost::json::string()) : writer.integer("uktzed", uktzed);
    boost::json::value unitId = writer.integer("unit_id", unit_id);
    boost::json::value taxGroup = writer.integer("tax_group", tax_group);
    // The dereferences of quantityText and priceText below depend on this return.
    if (!writer.ok())
        return std::nullopt;
    // Room for exactly the 15 members set below; update the count with the members, as growing the
    // object would leave the old block behind in a monotonic storage.
    boost::json::object line(15, storage);
    // The keys cross over here: what was read from "code" leaves as "product_code", and what was
    // read from "product" leaves as "code".
    line["product_code"] = jsonText(code, storage);
    line["name"] = jsonText(product_name, storage);
    line["quantity"] = jsonText(*quantityText, storage);
    // The discount text was made in the default storage. Boost.JSON copies on a move between
    // different storages, so the finished line still lies wholly in `storage`.
    line["discount_sum"] = std::move(discount);
    line["price"] = jsonText(*priceText, storage);
    line["code"] = jsonText(product, storage);
    line["barcode"] = jsonText(barcode, storage);
    line["code_uktzed"] = std::move(uktzedValue);
    line["unit_id"] = std::move(unitId);
    line["units_name"] = jsonText(units_name, storage);
    line["units_code"] = jsonText(units_code, storage);
    line["is_weight"] = jsonText(is_weight, storage);
    line["is_refund"] = jsonText(is_refund, storage);
    line["tax_group"] = std::move(taxGroup);
    line["excise_labels"] = textArray(excise_labels, storage);
    return line;
}

std::optional<Payment> Payment::fromJson(const boost::json::object &object, QString *error) {
    Payment payment;
    FieldReader reader(object, error);
    // Read ahead of the table, so a bad payment code is reported before any other bad field of the
    // payment.
    readPayCode(reader, payment.pay_code);
    reader.texts<Payment>(payment, paymentFields);
    return reader.result(std::move(payment));
}

// Texts are passed on unconverted, which is why this cannot fail, unlike a goods line. The
// payment's own `name` goes into the nested "paysys" object, not beside "label".
boost::json::object Payment::toJson(boost::json::storage_ptr storage) const {
    boost::json::object paysys(6, storage);
    paysys["name"] = jsonText(name, storage);
    paysys["acquirenm"] = jsonText(acquirenm, storage);
    paysys["acquiretransid"] = jsonText(acquiretransid, storage);
    paysys["epzdetails"] = jsonText(epzdetails, storage);
    paysys["authcd"] = jsonText(authcd, storage);
    paysys["deviceid"] = jsonText(deviceid, storage);
    boost::json::object payment(7, storage);
    // Sent as a JSON number, while the amounts next to it stay texts.
    payment["pay_code"] = pay_code;
    payment["value"] = jsonText(value, storage);
    payment["label"] = jsonText(label, storage);
    payment["fiscal"] = jsonText(fiscal, storage);
    payment["provided"] = jsonText(provided, storage);
    payment["remains"] = jsonText(remains, storage);
    payment["paysys"] = std::move(paysys);
    return payment;
}

// Plain text fields need no reader of their own here. Taxes are only read: Check::toJson does not
// send them.
std::optional<Tax> Tax::fromJson(const boost::json::object &object, QString *error) {
    return fields::readTextRecord(object, taxFields, error);
}

std::optional<Check> Check::fromJson(const boost::json::object &object, QString *error) {
    Check check;
    FieldReader reader(object, error);
    // The nested lists come first, so a bad goods line hides any failure in the check's own
    // fields. Once one step fails, the list and table reads after it do nothing.
    readEmbeddedList(reader, "sales", check.sales, &SaleProduct::fromJson);
    readEmbeddedList(reader, "payments", check.payments, &Payment::fromJson);
    readTaxes(reader, check.taxes);
    reader.texts<Check>(check, checkHead);
    // Reads past the failure state, which does no harm because result() drops the check when an
    // earlier step failed. A number or boolean here gives false and spoils nothing.
    check.is_refund = isTextTrue(reader.find("is_refund"));
    reader.texts<Check>(check, checkTail);
    return reader.result(std::move(check));
}

// Goods lines are the only part that can fail, so they are built before anything else. Everything
// is made in the one `storage`; a memory resource passed by plain pointer is not owned by it and
// must outlive the returned object.
std::optional<boost::json::object> Check::toJson(QString *error, boost::json::storage_ptr storage) const {
    auto lines = linesJson(sales, error, storage);
    if (!lines)
        return std::nullopt;
    boost::json::array paymentArray(storage);
    paymentArray.reserve(std::size_t(payments.size()));
    for (const Payment &payment : payments)
        paymentArray.emplace_back(payment.toJson(storage));
    // Not being an integer is no failure here: "17" is sent as the number 17, while "" or "A17" is
    // sent as "".
    const auto clientId = fields::parseInteger(client_id);

    boost::json::object check(13, storage);
    check["orgnm"] = jsonText(orgnm, storage);
    check["name"] = jsonText(subtotal, storage);
    check["is_refund"] = is_refund;
    check["refund_from"] = jsonText(refund_from, storage);
    check["refund_from_fiscal"] = jsonText(refund_from_fiscal, storage);
    check["comment"] = jsonText(comment, storage);
    check["send_sms"] = jsonText(phone, storage);
    check["send_email"] = jsonText(email, storage);
    check["client_id"] = clientId ? boost::json::value(*clientId) : boost::json::value(boost::json::string());
    // Moved without copying the lines, since both sides use the same storage; the same holds for
    // the payments.
    check["sales"] = std::move(*lines);
    check["payments"] = std::move(paymentArray);
    check["local_link"] = jsonText(local_link, storage);
    check["operation_type"] = jsonText(operation_type, storage);
    return check;
}

} // namespace tovira
