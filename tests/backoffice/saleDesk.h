/*
 * Runs a back office with a signed-in till inside a test and builds the sale requests that till
 * sends. Tests fill TillLine and TillPayment values into a TillSale, saleQuery() turns it into
 * JSON, and SaleDesk::sell() sends it signed over HTTP. SaleDesk owns both server and till and
 * starts them in its constructor; a failed start shows only in ready(), so tests check that first.
 * The shape checks return the first problem found as text, and an empty text when there is none.
 */
#pragma once
// A back office with the demo shop and a till signed in at its cash register, and the checks the till
// sends, written as the till's check writer writes them (members in its order, amounts as texts).
#include "backoffice/backOfficeServer.h"
#include "backoffice/backOfficeTestClient.h"
#include "models/account.h"
#include "models/catalogue.h"

#include <QStringList>

namespace tovira::backoffice::test {

// Goes into the server's options and to the till that signs with it. If the two differed, the
// signatures would not match.
inline const QByteArray kDeskSecret = "k3k1gbc0jav3opnwg7dplen3zregnu";
inline const QString kDeskCashier = QStringLiteral("cashier@test.shop");
inline const QString kDeskPassword = QStringLiteral("5678");

inline const QString kSale = QStringLiteral("rro/sale");
inline const QString kChecks = QStringLiteral("check/get_checks");
inline const QString kCheck = QStringLiteral("check/get_check");
inline const QString kShift = QStringLiteral("rro/shift");
inline const QString kDeposit = QStringLiteral("rro/depositing");
inline const QString kWithdrawal = QStringLiteral("rro/withdrawal");
inline const QString kClose = QStringLiteral("rro/close");

// An in-memory database ends with the server that opened it. A test that calls restart() and
// expects its data back has to pass a file path.
inline BackOfficeOptions deskOptions(const QString &databasePath = QStringLiteral(":memory:")) {
    BackOfficeOptions options;
    options.databasePath = databasePath;
    options.secret = kDeskSecret;
    options.demo = {kDeskCashier, QStringLiteral("nocash@test.shop"), kDeskPassword};
    return options;
}

// A number, a boolean or null also gives an empty text, so the result doesn't tell a wrong type
// from an empty value. checkShapeProblem() looks at the types.
inline QString text(const boost::json::value &value) {
    return value.is_string() ? QString::fromUtf8(value.get_string().c_str()) : QString();
}
// A text member of an object; "" when missing or not a text.
inline QString member(const boost::json::value &object, const char *key) {
    const auto *found = object.is_object() ? object.get_object().if_contains(key) : nullptr;
    return found ? text(*found) : QString();
}
inline std::string utf8(const QString &value) {
    return value.toStdString();
}

// One goods line of a check: quantity with three decimals, price with two, discount "" for none.
struct TillLine {
    QString code;
    QString quantity;
    QString price;
    // An empty discount is sent as JSON null, not as an empty text.
    QString discount;
    // Kept as text like the other fields, but lineQuery() sends unitId and taxGroup as numbers. A
    // text that is not a number becomes 0.
    QString unitId;
    QString taxGroup;
    QStringList exciseLabels;
};

struct TillPayment {
    qint64 payCode = 0;
    QString label;
    QString value;
    QString provided;
    QString remains;
};

struct TillSale {
    // Lets a test write TillSale({line}, {payment}) and set the remaining members afterwards. In
    // the initialisers the name in brackets is the parameter, which is moved into the member of
    // the same name.
    TillSale(std::vector<TillLine> lines = {}, std::vector<TillPayment> payments = {})
        : lines(std::move(lines))
        , payments(std::move(payments)) {}
    // A refund of the check with the guid `from`.
    static TillSale refundOf(const QString &from, std::vector<TillLine> lines,
                             std::vector<TillPayment> payments, const QString &fiscal = {}) {
        TillSale refund(std::move(lines), std::move(payments));
        refund.refund = true;
        refund.refundFrom = from;
        refund.refundFromFiscal = fiscal;
        return refund;
    }

