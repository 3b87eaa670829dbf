/*
 * Parses the JSON of a sale or refund into a SaleRequest, checking form but not the database.
 * readSaleRequest reads the head first, then the "sales" and "payments" lists through readList,
 * which hands each element to readLine or readPayment. The small member readers return an empty
 * optional for a malformed value and a default for a permitted absence, so their callers can tell
 * the two apart. The first problem stops the reading and leaves a message for the cashier in
 * *refusal.
 */
#include "backoffice/saleRequest.h"

#include "backoffice/inputChecks.h"
#include "backoffice/money.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace tovira::backoffice {

namespace {

// Applies to the goods and to the payments separately.
constexpr int kMostLines = 1000;
// With two decimals the largest amount is 999,999,999.99, and with three the largest quantity is
// 999,999.999.
constexpr int kMoneyWholeDigits = 9;
constexpr int kQuantityWholeDigits = 6;
constexpr int kLongestComment = 1000;

QString qtext(const boost::json::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A member that must be a text when present: missing or null give "".
std::optional<QString> textMember(const boost::json::object &object, const char *key) {
    const auto *value = object.if_contains(key);
    if (!value || value->is_null())
        return QString();
    if (!value->is_string())
        return std::nullopt;
    return qtext(value->get_string());
}

// A whole number given as a JSON number or as a text of digits; "" and null give none.
std::optional<std::optional<qint64>> wholeMember(const boost::json::object &object, const char *key) {
    // The outer optional is empty for a malformed value, the inner one for an absent number, so a
    // caller has to test both when the number is required. A JSON number with a fraction or
    // exponent is held as a double and is refused.
    const auto *value = object.if_contains(key);
    if (!value || value->is_null() || (value->is_string() && value->get_string().empty()))
        return std::optional<qint64>();
    if (value->is_int64())
        return std::optional<qint64>(value->get_int64());
    if (value->is_uint64() && value->get_uint64() <= quint64(std::numeric_limits<qint64>::max()))
        return std::optional<qint64>(qint64(value->get_uint64()));
    // At most 18 digits are taken, so the result fits a qint64.
    if (value->is_string())
        if (const auto number = money::units(qtext(value->get_string()), 0, 18))
            return std::optional<qint64>(*number);
    return std::nullopt;
}

// The refund flag: the till's JSON boolean, or the texts "true" and "false".
std::optional<bool> refundFlag(const boost::json::object &q) {
    const auto *value = q.if_contains("is_refund");
    // A request without the flag is a sale.
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_string() && (value->get_string() == "true" || value->get_string() == "false"))
        return value->get_string() == "true";
    return std::nullopt;
}

// Missing or null means no labels, but one element that is not a text makes the whole list
// malformed.
std::optional<QStringList> exciseLabels(const boost::json::object &line) {
    const auto *value = line.if_contains("excise_labels");
    if (!value || value->is_null())
        return QStringList();
    if (!value->is_array())
        return std::nullopt;
    QStringList labels;
    for (const auto &label : value->get_array()) {
        if (!label.is_string())
            return std::nullopt;
        labels << qtext(label.get_string());
    }
    return labels;
}

// An amount member: a decimal text (or, for a discount, also null: none).
std::optional<qint64> amountMember(const boost::json::object &object, const char *key, int decimals,
                                   int wholeDigits, bool nullIsZero) {
    const auto *value = object.if_contains(key);
    // Without nullIsZero a missing or null member is malformed, which is how a line without a
    // price comes to be refused.
    if (nullIsZero && (!value || value->is_null()))
        return 0;
    if (!value || !value->is_string())
        return std::nullopt;
    return money::units(qtext(value->get_string()), decimals, wholeDigits);
}

// The offending value as a refusal quotes it: a text as it stands, anything else as its JSON, and
// a fixed word when the member is missing.
QString shown(const boost::json::object &object, const char *key) {
    const auto *value = object.if_contains(key);
    if (!value)
        return QStringLiteral("немає");
    return value->is_string() ? qtext(value->get_string())
                              : QString::fromStdString(boost::json::serialize(*value));
}

std::optional<SaleLine> readLine(const boost::json::value &value, int number, QString *refusal) {
    const auto *line = value.if_object();
    const auto code = line ? textMember(*line, "product_code") : std::nullopt;
    // An element that is not an object has no code either and ends here, so line can be
    // dereferenced from this point on.
    if (!code || code->isEmpty()) {
        *refusal = QStringLiteral("Рядок %1 чека: не вказано код товару").arg(number);
        return std::nullopt;
    }
    SaleLine read;
    read.productCode = *code;
    const auto quantity = amountMember(*line, "quantity", 3, kQuantityWholeDigits, false);
    // A zero quantity is refused, whereas the price below only has to be a valid amount, so a
    // price of zero gets through.
    if (!quantity || *quantity == 0) {
        *refusal =
            QStringLiteral("Рядок %1 чека: невірна кількість «%2»").arg(number).arg(shown(*line, "quantity"));
        return std::nullopt;
    }
    const auto price = amountMember(*line, "price", 2, kMoneyWholeDigits, false);
    if (!price) {
        *refusal = QStringLiteral("Рядок %1 чека: невірна ціна «%2» (товар без ціни продати не можна)")
                       .arg(number)
                       .arg(shown(*line, "price"));
        return std::nullopt;
    }
    const auto discount = amountMember(*line, "discount_sum", 2, kMoneyWholeDigits, true);
    const auto labels = exciseLabels(*line);
    // Two faults share this branch; when both are present, the discount is the one reported.
    if (!discount || !labels) {
        *refusal =
            !discount ? QStringLiteral("Рядок %1 чека: невірна знижка «%2»")
                            .arg(number)
                            .arg(shown(*line, "discount_sum"))
                      : QStringLiteral("Рядок %1 чека: акцизні марки мають бути списком текстів").arg(number);
        return std::nullopt;
    }
    read.quantity = *quantity;
    read.price = *price;
    read.discount = *discount;
    read.exciseLabels = *labels;
    return read;
}

AcquirerDetails acquirerDetails(const boost::json::object &payment) {
    // The till sends them under "paysys"; a check read back has them beside the amounts.
    const auto *paysys = payment.if_contains("paysys");
    const boost::json::object &from = paysys && paysys->is_object() ? paysys->get_object() : payment;
    // A detail that is missing or not a text becomes "" and does not refuse the payment. The list
    // below fills AcquirerDetails by position.
    const auto text = [&from](const char *key) { return textMember(from, key).value_or(QString()); };
    return {text("name"),       text("acquirenm"), text("acquiretransid"),
            text("epzdetails"), text("authcd"),    text("deviceid")};
}

// "provided" and "remains" of a payment: both "" (no cash handed over) or both amounts that leave the value.
bool readChange(const boost::json::object &payment, SalePayment &read) {
    const auto provided = textMember(payment, "provided");
    const auto remains = textMember(payment, "remains");
    if (!provided || !remains)
        return false;
    if (provided->isEmpty() && remains->isEmpty())
        return true;
    read.provided = money::units(*provided, 2, kMoneyWholeDigits);
    // Cash handed over with an empty "remains" means no change, so it must then equal the
    // payment's value.
    read.remains =
        remains->isEmpty() ? std::optional<qint64>(0) : money::units(*remains, 2, kMoneyWholeDigits);
    // For a value of 85.50, 100.00 handed over and 14.50 in change agree: 10000 - 1450 = 8550. The
    // caller must have set read.value beforehand.
    return read.provided && read.remains && *read.provided - *read.remains == read.value;
}

std::optional<SalePayment> readPayment(const boost::json::value &value, int number, QString *refusal) {
    const auto *payment = value.if_object();
    const auto code = payment ? wholeMember(*payment, "pay_code") : std::nullopt;
    const auto label = payment ? textMember(*payment, "label") : std::nullopt;
    // The code is tested at both levels: *code is empty when the member is missing, null or "".
    if (!code || !*code || !label) {
        *refusal = QStringLiteral("Оплата %1 чека: не вказано тип оплати").arg(number);
        return std::nullopt;
    }
    SalePayment read;
    read.payCode = **code;
    read.label = *label;
    const auto amount = amountMember(*payment, "value", 2, kMoneyWholeDigits, false);
    if (!amount || *amount == 0) {
        *refusal = QStringLiteral("Оплата «%1»: невірна сума «%2»").arg(*label, shown(*payment, "value"));
        return std::nullopt;
    }
    read.value = *amount;
    if (!readChange(*payment, read)) {
        *refusal = QStringLiteral("Оплата «%1»: видано «%2», решта «%3» — не сходиться з сумою %4")
                       .arg(*label, shown(*payment, "provided"), shown(*payment, "remains"),
                            money::centsText(read.value));
        return std::nullopt;
    }
    read.acquirer = acquirerDetails(*payment);
    return read;
}

// Item is deduced from the vector and the reader together, so lines and payments share one loop.
// Items read before a failure stay in the vector; readSaleRequest then drops the whole request.
template <typename Item>
bool readList(const boost::json::object &q, const char *key, std::vector<Item> &items, QString *refusal,
              std::optional<Item> (*readItem)(const boost::json::value &, int, QString *)) {
    const auto *list = q.if_contains(key);
    // An explicit null counts as an empty list, while a missing key is refused below.
    if (list && list->is_null())
        return true;
    if (!list || !list->is_array() || list->get_array().size() > std::size_t(kMostLines)) {
        *refusal = QStringLiteral("Невірний чек: «%1» має бути списком (до %2)")
                       .arg(QLatin1String(key))
                       .arg(kMostLines);
        return false;
    }
    int number = 0;
    for (const auto &value : list->get_array()) {
        // Numbers start at 1, as the messages show them to the cashier.
        auto item = readItem(value, ++number, refusal);
        if (!item)
            return false;
        items.push_back(std::move(*item));
    }
    return true;
}

bool readHead(const boost::json::object &q, SaleRequest &request, QString *refusal) {
    const auto refund = refundFlag(q);
    const auto client = wholeMember(q, "client_id");
    const auto refundFrom = textMember(q, "refund_from");
    const auto refundFromFiscal = textMember(q, "refund_from_fiscal");
    const auto comment = textMember(q, "comment");
    const auto phone = textMember(q, "send_sms");
    const auto email = textMember(q, "send_email");
    if (!refund || !client || !refundFrom || !refundFromFiscal || !comment || !phone || !email) {
        *refusal = QStringLiteral("Невірний чек: поля чека мають бути текстами");
        return false;
    }
    if (const auto problem = input::linesProblem(QStringLiteral("Коментар"), *comment, kLongestComment)) {
        *refusal = *problem;
        return false;
    }
    // Assigns the whole request by position, in the order of SaleRequest's fields, with empty
    // lists at the end. It would wipe lines and payments already read, so readHead has to run
    // before readList.
    request = {*refund, *refundFrom, *refundFromFiscal, *comment, *phone, *email, *client, {}, {}};
    return true;
}

} // namespace

std::optional<SaleRequest> readSaleRequest(const boost::json::value &q, QString *refusal) {
    const auto *object = q.if_object();
    if (!object) {
        *refusal = QStringLiteral("Немає чека: запит не містить продажу");
        return std::nullopt;
    }
    SaleRequest request;
    if (!readHead(*object, request, refusal) ||
        !readList(*object, "sales", request.lines, refusal, readLine) ||
        !readList(*object, "payments", request.payments, refusal, readPayment))
        return std::nullopt;
    // Catches both an empty and a null "sales" list. Payments may be empty here; whether they
    // cover the goods is settled in planSale.
    if (request.lines.empty()) {
        *refusal = QStringLiteral("Чек без товарів: додайте товари в чек");
        return std::nullopt;
    }
    return request;
}

} // namespace tovira::backoffice
