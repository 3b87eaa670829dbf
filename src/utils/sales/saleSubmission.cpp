#include "sales/saleSubmission.h"

#include "api/toviraApi.h"
#include "sales/operationSupport.h"
#include "text/numberText.h"

#include <algorithm>

namespace tovira {

namespace {

const QString refusalPrefix = QStringLiteral("api: ");

SaleSubmission refused(QString reason, QString entryId = QString()) {
    return {SaleSubmission::Outcome::Refused, std::nullopt, std::move(reason), std::move(entryId)};
}

QString anotherSalesCheck(const QString &guid) {
    return QStringLiteral("the back office answered with the check of another sale (%1)").arg(guid);
}

SaleSubmission unknown(QString reason, QString entryId) {
    return {SaleSubmission::Outcome::Unknown, std::nullopt, std::move(reason), std::move(entryId)};
}

// A clear "no" from the back office: an answer whose "status" is not "ok". Anything else that is
// not a check (a broken connection, a silent host, a status other than 200, a body that is not
// JSON) leaves the outcome open.
bool isRefusal(const ApiResult &answer) {
    return !answer.transportFailure && answer.refusal.startsWith(refusalPrefix);
}

QList<std::pair<qint64, qint64>> sorted(QList<std::pair<qint64, qint64>> payments) {
    std::sort(payments.begin(), payments.end());
    return payments;
}

bool sameSale(const JournalEntry &entry, const Sale &check, const QDateTime &earliest) {
    QDateTime created = QDateTime::fromString(check.created, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const bool refund = check.operation_type == u"Возврат";
    if (!created.isValid() || created < earliest || refund != entry.isRefund)
        return false;
    const auto sum = num::cents(check.sum);
    const auto payments = paymentCents(check.payments);
    return sum == entry.sumCents && payments && sorted(*payments) == sorted(entry.payments);
}

// The check as the list told it, when the full one cannot be read.
Check checkFromList(const Sale &listed) {
    Check check;
    check.guid = listed.guid;
    check.sum = listed.sum;
    check.ordertaxnum = listed.ordertaxnum;
    check.operation_type = listed.operation_type;
    return check;
}

QCoro::Task<SaleSubmission> sendJournaled(ToviraAPI &api, SaleJournal &journal, boost::json::object check,
                                          QString entryId) {
    const QString prefix = QStringLiteral("sale() error:");
    const ApiResult answer = co_await api.api(QStringLiteral("rro/sale"), std::move(check));
    if (!answer.accepted()) {
        if (!isRefusal(answer))
            co_return unknown(answer.transportFailure.value_or(answer.refusal), entryId);
        const QString reason = answer.refusal.mid(refusalPrefix.size());
        journal.markRefused(entryId, reason);
        co_return refused(reason, entryId);
    }
    std::optional<Check> issued = operation::checkOf(api, *answer.envelope, prefix);
    if (!issued) // issued, but unreadable: the day's checks will tell which it was
        co_return unknown(api.err(), entryId);
    // The check of another sale (a stale or duplicated answer) is not this one's: the day's checks
    // tell whether this sale was issued at all.
    if (journal.issuedGuids().contains(issued->guid))
        co_return unknown(anotherSalesCheck(issued->guid), entryId);
    journal.markIssued(entryId, issued->guid, issued->ordertaxnum);
    co_return SaleSubmission{SaleSubmission::Outcome::Issued, std::move(issued), QString(), entryId};
}

boost::json::object recentDays() {
    // Yesterday and today: a sale sent just before midnight is issued on either day.
    boost::json::object params;
    params["limit"] = "2";
    params["offset"] = "1";
    return params;
}

} // namespace

std::optional<Sale> findIssued(const JournalEntry &entry, const QList<Sale> &checks,
                               const QStringList &knownGuids, qint64 toleranceSeconds) {
    const QDateTime earliest = entry.sentAt.toLocalTime().addSecs(-toleranceSeconds);
    std::optional<Sale> found;
    for (const Sale &check : checks) {
        if (knownGuids.contains(check.guid) || !sameSale(entry, check, earliest))
            continue;
        if (!found || check.created < found->created)
            found = check;
    }
    return found;
}

QCoro::Task<SaleSubmission> submitSale(ToviraAPI &api, SaleJournal &journal, SaleMap &sale) {
    QString error;
    std::optional<boost::json::object> check = operation::saleCheckJson(sale, &error);
    if (!check) {
        operation::fail(api, QStringLiteral("sale() error:"), error);
        co_return refused(error);
    }
    const std::optional<JournalEntry> entry = journal.begin(sale);
    if (!entry)
        co_return refused(QStringLiteral("Не вдалося записати продаж у журнал каси: чек не надіслано."));
    co_return co_await sendJournaled(api, journal, std::move(*check), entry->id);
}

QCoro::Task<SaleResolution> resolveSale(ToviraAPI &api, SaleJournal &journal, JournalEntry entry) {
    const std::optional<Sales> checks = co_await getSales(api, recentDays());
    if (!checks)
        co_return SaleResolution{SaleResolution::Outcome::Failed, std::nullopt, api.err()};
    const std::optional<Sale> found = findIssued(entry, checks->data, journal.issuedGuids());
    if (!found) {
        journal.markRefused(entry.id, QStringLiteral("not among the day's checks"));
        co_return SaleResolution{SaleResolution::Outcome::NotFound, std::nullopt, QString()};
    }
    journal.markIssued(entry.id, found->guid, found->ordertaxnum);
    boost::json::object params;
    params["guid"] = found->guid.toStdString();
    std::optional<Check> full = co_await getCheck(api, std::move(params));
    co_return SaleResolution{SaleResolution::Outcome::Found, full ? std::move(full) : checkFromList(*found),
                             QString()};
}

} // namespace tovira
