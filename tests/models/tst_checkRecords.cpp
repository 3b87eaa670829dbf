/*
 * Checks how checks, history-list sales and shifts are read from JSON, and how checks, their goods
 * lines and shifts are written back. For reading, readRecord picks the record type by name and
 * flattens the result into a map of field names to texts; readingRules then compares just the
 * pairs that a table row lists, or the start of the error message. For writing, the other tests
 * read or build a record, call toJson and compare the serialised text in stored order. A field
 * absent from the flattening helpers cannot be expected by a row, as it would compare as
 * "(missing)".
 */
#include "models/check.h"
#include "models/sale.h"
#include "models/shift.h"
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QMap>
#include <QTest>
#include <boost/json/parse.hpp>

using namespace tovira;

namespace {

// A record flattened to "field" = text pairs ("sales" = the number of lines, "sales[0].code" = ...),
// so that one table can state what any record must hold.
using Fields = QMap<QString, QString>;

// The outer document must always be valid, because boost::json::parse throws before any record is
// read. Rows that want broken JSON therefore place it inside a text member.
boost::json::object objectOf(const QString &json) {
    return boost::json::parse(json.toStdString()).as_object();
}

template <typename Record>
void putList(Fields &fields, const QString &name, const QList<Record> &list,
             void (*put)(Fields &, const QString &, const Record &)) {
    // The size is stored under the bare name even when it is 0, so a row can demand an empty list
    // with "sales=0".
    fields[name] = QString::number(list.size());
    // The prefix ends with a dot and `put` appends the field name to it: for "sales" and i = 1 the
    // keys start with "sales[1].".
    for (qsizetype i = 0; i < list.size(); ++i)
        put(fields, QStringLiteral("%1[%2].").arg(name).arg(i), list[i]);
}

void putLine(Fields &f, const QString &at, const SaleProduct &l) {
    // Names and values are paired by position, so a new field has to go into both lists at the
    // same place.
    const QStringList names{"code",      "product_name", "quantity",   "discount_sum", "barcode",
                            "uktzed",    "unit_id",      "units_name", "units_code",   "letters",
                            "is_weight", "is_refund",    "price",      "product",      "tax_group"};
    const QStringList values{l.code,      l.product_name, l.quantity,   l.discount_sum, l.barcode,
                             l.uktzed,    l.unit_id,      l.units_name, l.units_code,   l.letters,
                             l.is_weight, l.is_refund,    l.price,      l.product,      l.tax_group};
    for (qsizetype i = 0; i < names.size(); ++i)
        f[at + names[i]] = values[i];
    // The labels are a list, so they are joined into one text: AB1 and CD2 become "AB1|CD2", and
    // no labels give an empty text.
    f[at + "excise_labels"] = l.excise_labels.join(u'|');
}

void putPayment(Fields &f, const QString &at, const Payment &p) {
    // pay_code is a number in the record, unlike the other fields, and is turned into text here so
    // that it fits the map.
    f[at + "pay_code"] = QString::number(p.pay_code);
    // These two lists are paired by position in the same way as in putLine.
    const QStringList names{"value",     "label",          "fiscal",   "provided",   "remains", "name",
                            "acquirenm", "acquiretransid", "deviceid", "epzdetails", "authcd"};
    const QStringList values{p.value,     p.label,          p.fiscal,   p.provided,   p.remains, p.name,
                             p.acquirenm, p.acquiretransid, p.deviceid, p.epzdetails, p.authcd};
    for (qsizetype i = 0; i < names.size(); ++i)
        f[at + names[i]] = values[i];
}

void putTax(Fields &f, const QString &at, const Tax &t) {
    f[at + "name"] = t.name;
    f[at + "letter"] = t.letter;
    f[at + "prc"] = t.prc;
    f[at + "sum"] = t.sum;
}

void putPay(Fields &f, const QString &at, const Pay &p) {
    f[at + "label"] = p.label;
    f[at + "value"] = p.value;
}

void putSale(Fields &f, const QString &at, const Sale &sale) {
    // Walks the record's own key table, so a new entry there that has a member shows up without a
    // change here. Entries with a null member have no field behind them and are skipped, because
    // reading through a null member pointer is undefined.
    for (const Sale::Key &key : Sale::keys())
        if (key.member)
            f[at + QString::fromUtf8(key.key.data(), qsizetype(key.key.size()))] = sale.*key.member;
}

// Takes the three lists, the refund flag and five texts. The remaining texts of a check are
// compared directly in checkReadFromTheBackOfficeIsWrittenBack.
Fields checkFields(const Check &c) {
    Fields f;
    putList<SaleProduct>(f, "sales", c.sales, putLine);
    putList<Payment>(f, "payments", c.payments, putPayment);
    putList<Tax>(f, "taxes", c.taxes, putTax);
    // The flag is spelt out as a word so that rows can write "is_refund=true".
    f["is_refund"] = c.is_refund ? "true" : "false";
    f["guid"] = c.guid;
    f["client_id"] = c.client_id;
    f["phone"] = c.phone;
    f["cashdesknum"] = c.cashdesknum;
    f["fiscal_link"] = c.fiscal_link;
    return f;
}

Fields shiftFields(const Shift &s) {
    Fields f;
    // The names are the JSON keys and have to stay in step with the values below.
    const QStringList names{"id",
                            "terminal_no",
                            "terminal_num_fiscal",
                            "terminal_fiscal_mode",
                            "deposit_total",
                            "withdraw_total",
                            "shift_fiscal",
                            "sales_total",
                            "return_total",
                            "cash_lefts",
                            "open",
                            "open_user",
                            "check_count"};
    const QStringList values{s.id,
                             s.terminal_no,
                             s.terminal_num_fiscal,
                             s.terminal_fiscal_mode,
                             s.deposit_total,
                             s.withdraw_total,
                             s.shift_fiscal,
                             s.sales_total,
                             s.return_total,
                             s.cash_lefts,
                             s.open,
                             s.open_user,
                             s.check_count};
    for (qsizetype i = 0; i < names.size(); ++i)
        f[names[i]] = values[i];
    // The two lists of totals are added after the plain texts. The second one is stored as
    // "return", its JSON key, while the C++ field is `returns` because return is a keyword.
    putList<Pay>(f, "sales", s.sales, putPay);
    putList<Pay>(f, "return", s.returns, putPay);
    return f;
}

// Lets one function handle records of different types: a readable record is passed through
// `flatten`, and an unreadable one stays empty so that the caller can tell it from a record
// without fields.
template <typename Record, typename Flatten>
std::optional<Fields> flattened(std::optional<Record> record, Flatten flatten) {
    return record ? std::optional(flatten(*record)) : std::nullopt;
}

// Reads `json` as the record named `record`: its fields, or nothing with the message in `*error`.
std::optional<Fields> readRecord(const QString &record, const QString &json, QString *error) {
    const boost::json::object object = objectOf(json);
    if (record == "check")
        return flattened(Check::fromJson(object, error), checkFields);
    // putSale expects a map and a prefix, so the lambda supplies an empty map and an empty prefix.
    // The keys of a single sale then have nothing in front of them.
    if (record == "sale")
        return flattened(Sale::fromJson(object, error), [](const Sale &s) {
            Fields f;
            putSale(f, "", s);
            return f;
        });
    // Here the sales are elements of "data", which gives keys such as "data[1].id".
    if (record == "sales")
        return flattened(Sales::fromJson(object, error), [](const Sales &s) {
            Fields f;
            putList<Sale>(f, "data", s.data, putSale);
            return f;
        });
    if (record == "shift")
        return flattened(Shift::fromJson(object, error), shiftFields);
    // A misspelt record name stops the program instead of looking like a refused document. qFatal
    // does not return, so the function needs no value here.
    qFatal("unknown record %s", qPrintable(record));
}

// "a=1", "b=x": what the table expects.
Fields expectedFields(const QStringList &pairs) {
    Fields f;
    for (const QString &pair : pairs) {
        // Splits at the first "=", so a value may contain further ones. Each pair needs at least
        // one: "sales[0].excise_labels=" demands an empty text.
        const qsizetype at = pair.indexOf(u'=');
        f[pair.left(at)] = pair.mid(at + 1);
    }
    return f;
}

// Used both as an array and, through withText, as the text of one, so that the two forms are held
// to the same expectations.
const QString twoLinesArray = R"([{"code": "A", "quantity": "3", "price": "10.00", "excise_labels": null},
    {"code": "C", "quantity": "0.350", "discount_sum": "3.1475853742669884", "unit_id": "2", "tax_group": "1"}])";
