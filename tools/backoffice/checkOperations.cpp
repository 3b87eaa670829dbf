// Check operations: the till issues a sale or a refund and reads the day's documents of its register
// and one check in full.
#include "backoffice/cashRegister.h"
#include "backoffice/checkIssue.h"
#include "backoffice/checkRecords.h"
#include "backoffice/database.h"
#include "backoffice/documents.h"
#include "backoffice/money.h"
#include "backoffice/operationTable.h"
#include "backoffice/queryTexts.h"
#include "backoffice/salePlan.h"

#include <QDate>
#include <QSqlQuery>
#include <boost/json/array.hpp>

namespace tovira::backoffice {

namespace {

const QString kSale = QStringLiteral("rro/sale");
const QString kChecks = QStringLiteral("check/get_checks");
const QString kCheck = QStringLiteral("check/get_check");

constexpr qint64 kMostDays = 31;
constexpr qint64 kMostDaysBack = 3660;

Outcome sell(const Call &call) {
    const auto cashRegister = cashRegisterOf(call.db, call.accountId);
    if (!cashRegister)
        return Outcome::refusal(noCashRegisterRefusal());
    QString refusal;
    auto request = readSaleRequest(call.q, &refusal);
    const auto plan =
        request ? planSale(call.db, *cashRegister, std::move(*request), QString(), &refusal) : std::nullopt;
    if (!plan)
        return Outcome::refusal(refusal);
    RecordedDocument issued;
    call.db.inTransaction([&] { issued = issueCheck(call.db, *cashRegister, *plan); });
    return Outcome::success(answeredCheck(*documentByGuid(call.db, call.orgId, issued.guid), call.linkBase));
}

// A count of days in "q": digits as a text or a number, `fallback` when absent.
std::optional<qint64> daysMember(const boost::json::object &q, const char *key, qint64 fallback) {
    const auto *value = q.if_contains(key);
    if (!value || value->is_null())
        return fallback;
    if (value->is_int64())
        return value->get_int64();
    if (!value->is_string())
        return std::nullopt;
    return money::units(QString::fromUtf8(value->get_string().data(), qsizetype(value->get_string().size())),
                        0, 4);
}

// "limit" and "offset" count days here: the answer holds the register's documents of `limit` days
// (1 to 31, default 1) ending `offset` days back, today counting as day 1 ("0" is today as well, the
// default 1), newest first. The till asks for "1" and "1": today's documents.
Outcome dayDocuments(const Call &call) {
    const auto cashRegister = cashRegisterOf(call.db, call.accountId);
    if (!cashRegister)
        return Outcome::refusal(noCashRegisterRefusal());
    const auto *q = call.q.if_object();
    const auto days = q ? daysMember(*q, "limit", 1) : std::nullopt;
    const auto back = q ? daysMember(*q, "offset", 1) : std::nullopt;
    if (!days || !back || *days < 1 || *days > kMostDays || *back < 0 || *back > kMostDaysBack)
        return Outcome::refusal(kChecks +
                                QStringLiteral(" expects \"q\" {\"limit\": 1–31 days, \"offset\": the"
                                               " day counted back from today as 1}"));
    const QDate last = QDate::currentDate().addDays(-std::max<qint64>(*back - 1, 0));
    const QString from = last.addDays(1 - *days).toString(Qt::ISODate);
    const QString until = last.addDays(1).toString(Qt::ISODate);
    QSqlQuery rows =
        call.db.run(QStringLiteral("SELECT record FROM checks WHERE terminal_id = ? AND created_at >= ?"
                                   " AND created_at < ? ORDER BY id DESC"),
                    {cashRegister->terminalId, from, until});
    boost::json::array documents;
    while (rows.next())
        documents.push_back(listedDocument(storedRecord(rows.value(0).toString()), call.linkBase));
    return Outcome::success(std::move(documents));
}

Outcome oneCheck(const Call &call) {
    QString refusal;
    const auto texts = QueryTexts::read(kCheck, call.q, {"guid"}, &refusal);
    if (!texts)
        return Outcome::refusal(refusal);
    const auto record = documentByGuid(call.db, call.orgId, (*texts)["guid"]);
    if (!record)
        return Outcome::refusal(QStringLiteral("Чек «%1» не знайдено").arg((*texts)["guid"]));
    return Outcome::success(answeredCheck(*record, call.linkBase));
}

} // namespace

void addCheckOperations(OperationTable &table) {
    table.add(kSale, KeyRule::SignedIn, sell, Effect::Changes);
    table.add(kChecks, KeyRule::SignedIn, dayDocuments);
    table.add(kCheck, KeyRule::SignedIn, oneCheck);
}

} // namespace tovira::backoffice
