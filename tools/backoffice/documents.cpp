/*
 * Writes a cash register's documents and reads them back. recordDocument stores each one twice
 * over: as columns and payment rows for queries, and as a complete JSON record, which the
 * documentByGuid lookups return through storedRecord. The JSON repeats the row's own id, so the
 * row is inserted first and its record filled in afterwards.
 */
#include "backoffice/documents.h"

#include "backoffice/cashRegister.h"
#include "backoffice/database.h"
#include "backoffice/inputChecks.h"
#include "backoffice/money.h"
#include "backoffice/outcome.h"
#include "backoffice/shifts.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QUuid>
#include <boost/json/parse.hpp>

namespace tovira::backoffice {

namespace {

// Needs the id, guid and shift already set in `recorded`. Values go in as text, numbers included,
// and replace members of the same name that the caller supplied.
void addCommonMembers(boost::json::object &record, const CashRegister &cashRegister,
                      const RecordedDocument &recorded, const QDateTime &moment) {
    const auto put = [&record](const char *key, const QString &value) { record[key] = jsonText(value); };
    const QString id = QString::number(recorded.id);
    const QString at = input::timeText(moment);
    put("id", id);
    put("guid", recorded.guid);
    put("sale_u_id", id);
    put("store_u_id", QString::number(cashRegister.orgId));
    put("status", QStringLiteral("1"));
    put("created_by", QString::number(cashRegister.accountId));
    put("modified_by", QString::number(cashRegister.accountId));
    put("user", QString::number(cashRegister.accountId));
    put("created_date_time", at);
    put("modified_date_time", at);
    put("created", at);
    put("orderdate", moment.toString(QStringLiteral("dd.MM.yyyy")));
    put("ordertime", moment.toString(QStringLiteral("HH:mm:ss")));
    put("rro_shift", QString::number(recorded.shiftId));
    put("offline", QStringLiteral("0"));
    put("numfiscal", cashRegister.numFiscal);
    put("cashdesknum", cashRegister.terminalNo);
    put("orgnm", cashRegister.orgName);
    put("pointnm", cashRegister.pointName);
    put("pointaddr", cashRegister.pointAddress);
    put("cashier", cashRegister.cashier);
    put("tin", cashRegister.tin);
    put("ipn", cashRegister.tin);
}

// Runs after the document is inserted, since each payment row carries its id. An empty list writes
// nothing.
void insertPayments(const Database &db, qint64 documentId, const std::vector<DocumentPayment> &payments) {
    for (const DocumentPayment &payment : payments)
        db.run(
            QStringLiteral("INSERT INTO check_payments (check_id, payment_type_id, label, value_cents, cash)"
                           " VALUES (?, ?, ?, ?, ?)"),
            {documentId, payment.typeId, payment.label, payment.cents, payment.cash ? 1 : 0});
}

} // namespace

// Takes the document by value because its record is completed in place. The function makes several
// dependent writes and starts no transaction itself, so the caller's transaction has to keep them
// together.
RecordedDocument recordDocument(const Database &db, const CashRegister &cashRegister, NewDocument document) {
    RecordedDocument recorded;
    const auto open = openShiftOf(db, cashRegister.terminalId);
    // A document always belongs to a shift, so the first one after a closed shift opens the next.
    recorded.shiftId = open ? *open : openShift(db, cashRegister);
    recorded.guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Read once, so the column and the JSON members show the same time.
    const QDateTime moment = QDateTime::currentDateTime();
    const QString orderNumber = takeOrderNumber(db, cashRegister);
    const QString fiscalNumber = takeFiscalNumber(db, cashRegister);
    // The record starts as '{}' because its id is known only after this insert. A document that
    // refunds nothing stores NULL in refund_of.
    recorded.id =
        db.run(QStringLiteral(
                   "INSERT INTO checks (org_id, terminal_id, shift_id, account_id, guid,"
                   " operation_type, ordernum, ordertaxnum, created_at, sum_cents, refund_of, record)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '{}')"),
               {cashRegister.orgId, cashRegister.terminalId, recorded.shiftId, cashRegister.accountId,
                recorded.guid, document.operationType, orderNumber, fiscalNumber, input::timeText(moment),
                document.sumCents, document.refundOf ? QVariant(*document.refundOf) : QVariant()})
            .lastInsertId()
            .toLongLong();
    // The common members come first, then those specific to this document, using the same numbers
    // and sum as the columns.
    boost::json::object &record = document.record;
    addCommonMembers(record, cashRegister, recorded, moment);
    record["operation_type"] = jsonText(document.operationType);
    record["ordernum"] = jsonText(orderNumber);
    record["ordertaxnum"] = jsonText(fiscalNumber);
    record["sum"] = jsonText(money::centsText(document.sumCents));
    db.run(QStringLiteral("UPDATE checks SET record = ? WHERE id = ?"),
           {QString::fromUtf8(compactJson(record)), recorded.id});
    insertPayments(db, recorded.id, document.payments);
    return recorded;
}

// A guid belonging to another organisation gives nullopt, just like an unknown one.
std::optional<boost::json::object> documentByGuid(const Database &db, qint64 orgId, const QString &guid) {
    QSqlQuery query =
        db.run(QStringLiteral("SELECT record FROM checks WHERE org_id = ? AND guid = ?"), {orgId, guid});
    if (!query.next())
        return std::nullopt;
    return storedRecord(query.value(0).toString());
}

// Searches across all organisations, for callers that have only the guid.
std::optional<boost::json::object> documentByGuid(const Database &db, const QString &guid) {
    QSqlQuery query = db.run(QStringLiteral("SELECT record FROM checks WHERE guid = ?"), {guid});
    if (!query.next())
        return std::nullopt;
    return storedRecord(query.value(0).toString());
}

// The text must hold a JSON object; malformed JSON makes parse throw.
boost::json::object storedRecord(const QString &json) {
    const QByteArray utf8 = json.toUtf8();
    // The view borrows the bytes of `utf8`, which therefore needs a name and has to live until
    // parsing ends.
    boost::json::value value =
        boost::json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return std::move(value.as_object());
}

} // namespace tovira::backoffice