// Only the listed pairs are compared. They include the long discount, which must come through
// digit for digit, and the null labels, which must read as none.
const QStringList twoLinesRead{"sales=2",
                               "sales[0].code=A",
                               "sales[0].quantity=3",
                               "sales[0].excise_labels=",
                               "sales[1].code=C",
                               "sales[1].quantity=0.350",
                               "sales[1].discount_sum=3.1475853742669884",
                               "sales[1].unit_id=2"};

// `json` with `text` put in place of "@" as a JSON text.
QString withText(const char *json, const QString &text) {
    // Writing the text as a JSON string adds the quotes and escapes the ones inside, so [{"price":
    // 10}] arrives as one string value.
    const std::string quoted = json::write(boost::json::string(text.toStdString()), json::KeyOrder::AsStored);
    // Every "@" in the template is replaced, so a template may contain it only as the placeholder.
    return QString::fromUtf8(json).replace(u'@', QString::fromStdString(quoted));
}

// A line that toJson accepts: the quantity, discount and price are numeric texts, and the unit and
// tax group are integers. uktzed may stay empty. The writing tests spoil one field at a time.
SaleProduct cartLine() {
    SaleProduct line;
    line.code = "C";
    line.quantity = "0.350";
    line.discount_sum = "0";
    line.price = "89.90";
    line.unit_id = "2";
    line.tax_group = "1";
    return line;
}