    std::vector<TillLine> lines;
    std::vector<TillPayment> payments;
    // Sent as a boolean for the whole check. The lines carry an "is_refund" of their own, which
    // lineQuery() leaves at "0" in a refund as well.
    bool refund = false;
    QString refundFrom;
    QString refundFromFiscal;
    QString comment;
    // Sent as a number when set and as an empty text otherwise.
    QString clientId;
};

inline boost::json::object lineQuery(const TillLine &line) {
    // Stays an empty array when the line has no labels, so "excise_labels" is sent as an array in
    // either case.
    boost::json::array labels;
    for (const QString &label : line.exciseLabels)
        labels.push_back(boost::json::string(utf8(label)));
    return {{"product_code", utf8(line.code)},
            {"name", ""},
            {"quantity", utf8(line.quantity)},
            {"discount_sum",
             line.discount.isEmpty() ? boost::json::value(nullptr) : boost::json::value(utf8(line.discount))},
            {"price", utf8(line.price)},
            {"code", ""},
            {"barcode", ""},
            {"code_uktzed", ""},
            {"unit_id", line.unitId.toLongLong()},
            {"units_name", ""},
            {"units_code", ""},
            {"is_weight", ""},
            {"is_refund", "0"},
            {"tax_group", line.taxGroup.toLongLong()},
            {"excise_labels", std::move(labels)}};
}

inline boost::json::object paymentQuery(const TillPayment &payment) {
    // Amounts go out as the texts the test gave, with no rounding or reformatting. The inner
    // braces of "paysys" become an object because each entry is a pair starting with a text; an
    // entry of another form would turn the whole list into an array.
    return {{"pay_code", payment.payCode},
            {"value", utf8(payment.value)},
            {"label", utf8(payment.label)},
            {"fiscal", "1"},
            {"provided", utf8(payment.provided)},
            {"remains", utf8(payment.remains)},
            {"paysys",
             {{"name", ""},
              {"acquirenm", ""},
              {"acquiretransid", ""},
              {"epzdetails", ""},
              {"authcd", ""},
              {"deviceid", ""}}}};
}

inline boost::json::object saleQuery(const TillSale &sale) {
    boost::json::array lines, payments;
    for (const TillLine &line : sale.lines)
        lines.push_back(lineQuery(line));
    for (const TillPayment &payment : sale.payments)
        payments.push_back(paymentQuery(payment));
    return {{"orgnm", ""},
            {"name", ""},
            {"is_refund", sale.refund},
            {"refund_from", utf8(sale.refundFrom)},
            {"refund_from_fiscal", utf8(sale.refundFromFiscal)},
            {"comment", utf8(sale.comment)},
            {"send_sms", ""},
            {"send_email", ""},
            {"client_id", sale.clientId.isEmpty() ? boost::json::value("")
                                                  : boost::json::value(sale.clientId.toLongLong())},
            {"sales", std::move(lines)},
            {"payments", std::move(payments)},
            {"local_link", ""},
            {"operation_type", ""}};
}

// Why a check breaks the till's reading rules: its texts must be texts or null, its lines, payments and
// taxes arrays of objects, excise labels an array, the payment code an integer. "" when it reads.
inline QString checkShapeProblem(const boost::json::object &check) {
    // Walks the members that are present, so a missing member is not reported.
    for (const auto &[key, value] : check) {
        if (key == "sales" || key == "payments" || key == "taxes") {
            if (!value.is_array())
                return QString::fromStdString(std::string(key)) + " is not an array";
            for (const auto &item : value.get_array()) {
                if (!item.is_object())
                    return QString::fromStdString(std::string(key)) + " holds a non-object";
                for (const auto &[inner, innerValue] : item.get_object()) {
                    // These rules hold for items of all three arrays. Excise labels are checked to
                    // be an array, but their contents are not looked at. A payment code written as
                    // 1.0 is parsed as a floating-point number and fails.
                    const bool fine = inner == "excise_labels" ? innerValue.is_array()
                                      : inner == "pay_code"    ? innerValue.is_int64()
                                                            : innerValue.is_string() || innerValue.is_null();
                    // A numeric price in a goods line, for example, is reported as "sales.price
                    // has the wrong type".
                    if (!fine)
                        return QStringLiteral("%1.%2 has the wrong type")
                            .arg(QString::fromStdString(std::string(key)),
                                 QString::fromStdString(std::string(inner)));
                }
            }
        } else if (!value.is_string() && !value.is_null()) {
            return QString::fromStdString(std::string(key)) + " is not a text";
        }
    }
    return {};
}

// The same for a document of the day's list: "is_refund" a boolean, "payments" the text of an array.
inline QString listedShapeProblem(const boost::json::object &listed) {
    for (const auto &[key, value] : listed) {
        const bool fine = key == "is_refund" ? value.is_bool() : value.is_string() || value.is_null();
        if (!fine)
            return QString::fromStdString(std::string(key)) + " has the wrong type";
    }
    // "payments" is JSON inside a text, so it is parsed a second time here. A missing or null one
    // reads as an empty text and passes; "[]" passes too, while "{}" is reported. The error code
    // keeps a malformed text from throwing.
    const QString payments = member(listed, "payments");
    boost::json::error_code ec;
    const auto parsed = boost::json::parse(utf8(payments), ec);
    return !payments.isEmpty() && (ec || !parsed.is_array())
               ? QStringLiteral("payments is not an array's text")
               : QString();
}

// A server on its own database and a till signed in at the demo cash register.
class SaleDesk {
public:
    explicit SaleDesk(QString databasePath = QStringLiteral(":memory:"))
        : m_path(std::move(databasePath)) {
        start();
    }

