// Customer operations: the till reads the organisation's customers and adds or changes one. An edit
// names its customer by "client_id" and changes that customer, its phone included; without an id the
// phone number names the customer: a known number changes that customer, a new one adds a customer.
#include "backoffice/database.h"
#include "backoffice/inputChecks.h"
#include "backoffice/jsonRows.h"
#include "backoffice/operationTable.h"
#include "backoffice/queryTexts.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace tovira::backoffice {

namespace {

const QString kCustomers = QStringLiteral("clients/clients");
const QString kAdd = QStringLiteral("clients/add");
// What an edit names its customer by; a new customer is sent without it.
const char *const kIdMember = "client_id";

constexpr int kLongestName = 200;
constexpr int kFewestPhoneDigits = 5;
constexpr int kMostPhoneDigits = 15;
constexpr double kMostDiscount = 100;

const QString kCustomerSelect =
    QStringLiteral("SELECT id, name, tel, email, amount, discount, card, org_id AS store_u_id, status,"
                   " created_by, modified_by, created_at AS created_date_time,"
                   " modified_at AS modified_date_time FROM customers ");

// A customer as the form sends it, checked.
struct CustomerInput {
    QString name;
    QString tel;
    QString telDigits; // the phone without its punctuation: what names the customer
    QString discount;
    QString card;
};

std::optional<QString> phoneProblem(const QString &tel) {
    if (tel.trimmed().isEmpty())
        return QStringLiteral("Введіть номер телефону");
    static const QRegularExpression allowed(QStringLiteral("^[0-9+()\\- ]+$"));
    const qsizetype digits = input::digitsOf(tel).size();
    if (!allowed.match(tel).hasMatch() || digits < kFewestPhoneDigits || digits > kMostPhoneDigits)
        return QStringLiteral("Невірний номер телефону «%1»: потрібно від %2 до %3 цифр (можна з +, дужками,"
                              " дефісами й пробілами)")
            .arg(tel)
            .arg(kFewestPhoneDigits)
            .arg(kMostPhoneDigits);
    return std::nullopt;
}

// The discount in percent; "" means none.
std::optional<QString> discountText(const QString &text) {
    if (text.isEmpty())
        return QStringLiteral("0");
    const auto value = input::decimal(text, 3, 2);
    if (!value || *value > kMostDiscount)
        return std::nullopt;
    return text;
}

std::optional<CustomerInput> customerInput(const QueryTexts &texts, QString *refusal) {
    const QString tel = texts["client_tel"];
    if (const auto problem = phoneProblem(tel)) {
        *refusal = *problem;
        return std::nullopt;
    }
    if (const auto problem = input::lineProblem(QStringLiteral("Ім'я"), texts["client_name"], kLongestName)) {
        *refusal = *problem;
        return std::nullopt;
    }
    const auto discount = discountText(texts["client_discount"]);
    if (!discount) {
        *refusal =
            QStringLiteral("Знижка має бути числом від 0 до 100 (до двох знаків після крапки), а не «%1»")
                .arg(texts["client_discount"]);
        return std::nullopt;
    }
    static const QRegularExpression cardPattern(QStringLiteral("^[0-9A-Za-z\\-]{0,32}$"));
    const QString card = texts["client_card"];
    if (!cardPattern.match(card).hasMatch()) {
        *refusal =
            QStringLiteral("Номер карти може містити лише цифри, латинські літери й дефіс (до 32 знаків),"
                           " а не «%1»")
                .arg(card);
        return std::nullopt;
    }
    return CustomerInput{texts["client_name"], tel, input::digitsOf(tel), *discount, card};
}

QVariant customerWithPhone(const Call &call, const QString &telDigits) {
    QSqlQuery query =
        call.db.run(QStringLiteral("SELECT id FROM customers WHERE org_id = ? AND tel_digits = ?"),
                    {call.orgId, telDigits});
    return query.next() ? query.value(0) : QVariant();
}

// The organisation's customer of that id (the id as the till sends it, a text), or null.
QVariant customerWithId(const Call &call, const QString &id) {
    QSqlQuery query =
        call.db.run(QStringLiteral("SELECT id FROM customers WHERE org_id = ? AND id = ? AND status = '1'"),
                    {call.orgId, id});
    return query.next() ? query.value(0) : QVariant();
}

// Another customer of the organisation whose column `column` holds `value`, by name (by phone when
// the name is empty).
std::optional<QString> otherCustomerWith(const Call &call, const QString &column, const QString &value,
                                         const QVariant &customerId) {
    QSqlQuery query = call.db.run(QStringLiteral("SELECT name, tel FROM customers WHERE org_id = ? AND ") +
                                      column + QStringLiteral(" = ? AND id IS NOT ?"),
                                  {call.orgId, value, customerId});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString().isEmpty() ? query.value(1).toString() : query.value(0).toString();
}

// Another customer of the organisation who carries the card already.
std::optional<QString> cardHolder(const Call &call, const QString &card, const QVariant &customerId) {
    if (card.isEmpty())
        return std::nullopt;
    return otherCustomerWith(call, QStringLiteral("card"), card, customerId);
}

// The id an edit names by "client_id": "" when the query names none (no such member, or ""); nothing,
// with the refusal, for a member that is not a text.
std::optional<QString> namedCustomerId(const Call &call, QString *refusal) {
    const auto *q = call.q.if_object();
    if (!q || !q->contains(kIdMember))
        return QString();
    const auto texts = QueryTexts::read(kAdd, call.q, {kIdMember}, refusal);
    return texts ? std::optional<QString>((*texts)[kIdMember]) : std::nullopt;
}

// The customer the query changes: the one its id names, else the one with its phone; null for a new
// customer. Nothing, with the refusal, for an id the organisation does not have or a phone that
// another customer has.
std::optional<QVariant> changedCustomer(const Call &call, const CustomerInput &customer, QString *refusal) {
    const auto id = namedCustomerId(call, refusal);
    if (!id)
        return std::nullopt;
    if (id->isEmpty())
        return customerWithPhone(call, customer.telDigits);
    const QVariant existing = customerWithId(call, *id);
    if (existing.isNull()) {
        *refusal = QStringLiteral("Клієнта «%1» не знайдено").arg(*id);
        return std::nullopt;
    }
    if (const auto owner =
            otherCustomerWith(call, QStringLiteral("tel_digits"), customer.telDigits, existing)) {
        *refusal = QStringLiteral("Номер «%1» вже має клієнт «%2»").arg(customer.tel, *owner);
        return std::nullopt;
    }
    return existing;
}

qint64 storeCustomer(const Call &call, const CustomerInput &customer, const QVariant &existing) {
    const QString now = input::timestamp();
    if (!existing.isNull()) {
        call.db.run(
            QStringLiteral("UPDATE customers SET name = ?, tel = ?, tel_digits = ?, discount = ?, card = ?,"
                           " modified_by = ?, modified_at = ? WHERE id = ?"),
            {customer.name, customer.tel, customer.telDigits, customer.discount, customer.card,
             call.accountId, now, existing});
        return existing.toLongLong();
    }
    return call.db
        .run(
            QStringLiteral("INSERT INTO customers (org_id, name, tel, tel_digits, discount, card, created_by,"
                           " modified_by, created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {call.orgId, customer.name, customer.tel, customer.telDigits, customer.discount, customer.card,
             call.accountId, call.accountId, now, now})
        .lastInsertId()
        .toLongLong();
}

Outcome listCustomers(const Call &call) {
    if (!call.q.is_object())
        return Outcome::refusal(kCustomers + QStringLiteral(" expects \"q\" to be an object"));
    return Outcome::successJson(
        jsonArray(call.db, kCustomerSelect + QStringLiteral("WHERE org_id = ? AND status = '1' ORDER BY id"),
                  {call.orgId}));
}

Outcome addOrChangeCustomer(const Call &call) {
    QString refusal;
    const auto texts = QueryTexts::read(
        kAdd, call.q, {"client_name", "client_discount", "client_tel", "client_card"}, &refusal);
    const auto customer = texts ? customerInput(*texts, &refusal) : std::nullopt;
    const auto changed = customer ? changedCustomer(call, *customer, &refusal) : std::nullopt;
    if (!changed)
        return Outcome::refusal(refusal);
    const QVariant existing = *changed;
    if (const auto holder = cardHolder(call, customer->card, existing))
        return Outcome::refusal(
            QStringLiteral("Карта «%1» вже належить клієнту «%2»").arg(customer->card, *holder));
    const qint64 id = storeCustomer(call, *customer, existing);
    return Outcome::successJson(
        jsonFirstRow(call.db, kCustomerSelect + QStringLiteral("WHERE id = ?"), {id}));
}

} // namespace

void addCustomerOperations(OperationTable &table) {
    table.add(kCustomers, KeyRule::SignedIn, listCustomers);
    table.add(kAdd, KeyRule::SignedIn, addOrChangeCustomer, Effect::Changes);
}

} // namespace tovira::backoffice