// A check as the back office issues it, with a distinct value in every kept field. Slashes are
// escaped and the expected texts with "//" are plain literals: moc takes them for a comment in a
// raw literal.
const char *issuedCheck = R"({
    "sales": [{"code": "100234", "id": "9", "product_name": "Молоко «Галичина»", "quantity": "2",
               "discount_sum": "1.5", "barcode": "4820001234567", "excise_labels": ["AB1", "CD2"],
               "uktzed": "0401", "unit_id": "1", "units_name": "шт", "units_code": "2009", "letters": "А",
               "is_weight": "0", "is_refund": "0", "cost": "31.20", "price": "42.9", "priceRetailUAH": "42.90",
               "product": "100234", "tax_group": "7", "org_id": "517"}],
    "payments": [{"pay_code": 0, "value": "84.30", "label": "Готівка", "fiscal": "0", "provided": "100.00",
                  "remains": "15.70", "name": "", "acquirenm": "", "acquiretransid": "", "ptksnm": null,
                  "deviceid": "", "epzdetails": "", "authcd": "", "date": "2024-05-01"},
                 {"pay_code": "4", "value": "0.00", "label": "Картка", "fiscal": "1", "provided": "",
                  "remains": "", "name": "PrivatBank", "acquirenm": "ПриватБанк", "acquiretransid": "RRN-77",
                  "deviceid": "S1F2", "epzdetails": "5168****1234", "authcd": "A12"}],
    "taxes": [{"name": "ПДВ", "letter": "А", "prc": "20.00", "sum": "14.05"}],
    "id": "501", "guid": "g-501", "client_id": "42", "phone": "+380671112233", "email": "o@x.ua",
    "subtotal": "85.80", "total_discount": "1.50", "total": "84.30", "is_refund": "true",
    "refund_from": "g-400", "refund_from_fiscal": "F-400", "operation_type": "Возврат",
    "comment": "повернення", "sum": "84.30", "ordertaxnum": "TX-9", "local_link": "https:\/\/c.example/501",
    "local_link_qr_base64": "iVBOR", "orgnm": "ТОВ Крамниця", "pointaddr": "вул. Хрещатик, 1",
    "pointnm": "Крамниця №1", "cashier": "Олена", "tin": "1234567890", "ipn": "123456789012",
    "cashdesknum": "3", "numfiscal": "4000123", "ordernum": "77", "ordertime": "10:22:31",
    "orderdate": "01.05.2024", "fiscal_link": "https:\/\/tax.example/TX-9", "rro_check": null
})";

} // namespace