    // Starts the office again on the same database, as after a restart; the till keeps its key.
    void restart() {
        // A copy, not a reference into the till, which is destroyed on the next line.
        const auto key = m_till->key();
        m_till.reset();
        // The old server must be gone before start() opens the same database again.
        m_server.reset();
        // With a key start() doesn't sign in again, so ready() is true afterwards only if the
        // restarted server still accepts the old key.
        start(key);
    }

    // References from server() and till() are good until restart(), which replaces both objects.
    BackOfficeServer &server() { return *m_server; }
    TestTill &till() { return *m_till; }
    bool ready() const { return m_ready; }
    const tovira::User &user() const { return m_user; }

    HttpResult call(const QString &operation, boost::json::value q) {
        return m_till->call(operation, std::move(q));
    }
    HttpResult sell(const TillSale &sale) { return call(kSale, saleQuery(sale)); }
    // Takes a complete address, while control() takes a path and resolves it against the server's
    // base address. Neither request is signed.
    HttpResult page(const QString &address) { return httpGet(m_till->network(), QUrl(address)); }
    HttpResult control(const QString &pathAndQuery) {
        return httpGet(m_till->network(), m_server->baseUrl().resolved(QUrl(pathAndQuery)));
    }

    // The catalogue as the till reads it now.
    tovira::Products products() {
        // An answer that can't be read gives an empty catalogue, so product() then returns a
        // default Product.
        const auto read = tovira::Products::fromJson(
            call(QStringLiteral("catalog/catalog"), boost::json::object()).object(), m_server->baseUrl());
        return read.value_or(tovira::Products{});
    }
    // Fetches the catalogue on each call, so the stock in the result is current. A Product kept
    // from an earlier call shows the older stock.
    tovira::Product product(const QString &name) {
        // The loop binds to a member of the temporary catalogue, which keeps the whole catalogue
        // alive until the loop ends. The match is returned as a copy.
        for (const auto &product : products().data)
            if (product.name == name)
                return product;
        return {};
    }

