// The back-office side of the NFC acquiring modules: the till sends the check it wants paid by card
// and gets an invoice token for the bank's app; once the bank reports the invoice paid, the till's
// check request issues the check. The mono module also binds the merchant's device first.
#include "backoffice/acquiringInvoices.h"
#include "backoffice/authKeys.h"
#include "backoffice/cashRegister.h"
#include "backoffice/checkIssue.h"
#include "backoffice/checkRecords.h"
#include "backoffice/database.h"
#include "backoffice/documents.h"
#include "backoffice/inputChecks.h"
#include "backoffice/operationTable.h"
#include "backoffice/outcome.h"
#include "backoffice/queryTexts.h"
#include "backoffice/salePlan.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <boost/json/parse.hpp>

namespace tovira::backoffice {

namespace {

// What differs between the two modules; the operations below take one as a parameter and share the
// rest. The name is also the prefix of the operation names, the value stored with an invoice, and
// the link to payment types.
struct AcquiringModule {
    QString name;
    const char *tokenKey; // the member of "data" the token is handed out under
    QString bank;
    QString paymentSystem;
    QString device;
};

const AcquiringModule kPrivat{QStringLiteral("nfc_privat_acquiring"), "jwt", QStringLiteral("ПриватБанк"),
                              QStringLiteral("VISA"), QStringLiteral("PBNFC001")};
const AcquiringModule kMono{QStringLiteral("nfc_mono_acquiring"), "token",
                            QStringLiteral("Універсал Банк (monobank)"), QStringLiteral("MasterCard"),
                            QStringLiteral("TAPX0001")};

constexpr int kLongestDeviceId = 64;

// Starts a card payment: checks the sale, stores it as a pending invoice and hands out the token
// for the bank's app. No check is issued yet; that waits for checkOfInvoice.
Outcome askForInvoice(const AcquiringModule &module, const Call &call) {
    const auto cashRegister = cashRegisterOf(call.db, call.accountId);
    if (!cashRegister)
        return Outcome::refusal(noCashRegisterRefusal());
    QString refusal;
    auto request = readSaleRequest(call.q, &refusal);
    // The plan is made only to see that the sale would be accepted, and is then dropped. A sale
    // that cannot become a check is thus refused before the cardholder pays. A failed read skips
    // planSale, and both cases leave their reason in refusal.
    if (!request || !planSale(call.db, *cashRegister, std::move(*request), module.name, &refusal))
        return Outcome::refusal(refusal);
    const QString token = randomToken();
    // Only the digest of the token is stored, and later lookups digest the token they are given.
    // The request is kept whole, so that the check can be planned again from it after payment.
    call.db.run(
        QStringLiteral("INSERT INTO acquiring_invoices (org_id, account_id, module, token_digest, sale,"
                       " created_at) VALUES (?, ?, ?, ?, ?, ?)"),
        {call.orgId, call.accountId, module.name, tokenDigest(token), QString::fromUtf8(compactJson(call.q)),
         input::timestamp()});
    // The one place where the plain token leaves; it cannot be read back from the database.
    return Outcome::success(boost::json::object{{module.tokenKey, jsonText(token)}});
}

struct Invoice {
    qint64 id = 0;
    QString state;
    QString sale;
    QString acquirer;
    // NULL until the check has been issued, which is how checkOfInvoice tells a first request from
    // a repeated one.
    QVariant checkId;
};

// Matches organisation and module as well as the token, so a token from another organisation, or
// from the other module, is simply not found.
std::optional<Invoice> invoiceOf(const Call &call, const AcquiringModule &module, const QString &token) {
    QSqlQuery query =
        call.db.run(QStringLiteral("SELECT id, state, sale, acquirer, check_id FROM acquiring_invoices"
                                   " WHERE org_id = ? AND module = ? AND token_digest = ?"),
                    {call.orgId, module.name, tokenDigest(token)});
    if (!query.next())
        return std::nullopt;
    return Invoice{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                   query.value(3).toString(), query.value(4)};
}

// The bank's details go into the module's payments, where the till left them empty.
void addAcquirerDetails(SaleRequest &request, const AcquiringModule &module, const QString &stored,
                        const std::vector<PaymentType> &types) {
    const boost::json::object details = storedRecord(stored);
    // Fills only empty fields, so details that the till sent itself are kept.
    const auto detail = [&details](const char *key, QString &into) {
        if (into.isEmpty())
            into = recordText(details, key);
    };
    for (SalePayment &payment : request.payments) {
        // A payment belongs to the module when its label names a payment type that is bound to it.
        // In a sale split between cash and card, the cash part finds no such type and stays as it
        // is.
        const auto type = std::find_if(types.begin(), types.end(), [&](const PaymentType &each) {
            return each.label == payment.label && each.module == module.name;
        });
        if (type == types.end())
            continue;
        AcquirerDetails &acquirer = payment.acquirer;
        detail("name", acquirer.name);
        detail("acquirenm", acquirer.acquirenm);
        detail("acquiretransid", acquirer.acquiretransid);
        detail("epzdetails", acquirer.epzdetails);
        detail("authcd", acquirer.authcd);
        detail("deviceid", acquirer.deviceid);
    }
}

// Turns the stored sale into a check: reads it again, adds the bank's details, plans it and issues
// it. The cash register is the one the calling account has now, not one remembered with the
// invoice.
Outcome issuePaidInvoice(const Call &call, const AcquiringModule &module, const Invoice &invoice) {
    const auto cashRegister = cashRegisterOf(call.db, call.accountId);
    if (!cashRegister)
        return Outcome::refusal(noCashRegisterRefusal());
    QString refusal;
    auto request = readSaleRequest(storedRecord(invoice.sale), &refusal);
    if (!request)
        return Outcome::refusal(refusal);
    addAcquirerDetails(*request, module, invoice.acquirer, paymentTypesOf(call.db, call.orgId));
    // Planned afresh, since stock, prices or the register may no longer be as they were when the
    // invoice was made. The details have to be in the request by now, because the plan is what
    // issueCheck works from.
    const auto plan = planSale(call.db, *cashRegister, std::move(*request), module.name, &refusal);
    // The money has already been taken at this point, so the message says that the payment arrived
    // and only the check is missing. The invoice stays paid without a check, and a later request
    // tries again.
    if (!plan)
        return Outcome::refusal(QStringLiteral("Оплату отримано, але чек не видано: ") + refusal);
    RecordedDocument issued;
    // The check and its link to the invoice belong in one transaction: a check stored without the
    // link would let the next request issue a second one for the same payment.
    call.db.inTransaction([&] {
        issued = issueCheck(call.db, *cashRegister, *plan);
        call.db.run(QStringLiteral("UPDATE acquiring_invoices SET check_id = ? WHERE id = ?"),
                    {issued.id, invoice.id});
    });
    // The document is read back by its guid, so the answer shows what was stored.
    return Outcome::success(answeredCheck(*documentByGuid(call.db, call.orgId, issued.guid), call.linkBase));
}

// Issues the check of a paid invoice once; asked again, gives the same check.
Outcome checkOfInvoice(const AcquiringModule &module, const Call &call) {
    QString refusal;
    const auto texts =
        QueryTexts::read(module.name + QStringLiteral("/check"), call.q, {"invoiceId"}, &refusal);
    if (!texts)
        return Outcome::refusal(refusal);
    const auto invoice = invoiceOf(call, module, (*texts)["invoiceId"]);
    if (!invoice)
        return Outcome::refusal(QStringLiteral("Рахунок на оплату не знайдено"));
    // The state decides in turn: pending asks the till to wait, anything else but paid is a
    // rejection, and only a paid invoice goes on to its check.
    if (invoice->state == QLatin1String("pending"))
        return Outcome::refusal(QStringLiteral("Оплата ще не надійшла: дочекайтеся підтвердження банку"));
    if (invoice->state != QLatin1String("paid"))
        return Outcome::refusal(QStringLiteral("Банк відхилив оплату"));
    // The first request after payment issues the check; later ones find check_id set and answer
    // from the stored record below, so a till that lost the answer can ask again.
    if (invoice->checkId.isNull())
        return issuePaidInvoice(call, module, *invoice);
    QSqlQuery check =
        call.db.run(QStringLiteral("SELECT record FROM checks WHERE id = ?"), {invoice->checkId});
    // check_id was set but its row is missing: the data contradicts itself, so this is an error
    // and not a refusal the cashier could act on.
    if (!check.next())
        throw DatabaseError("the check of a paid invoice is gone");
    return Outcome::success(answeredCheck(storedRecord(check.value(0).toString()), call.linkBase));
}

// Binds a merchant's device to the organisation; only the Mono module has this operation.
Outcome bindDevice(const Call &call) {
    QString refusal;
    const auto texts =
        QueryTexts::read(kMono.name + QStringLiteral("/bind"), call.q, {"merchant_device_id"}, &refusal);
    if (!texts)
        return Outcome::refusal(refusal);
    const QString device = (*texts)["merchant_device_id"];
    // A blank value gets its own message first; lineProblem then judges the text against the
    // length limit. The value is stored as sent, without trimming.
    const auto problem =
        device.trimmed().isEmpty()
            ? std::optional(QStringLiteral("Не вказано пристрій продавця"))
            : input::lineProblem(QStringLiteral("Пристрій продавця"), device, kLongestDeviceId);
    if (problem)
        return Outcome::refusal(*problem);
    // Binding the same device again updates who bound it and when, instead of failing or adding a
    // second row.
    call.db.run(
        QStringLiteral("INSERT INTO acquiring_devices (org_id, merchant_device_id, bound_by, bound_at)"
                       " VALUES (?, ?, ?, ?) ON CONFLICT (org_id, merchant_device_id)"
                       " DO UPDATE SET bound_by = excluded.bound_by, bound_at = excluded.bound_at"),
        {call.orgId, device, call.accountId, input::timestamp()});
    return Outcome::success(boost::json::object{{"token", jsonText(randomToken())}});
}

// Built as text digit by digit, so leading zeros survive: 6 digits may give "004217".
QString digits(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return text;
}

// What the bank reports of a card payment it took.
QString paymentDetails(const QString &moduleName) {
    // Any name other than kMono's is treated as kPrivat.
    const AcquiringModule &module = moduleName == kMono.name ? kMono : kPrivat;
    return QString::fromUtf8(
        compactJson(boost::json::object{{"name", jsonText(module.paymentSystem)},
                                        {"acquirenm", jsonText(module.bank)},
                                        {"acquiretransid", jsonText(digits(12))},
                                        {"epzdetails", jsonText(QStringLiteral("5168****") + digits(4))},
                                        {"authcd", jsonText(digits(6))},
                                        {"deviceid", jsonText(module.device)}}));
}

} // namespace

// Moves a pending invoice to paid or declined, once. The token alone finds it, whatever the
// organisation or module, since the caller passes nothing else. Repeating the same report gives
// the same answer, while the opposite report gives Conflict and changes nothing: paid and then
// declined stays paid.
Settlement settleInvoice(const Database &db, const QString &token, bool paid) {
    QSqlQuery query =
        db.run(QStringLiteral("SELECT id, state, module FROM acquiring_invoices WHERE token_digest = ?"),
               {tokenDigest(token)});
    if (!query.next())
        return Settlement::Unknown;
    const QString wanted = paid ? QStringLiteral("paid") : QStringLiteral("declined");
    const QString state = query.value(1).toString();
    // Details are made only on this first settlement. They contain random digits, so making them
    // again would give the same payment a different RRN and authorisation code. A declined invoice
    // gets none.
    if (state == QLatin1String("pending"))
        db.run(QStringLiteral(
                   "UPDATE acquiring_invoices SET state = ?, acquirer = ?, settled_at = ? WHERE id = ?"),
               {wanted, paid ? paymentDetails(query.value(2).toString()) : QString(), input::timestamp(),
                query.value(0)});
    else if (state != wanted)
        return Settlement::Conflict;
    // Reached both by a fresh settlement and by a repeated one, which the caller need not tell
    // apart.
    return paid ? Settlement::Paid : Settlement::Declined;
}

// Registers sale and check for both modules, and bind for Mono alone.
void addAcquiringOperations(OperationTable &table) {
    // The lambdas keep the pointer after this loop has ended, which works because both modules are
    // namespace-scope constants and not locals.
    for (const AcquiringModule *module : {&kPrivat, &kMono}) {
        table.add(
            module->name + QStringLiteral("/sale"), KeyRule::SignedIn,
            [module](const Call &call) { return askForInvoice(*module, call); }, Effect::Changes);
        // Asking for a check is registered as changing data too, because the first request for a
        // paid invoice issues it.
        table.add(
            module->name + QStringLiteral("/check"), KeyRule::SignedIn,
            [module](const Call &call) { return checkOfInvoice(*module, call); }, Effect::Changes);
    }
    table.add(kMono.name + QStringLiteral("/bind"), KeyRule::SignedIn, bindDevice, Effect::Changes);
}

} // namespace tovira::backoffice