class TestCheckRecords : public QObject {
    Q_OBJECT
private slots:
    // `errorPath` empty: the record is read and holds every pair of `expected`; otherwise it is
    // unreadable and its message starts with `errorPath`.
    void readingRules_data() {
        // `expected` is left empty in the rows that must fail, since those are judged by the
        // message alone.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("errorPath");

        // Goods lines and payments: an array, or the JSON text of one, read the same.
        QTest::newRow("check sales as an array")
            << "check" << (R"({"sales": )" + twoLinesArray + "}") << twoLinesRead << "";
        // The same lines wrapped in a string must give the same record as the row above.
        QTest::newRow("check sales as a text")
            << "check" << withText(R"({"sales": @})", twoLinesArray) << twoLinesRead << "";
        // These seven documents all mean no lines, whether the emptiness is a missing member,
        // null, an empty container or a text that holds one.
        for (const char *empty : {R"({})", R"({"sales": null})", R"({"sales": ""})", R"({"sales": []})",
                                  R"({"sales": {}})", R"({"sales": "[]"})", R"({"sales": "{}"})"})
            QTest::addRow("check sales %s", empty) << "check" << empty << QStringList{"sales=0"} << "";
        // An object passes only while it is empty. With a member in it, it is refused and not
        // taken for a list of lines.
        QTest::newRow("check sales a non-empty object")
            << "check"
            << R"({"sales": {"1": {"code": "A"}}})" << QStringList() << "sales:";
        QTest::newRow("check sales a number") << "check"
                                              << R"({"sales": 2})" << QStringList() << "sales:";
        QTest::newRow("check sales a boolean") << "check"
                                               << R"({"sales": true})" << QStringList() << "sales:";
        // The text holds an array that is never closed. The outer document is valid, so the error
        // comes from reading "sales" and carries its path.
        QTest::newRow("check sales a text that is not JSON")
            << "check"
            << "{\"sales\": \"[{\"}" << QStringList() << "sales:";
        // The content of a text follows the same rule as a plain value: "{}" passes and a filled
        // object does not.
        QTest::newRow("check sales a text holding an object")
            << "check" << withText(R"({"sales": @})", R"({"code": "A"})") << QStringList() << "sales:";
        // Only one level of text is unpacked. The string here holds another string, and the "[]"
        // inside that one is not looked at.
        QTest::newRow("check sales a text holding a text")
            << "check" << withText(R"({"sales": @})", R"("[]")") << QStringList() << "sales:";
        QTest::newRow("check line not an object") << "check"
                                                  << R"({"sales": [{}, 5]})" << QStringList() << "sales[1]:";
        // Unpacking a text does not relax the types: the price in it must still be a text, and the
        // path is the same as for a plain array.
        QTest::newRow("check line price a number in a text")
            << "check" << withText(R"({"sales": @})", R"([{"price": 10}])") << QStringList()
            << "sales[0].price:";
        // "cost" has no field among those putLine lists, yet a number under it refuses the whole
        // check.
        QTest::newRow("check line kept-out key a number")
            << "check"
            << R"({"sales": [{"cost": 1}]})" << QStringList() << "sales[0].cost:";
        // Payments may come as a text too, and here pay_code is itself a text, which must give the
        // number 0.
        QTest::newRow("check payments as a text")
            << "check"
            << withText(R"({"payments": @})", R"([{"pay_code": "0", "value": "78.27", "module": ""}])")
            << QStringList{"payments=1", "payments[0].pay_code=0", "payments[0].value=78.27"} << "";
        // pay_code is required, in contrast to the texts, which may be missing.
        QTest::newRow("check payment without pay_code")
            << "check"
            << R"({"payments": [{"value": "1"}]})" << QStringList() << "payments[0].pay_code:";
        // Null is refused as well and must not turn into 0, which is a valid code.
        QTest::newRow("check payment pay_code null")
            << "check"
            << R"({"payments": [{"pay_code": null}]})" << QStringList() << "payments[0].pay_code:";
        QTest::newRow("check payment pay_code a number")
            << "check"
            << R"({"payments": [{"pay_code": 4}]})" << QStringList{"payments[0].pay_code=4"} << "";
        // The sign is allowed in the text form, so "-2" reads as -2.
        QTest::newRow("check payment pay_code a negative text")
            << "check"
            << R"({"payments": [{"pay_code": "-2"}]})" << QStringList{"payments[0].pay_code=-2"} << "";
        // Only whole numbers written without extras count. The list covers a word, an empty text,
        // decimals both as text and as number, a boolean, and a digit after a space.
        for (const char *code : {R"("x")", R"("")", R"("1.0")", "1.5", "true", R"(" 1")"})
            QTest::addRow("check payment pay_code %s", code)
                << "check" << QString(R"({"payments": [{"pay_code": %1}]})").arg(code) << QStringList()
                << "payments[0].pay_code:";
        // The payment has a valid pay_code, so the refusal can only come from the second key.
        QTest::newRow("check payment acquirer key a number")
            << "check"
            << R"({"payments": [{"pay_code": 1, "commission": 0.5}]})" << QStringList()
            << "payments[0].commission:";

        // Taxes: only a non-empty list counts; other shapes are no taxes, not an error.
        const QString oneTax =
            R"([{"name": "ПДВ", "letter": "А", "prc": "20", "sum": "14.05", "org_id": null}])";
        QTest::newRow("check taxes an array") << "check" << (R"({"taxes": )" + oneTax + "}")
                                              << QStringList{"taxes=1", "taxes[0].sum=14.05"} << "";
        // The unpacked text has to yield the same tax, including its Cyrillic letter.
        QTest::newRow("check taxes a text") << "check" << withText(R"({"taxes": @})", oneTax)
                                            << QStringList{"taxes=1", "taxes[0].letter=А"} << "";
        // A filled object and the number 3 are accepted here as no taxes, whereas the same shapes
        // under "sales" are errors.
        for (const char *none :
             {R"({"taxes": []})", R"({"taxes": {"a": 1}})", R"({"taxes": 3})", R"({"taxes": ""})",
              R"({"taxes": null})", R"({"taxes": "{}"})", R"({"taxes": "[]"})"})
            QTest::addRow("check taxes %s", none) << "check" << none << QStringList{"taxes=0"} << "";
        // The tolerance ends at a text that cannot be parsed: that one is refused.
        QTest::newRow("check taxes a text that is not JSON")
            << "check"
            << R"({"taxes": "ПДВ"})" << QStringList() << "taxes:";
        // Once there is a non-empty list, its elements are held to the usual types.
        QTest::newRow("check tax sum a number")
            << "check"
            << R"({"taxes": [{"sum": 1}]})" << QStringList() << "taxes[0].sum:";

        // The refund flag of a check takes any value; only the text "true" is true.
        QTest::newRow("check is_refund text true")
            << "check"
            << R"({"is_refund": "true"})" << QStringList{"is_refund=true"} << "";
        // None of these is an error, and the comparison is exact: "True" differs in case, and the
        // JSON boolean true is not a text.
        for (const char *flag : {"true", R"("True")", R"("1")", "1", "null"})
            QTest::addRow("check is_refund %s", flag) << "check" << QString(R"({"is_refund": %1})").arg(flag)
                                                      << QStringList{"is_refund=false"} << "";

        // Texts: kept or not, a number spoils the check; the first key in reading order is named.
        QTest::newRow("check kept text a number") << "check"
                                                  << R"({"guid": 5})" << QStringList() << "guid:";
        // The key has no field in the flattened check but is still examined, so its type matters.
        QTest::newRow("check kept-out text a number")
            << "check"
            << R"({"qr_base64": 1})" << QStringList() << "qr_base64:";
        // The document lists fiscal_link first, but the message must name client_id. The order of
        // checking belongs to the reader and does not depend on the order of the members.
        QTest::newRow("check first offending key in reading order")
            << "check"
            << R"({"fiscal_link": 1, "paytm": 2, "client_id": []})" << QStringList() << "client_id:";
        // "guid" comes first in the document and is wrong too, yet the error from the payments has
        // to win.
        QTest::newRow("check lists are read before texts")
            << "check"
            << R"({"guid": 1, "payments": [{}]})" << QStringList() << "payments[0].pay_code:";
        // The null "numfiscal" next to it must not disturb the desk number.
        QTest::newRow("check cash desk number read twice, kept once")
            << "check"
            << R"({"cashdesknum": "3", "numfiscal": null})" << QStringList{"cashdesknum=3"} << "";
        QTest::newRow("check cash desk number a number")
            << "check"
            << R"({"cashdesknum": 3})" << QStringList() << "cashdesknum:";

        // Excise labels: the text form of each element of an array, also of one held in a text.
        QTest::newRow("labels array of any kind")
            << "check"
            << R"({"sales": [{"excise_labels": ["AB1", 5, null, 2.5]}]})"
            << QStringList{"sales[0].excise_labels=AB1|5|null|2.5"} << "";
        // The labels are unpacked from a text inside a line, just as the lines can be unpacked
        // from a text inside the check.
        QTest::newRow("labels in a text")
            << "check" << withText(R"({"sales": [{"excise_labels": @}]})", R"(["X1","Y2"])")
            << QStringList{"sales[0].excise_labels=X1|Y2"} << "";
        // Values that hold no array give no labels and leave the line readable, even a number or a
        // boolean.
        for (const char *none : {R"("")", "7", "false", "{}"})
            QTest::addRow("labels %s", none)
                << "check" << QString(R"({"sales": [{"excise_labels": %1}]})").arg(none)
                << QStringList{"sales[0].excise_labels="} << "";
        // A non-empty text is different: it has to contain JSON, and AB1 does not parse.
        QTest::newRow("labels a text not holding an array")
            << "check"
            << R"({"sales": [{"excise_labels": "AB1"}]})" << QStringList() << "sales[0].excise_labels:";

        // A check of the history list: its refund flag is a boolean or nothing.
        QTest::newRow("sale every kept field")
            << "sale"
            << R"({"id": "1", "guid": "g", "name": "Іван", "phone": "+380", "discount": "2", "sum": "98",
                  "comment": "c", "created": "2024-05-01 10:00:00", "operation_type": "Продажа",
                  "paytype": "Готівка", "payments": "[]", "ordertaxnum": "TX", "is_refund": false})"
            << QStringList{"id=1",        "guid=g",        "name=Іван", "created=2024-05-01 10:00:00",
                           "payments=[]", "ordertaxnum=TX"}
            << "";
        // The flag itself is not compared. The pair "id=" only shows that the record was read,
        // with its missing id as an empty text.
        for (const char *flag : {"true", "null"})
            QTest::addRow("sale is_refund %s", flag)
                << "sale" << QString(R"({"is_refund": %1})").arg(flag) << QStringList{"id="} << "";
        // The rule is the reverse of the one for a check: here the text "true" is refused.
        for (const char *flag : {R"("true")", "1", "[]"})
            QTest::addRow("sale is_refund %s", flag)
                << "sale" << QString(R"({"is_refund": %1})").arg(flag) << QStringList() << "is_refund:";
        // In a sale the payments are an ordinary text, kept as it came; the row above expects "[]"
        // back. A real array is therefore the wrong type.
        QTest::newRow("sale payments an array")
            << "sale"
            << R"({"payments": [{"pay_code": 0}]})" << QStringList() << "payments:";
        QTest::newRow("sale kept-out key a number")
            << "sale"
            << R"({"customer_u_id": 7})" << QStringList() << "customer_u_id:";
        // Both members are wrong and local_link comes first in the document, but the message has
        // to name the flag.
        QTest::newRow("sale flag read before kept-out texts")
            << "sale"
            << R"({"local_link": 1, "is_refund": "x"})" << QStringList() << "is_refund:";
        QTest::newRow("sales without data") << "sales"
                                            << R"({"status": "ok"})" << QStringList{"data=0"} << "";
        // Null data means an empty list, the same as missing data.
        QTest::newRow("sales data null") << "sales"
                                         << R"({"data": null})" << QStringList{"data=0"} << "";
        // The null sum reads as an empty text and does not refuse its sale.
        QTest::newRow("sales two checks") << "sales"
                                          << R"({"data": [{"id": "1"}, {"id": "2", "sum": null}]})"
                                          << QStringList{"data=2", "data[1].id=2", "data[1].sum="} << "";
        QTest::newRow("sales data an object") << "sales"
                                              << R"({"data": {"1": {}}})" << QStringList() << "data:";
        // One bad sale refuses the whole list, although the first one is readable.
        QTest::newRow("sales one unreadable check")
            << "sales"
            << R"({"data": [{"id": "1"}, {"sum": 98}]})" << QStringList() << "data[1].sum:";

        // The shift takes the text form of whatever comes.
        QTest::newRow("shift from nothing")
            << "shift"
            << "{}"
            << QStringList{"id=null",        "terminal_no=null", "cash_lefts=null", "check_count=null",
                           "open_user=null", "sales=0",          "return=0"}
            << "";
        // A text keeps its characters without quotes, while other values get their JSON form:
        // 300.0 keeps its decimal, null becomes the word "null" and an array is written without
        // spaces. A missing member gives "null" too, as the row above shows.
        QTest::newRow("shift values of every kind")
            << "shift"
            << R"({"id": 15, "cash_lefts": 1250.5, "deposit_total": "100.00", "open": false,
                  "check_count": 12, "sales_total": 300.0, "open_user": null, "shift_fiscal": [1, "a"]})"
            << QStringList{"id=15",          "cash_lefts=1250.5",      "deposit_total=100.00",
                           "open=false",     "check_count=12",         "sales_total=300.0",
                           "open_user=null", R"(shift_fiscal=[1,"a"])"}
            << "";
        // Each member becomes one entry, with its name as the label and the text form of its
        // value. The entries keep the order of the document.
        QTest::newRow("shift totals per payment type")
            << "shift"
            << R"({"sales": {"Готівка": 100.5, "Картка": "20.00"}, "return": {"Готівка": null}})"
            << QStringList{"sales=2",
                           "sales[0].label=Готівка",
                           "sales[0].value=100.5",
                           "sales[1].label=Картка",
                           "sales[1].value=20.00",
                           "return=1",
                           "return[0].value=null"}
            << "";
        // An empty array or text is accepted for the totals in place of an empty object.
        for (const char *none : {"null", "{}", "[]", R"("")"})
            QTest::addRow("shift sales %s", none)
                << "shift" << QString(R"({"sales": %1})").arg(none) << QStringList{"sales=0"} << "";
        // Unlike the plain fields of a shift, the totals must have the right shape; anything
        // non-empty that is not an object is refused.
        for (const char *bad : {"[1]", R"("x")", "5", "true"})
            QTest::addRow("shift sales %s", bad)
                << "shift" << QString(R"({"sales": %1})").arg(bad) << QStringList() << "sales:";
        // The array holds an object, but that does not help: the totals must be members of
        // "return" itself.
        QTest::newRow("shift return a non-empty array")
            << "shift"
            << R"({"return": [{"a": 1}]})" << QStringList() << "return:";
    }

    void readingRules() {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        QFETCH(QString, errorPath);

        QString error;
        const auto fields = readRecord(record, json, &error);
        // An expected path decides which half of the test applies. The failing half returns early
        // because there are no fields to compare.
        if (!errorPath.isEmpty()) {
            QVERIFY2(!fields, "read although it breaks the rules");
            // Only the start is compared, so the explanation after the path may be reworded.
            QVERIFY2(error.startsWith(errorPath), qPrintable(error));
            return;
        }
        // Prints the reader's message when a document that should be readable is refused.
        QVERIFY2(fields, qPrintable(error));
        // Fields that the row does not list are ignored, so each row states only what it is about.
        const Fields wanted = expectedFields(expected);
        // The key is appended to both sides so that a failure names the field. A key that the
        // record never produced shows up as "(missing)" and not as an empty text.
        for (auto it = wanted.begin(); it != wanted.end(); ++it)
            QCOMPARE(fields->value(it.key(), "(missing)") + " for " + it.key(),
                     it.value() + " for " + it.key());
    }

    // Every member of the sent form carries the value read under its own key.
    void checkReadFromTheBackOfficeIsWrittenBack() {
        QString error;
        // The escaped slashes in the document are plain ones after parsing, which is why the
        // expected links have no backslashes.
        const auto check = Check::fromJson(objectOf(issuedCheck), &error);
        QVERIFY2(check, qPrintable(error));
        // This succeeds only if the figures of every goods line can be converted; one unwritable
        // line would leave `written` empty.
        const auto written = check->toJson(&error);
        QVERIFY2(written, qPrintable(error));
        // The line's figures are reformatted: quantity "2" becomes "2.000", discount "1.5" becomes
        // "1.50" and price "42.9" becomes "42.90". The unit id, tax group and client id turn into
        // numbers. Payment amounts stay as they were read, and the acquirer's details move into a
        // nested "paysys" object. The text pay_code "4" is sent as the number 4.
        QCOMPARE(
            QString::fromStdString(json::write(*written, json::KeyOrder::AsStored)),
            R"({"orgnm":"ТОВ Крамниця","name":"85.80","is_refund":true,"refund_from":"g-400",)"
            R"("refund_from_fiscal":"F-400","comment":"повернення","send_sms":"+380671112233","send_email":"o@x.ua",)"
            R"("client_id":42,"sales":[{"product_code":"100234","name":"Молоко «Галичина»","quantity":"2.000",)"
            R"("discount_sum":"1.50","price":"42.90","code":"100234","barcode":"4820001234567","code_uktzed":401,)"
            R"("unit_id":1,"units_name":"шт","units_code":"2009","is_weight":"0","is_refund":"0","tax_group":7,)"
            R"("excise_labels":["AB1","CD2"]}],"payments":[{"pay_code":0,"value":"84.30","label":"Готівка",)"
            R"("fiscal":"0","provided":"100.00","remains":"15.70","paysys":{"name":"","acquirenm":"",)"
            R"("acquiretransid":"","epzdetails":"","authcd":"","deviceid":""}},{"pay_code":4,"value":"0.00",)"
            R"("label":"Картка","fiscal":"1","provided":"","remains":"","paysys":{"name":"PrivatBank",)"
            R"("acquirenm":"ПриватБанк","acquiretransid":"RRN-77","epzdetails":"5168****1234","authcd":"A12",)"
            R"("deviceid":"S1F2"}}],)"
            "\"local_link\":\"https://c.example/501\",\"operation_type\":\"Возврат\"}");
        // The fields the sent form leaves out are kept all the same.
        QCOMPARE(check->taxes, (QList<Tax>{{"ПДВ", "А", "20.00", "14.05"}}));
        // The letters belong to the line but do not appear in the sent text above, so they are
        // checked on the record.
        QCOMPARE(check->sales.first().letters, "А");
        // One comparison covers sixteen texts. Both lists must keep the same order, because a
        // failure is reported by position.
        QCOMPARE((QStringList{check->guid, check->ordertaxnum, check->local_link_qr_base64, check->pointaddr,
                              check->pointnm, check->cashier, check->tin, check->ipn, check->cashdesknum,
                              check->numfiscal, check->ordernum, check->ordertime, check->orderdate,
                              check->fiscal_link, check->total_discount, check->sum}),
                 (QStringList{"g-501", "TX-9", "iVBOR", "вул. Хрещатик, 1", "Крамниця №1", "Олена",
                              "1234567890", "123456789012", "3", "4000123", "77", "10:22:31", "01.05.2024",
                              "https://tax.example/TX-9", "1.50", "84.30"}));
    }

    void clientIdIsSentAsANumber_data() {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("written");
        QTest::newRow("an id") << "42"
                               << "42";
        // Without a client the member is still sent, as an empty text and not as null.
        QTest::newRow("none") << ""
                              << R"("")";
        QTest::newRow("negative") << "-7"
                                  << "-7";
        // An id that is not an integer is replaced by the empty text and does not stop the check,
        // unlike the unit id and tax group of a line.
        QTest::newRow("not an integer") << "c-9"
                                        << R"("")";
        // Twenty nines do not fit into 64 bits, so they are handled like a text that is no
        // integer.
        QTest::newRow("beyond 64 bits") << "99999999999999999999"
                                        << R"("")";
    }

    void clientIdIsSentAsANumber() {
        QFETCH(QString, clientId);
        QFETCH(QString, written);
        Check check;
        // The rest of the check is left at its defaults. It has no lines, so no line can refuse
        // the writing.
        check.client_id = clientId;
        const auto object = check.toJson();
        QVERIFY(object);
        // Comparing the serialised value tells the number 42 from the text "42", because only the
        // text would have quotes.
        QCOMPARE(QString::fromStdString(json::write(object->at("client_id"), json::KeyOrder::AsStored)),
                 written);
    }

    // `field` set to `text` in a convertible line: what the line sends under `member`, or "(none)"
    // when the line cannot be sent at all.
    void lineFiguresAsSent_data() {
        // `field` names the member of SaleProduct and `member` the key in the JSON. They differ
        // for uktzed, which is sent as code_uktzed, and for the two codes at the end.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("sent");

        // The trailing zero has to stay, since a quantity is always sent with three decimals.
        QTest::newRow("quantity with three decimals kept") << "quantity"
                                                           << "0.350"
                                                           << "quantity"
                                                           << R"("0.350")";
        QTest::newRow("whole quantity") << "quantity"
                                        << "3"
                                        << "quantity"
                                        << R"("3.000")";
        // 0.0625 is 1/16 and exact as a double, so this is a true tie. Rounding half to even would
        // give 0.062.
        QTest::newRow("quantity exact half away from zero") << "quantity"
                                                            << "0.0625"
                                                            << "quantity"
                                                            << R"("0.063")";
        // An empty quantity is not taken as 0; the line cannot be sent.
        QTest::newRow("quantity empty") << "quantity"
                                        << ""
                                        << "quantity"
                                        << "(none)";
        QTest::newRow("quantity a word") << "quantity"
                                         << "три"
                                         << "quantity"
                                         << "(none)";
        // A discount of zero is sent as JSON null and not as "0.00".
        QTest::newRow("discount 0 as null") << "discount_sum"
                                            << "0"
                                            << "discount_sum"
                                            << "null";
        // The value decides and not the spelling, so "0.0" is treated like "0".
        QTest::newRow("discount 0.0 as null") << "discount_sum"
                                              << "0.0"
                                              << "discount_sum"
                                              << "null";
        // Anything below zero is sent as null too; only positive discounts appear as a figure.
        QTest::newRow("negative discount as null") << "discount_sum"
                                                   << "-1"
                                                   << "discount_sum"
                                                   << "null";
        // A share with many decimals is cut down to two only when it is sent: 3.1475 rounds up to
        // 3.15.
        QTest::newRow("discount share") << "discount_sum"
                                        << "3.1475853742669884"
                                        << "discount_sum"
                                        << R"("3.15")";
        // 0.125 is 1/8 and exact as a double, so the tie is real and goes up to 0.13, where half
        // to even would give 0.12.
        QTest::newRow("discount half away from zero") << "discount_sum"
                                                      << "0.125"
                                                      << "discount_sum"
                                                      << R"("0.13")";
        // Empty differs from zero here: "0" is sent as null, while an empty text refuses the line.
        QTest::newRow("discount empty") << "discount_sum"
                                        << ""
                                        << "discount_sum"
                                        << "(none)";
        QTest::newRow("price two decimals") << "price"
                                            << "89.9"
                                            << "price"
                                            << R"("89.90")";
        // The double nearest to 2.675 lies slightly below it, at about 2.67499999999999982, so
        // this is no tie and the result is 2.67. Decimal arithmetic in its place would give 2.68
        // and break this row.
        QTest::newRow("price 2.675 as its double") << "price"
                                                   << "2.675"
                                                   << "price"
                                                   << R"("2.67")";
        QTest::newRow("price empty") << "price"
                                     << ""
                                     << "price"
                                     << "(none)";
        // The expected text has no quotes: the id leaves as a JSON number.
        QTest::newRow("unit id a number") << "unit_id"
                                          << "12"
                                          << "unit_id"
                                          << "12";
        QTest::newRow("unit id empty") << "unit_id"
                                       << ""
                                       << "unit_id"
                                       << "(none)";
        // Only integer spellings pass, even though 1.0 is a whole value.
        QTest::newRow("unit id decimal") << "unit_id"
                                         << "1.0"
                                         << "unit_id"
                                         << "(none)";
        QTest::newRow("tax group a number") << "tax_group"
                                            << "7"
                                            << "tax_group"
                                            << "7";
        // The tax group is as mandatory as the unit id, so an empty one refuses the line.
        QTest::newRow("tax group empty") << "tax_group"
                                         << ""
                                         << "tax_group"
                                         << "(none)";
        // In contrast to the unit id and the tax group, this code may be empty and is then sent as
        // an empty text.
        QTest::newRow("uktzed empty as a text") << "uktzed"
                                                << ""
                                                << "code_uktzed"
                                                << R"("")";
        QTest::newRow("uktzed a number") << "uktzed"
                                         << "2208"
                                         << "code_uktzed"
                                         << "2208";
        // Once it is filled, however, it must be an integer, and a dot in it refuses the line.
        QTest::newRow("uktzed not an integer") << "uktzed"
                                               << "22.08"
                                               << "code_uktzed"
                                               << "(none)";
        // The line's own code goes out as "product_code", while "code" carries the `product`
        // field, as the next row shows.
        QTest::newRow("code as product code") << "code"
                                              << "A-1"
                                              << "product_code"
                                              << R"("A-1")";
        QTest::newRow("catalogue code as code") << "product"
                                                << "A-1"
                                                << "code"
                                                << R"("A-1")";
    }

    void lineFiguresAsSent() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, member);
        QFETCH(QString, sent);
        // A fresh writable line for each row, so that a refusal can only come from the one field
        // replaced below.
        SaleProduct line = cartLine();
        // Pointers to members let the table choose a field by name. This array and `names` are
        // matched by index and must keep the same order.
        QString SaleProduct::*const members[] = {
            &SaleProduct::quantity,  &SaleProduct::discount_sum, &SaleProduct::price, &SaleProduct::unit_id,
            &SaleProduct::tax_group, &SaleProduct::uktzed,       &SaleProduct::code,  &SaleProduct::product};
        const QStringList names{"quantity",  "discount_sum", "price", "unit_id",
                                "tax_group", "uktzed",       "code",  "product"};
        // The field has to be one of `names`: indexOf gives -1 for any other, which would index
        // before the array.
        line.*members[names.indexOf(field)] = text;

        QString error;
        const auto object = line.toJson(&error);
        if (sent == "(none)") {
            QVERIFY(!object);
            // The message names the field of the record and not the JSON key, so a bad code_uktzed
            // is reported as "uktzed: ".
            QVERIFY2(error.startsWith(field + ": "), qPrintable(error));
            return;
        }
        QVERIFY2(object, qPrintable(error));
        // `sent` is JSON text, quotes included, which keeps the number 12 and the text "12" apart.
        QCOMPARE(
            QString::fromStdString(json::write(object->at(member.toStdString()), json::KeyOrder::AsStored)),
            sent);
    }

    // A check whose second line cannot be written names that line and is not written at all.
    void checkWithAnUnwritableLine() {
        Check check;
        // The first line stays writable, which shows that one bad line is enough and that the
        // position in the message is that of the bad one.
        check.sales = {cartLine(), cartLine()};
        check.sales[1].unit_id = "";
        QString error;
        QVERIFY(!check.toJson(&error));
        // The whole message is compared here: the check puts "sales[1]." in front of what the line
        // itself reports, and the offending text is quoted so that an empty one remains visible.
        QCOMPARE(error, R"(sales[1].unit_id: "" is not an integer)");
    }

    void shiftAndPayWriteTheirTextsInOrder() {
        // The members come in nearly the reverse of the order in which they are written, so the
        // expected text below proves that toJson uses its own order.
        const auto shift = Shift::fromJson(objectOf(
            R"({"check_count": 3, "open_user": "Олена", "open": "2024-05-01 08:00:00", "cash_lefts": 1250.5,
                "shift_fiscal": "SF-1", "return_total": "0", "sales_total": "300.00", "withdraw_total": null,
                "deposit_total": "100", "terminal_fiscal_mode": "1", "terminal_num_fiscal": "4000123",
                "terminal_no": "7", "id": "15", "sales": {"Готівка": "300.00"}})"));
        QVERIFY(shift);
        // A shift whose `open` holds a start time counts as open.
        QVERIFY(shift->isOpen());
        // Every value is written as a text, including those that came as numbers: 3 becomes "3".
        // The null withdraw_total was read as the word "null" and goes out as that word. The
        // totals per payment type are not part of this text.
        QCOMPARE(
            QString::fromStdString(json::write(shift->toJson(), json::KeyOrder::AsStored)),
            R"({"id":"15","terminal_no":"7","terminal_num_fiscal":"4000123","terminal_fiscal_mode":"1",)"
            R"("deposit_total":"100","withdraw_total":"null","sales_total":"300.00","return_total":"0",)"
            R"("shift_fiscal":"SF-1","cash_lefts":"1250.5","open":"2024-05-01 08:00:00","open_user":"Олена",)"
            R"("check_count":"3"})");
        // The totals are written one by one through Pay, with the member name as the label.
        QCOMPARE(QString::fromStdString(json::write(shift->sales.first().toJson(), json::KeyOrder::AsStored)),
                 R"({"label":"Готівка","value":"300.00"})");
        // A shift that was never filled is not open.
        QVERIFY(!Shift().isOpen());
        // Reading an empty object equals the default shift, so the defaults in the type have to be
        // the same "null" texts that the reader gives for missing members. Changing one side alone
        // breaks this.
        QCOMPARE(Shift::fromJson({}), std::optional<Shift>(Shift()));
    }
};

// The generated .moc file is included after this line because the class and its Q_OBJECT live in
// this .cpp and the generated code needs the class to be complete.
TOVIRA_TEST_GUILESS_MAIN(TestCheckRecords)
#include "tst_checkRecords.moc"