    TillLine line(const tovira::Product &product, const QString &quantity,
                  const QString &discount = {}) const {
        // Filled by position in the order of TillLine's fields, so reordering that struct would
        // silently mix up these texts.
        return {product.code,      quantity, product.priceRetailUAH, discount, product.unit_id,
                product.tax_group, {}};
    }

    const tovira::PaymentType &paymentType(const QString &module, bool cash = false) const {
        // The first payment type counts as cash and is told apart by its address, so the loop
        // variable must stay a reference. With cash false the first entry is skipped even if its
        // module matches; with cash true it is the only one that can match.
        for (const auto &type : m_user.paytypes)
            if (type.module == module && (cash == (&type == &m_user.paytypes.front())))
                return type;
        // An unknown module falls back to the first type, so card() with a misspelt module yields
        // a cash payment. The list must not be empty.
        return m_user.paytypes.front();
    }
    TillPayment cash(const QString &value, const QString &provided = {}, const QString &remains = {}) const {
        const auto &type = m_user.paytypes.front();
        return {type.code.toLongLong(), type.label, value, provided, remains};
    }
    // A card taken through the module ("" for a card without one).
    TillPayment card(const QString &value, const QString &module = {}) const {
        const auto &type = paymentType(module);
        return {type.code.toLongLong(), type.label, value, {}, {}};
    }

    // The "data" of the day's list.
    boost::json::array dayChecks() {
        const auto answer = call(kChecks, boost::json::object{{"limit", "1"}, {"offset", "1"}}).json();
        // A refused or unreadable answer gives an empty array, the same as a day without checks.
        const auto *data = answer.is_object() ? answer.get_object().if_contains("data") : nullptr;
        return data && data->is_array() ? data->get_array() : boost::json::array();
    }
    // The "data" of the shift answer (0 when closed).
    boost::json::value shift() {
        const auto answer = call(kShift, boost::json::object()).json();
        const auto *data = answer.is_object() ? answer.get_object().if_contains("data") : nullptr;
        // Null means the answer had no "data" at all, which differs from the 0 of a closed shift.
        return data ? *data : boost::json::value();
    }

private:
    void start(std::optional<QString> key = std::nullopt) {
        m_server = std::make_unique<BackOfficeServer>(deskOptions(m_path));
        // Port 0 lets the system pick a free one, so desks can run side by side. The base address
        // is read after this because the port is not known earlier.
        m_ready = m_server->listen(0) != 0;
        m_till = std::make_unique<TestTill>(m_server->baseUrl(), kDeskSecret);
        if (key)
            m_till->setKey(key);
        else
            m_ready = m_ready && m_till->signIn(kDeskCashier, kDeskPassword);
        const HttpResult user = m_till->user();
        // The status is checked first, because at() and as_object() throw when the member is
        // missing or is no object.
        const auto read =
            user.isOk() ? tovira::User::fromJson(user.object().at("data").as_object()) : std::nullopt;
        m_ready = m_ready && read.has_value();
        // When the read fails, m_user keeps what an earlier start() stored, and ready() is false.
        if (read)
            m_user = *read;
    }

    QString m_path;
    // Declared before the till, so the till is destroyed first, the same order restart() uses.
    std::unique_ptr<BackOfficeServer> m_server;
    std::unique_ptr<TestTill> m_till;
    tovira::User m_user;
    bool m_ready = false;
};

// The "data" object of an answer; empty when the answer has none.
inline boost::json::object dataOf(const HttpResult &result) {
    // Kept in a variable because the pointers below point into it. "data" that is an array or a
    // number also gives an empty object.
    const auto json = result.json();
    const auto *object = json.if_object();
    const auto *data = object ? object->if_contains("data") : nullptr;
    return data && data->is_object() ? data->get_object() : boost::json::object();
}

} // namespace tovira::backoffice::test
