#include "sales/saleSubmission.h"

#include "api/toviraApi.h"
#include "sales/cardLedger.h"
#include "sales/operationSupport.h"
#include "text/numberText.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace tovira {

namespace {

SaleSubmission refused(QString reason, QString entryId = QString()) {
    return {SaleSubmission::Outcome::Refused, std::nullopt, std::move(reason), std::move(entryId)};
}

QString anotherSalesCheck(const QString &guid) {
    return QStringLiteral("the back office answered with the check of another sale (%1)").arg(guid);
}

QString stillIssuing() {
    return QStringLiteral("the back office may still be issuing it");
}

QString unreadableCheck(const QString &guid) {
    return QStringLiteral("the check %1 could not be read").arg(guid);
}

SaleSubmission unknown(QString reason, QString entryId) {
    return {SaleSubmission::Outcome::Unknown, std::nullopt, std::move(reason), std::move(entryId)};
}

using Amounts = QList<std::pair<qint64, qint64>>;

Amounts sorted(Amounts amounts) {
    std::sort(amounts.begin(), amounts.end());
    return amounts;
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

// A quantity in thousandths, as weighed goods are counted; nothing when it is not a number.
std::optional<qint64> milli(const QString &quantity) {
    const std::optional<double> value = num::parse(quantity);
    return value ? std::optional<qint64>(std::llround(*value * 1000)) : std::nullopt;
}

// (product code, quantity in thousandths) of every line, sorted; nothing when one is unreadable.
std::optional<QList<std::pair<QString, qint64>>> goodsOf(const QList<SaleProduct> &lines) {
    QList<std::pair<QString, qint64>> goods;
    for (const SaleProduct &line : lines) {
        const std::optional<qint64> quantity = milli(line.quantity);
        if (!quantity)
            return std::nullopt;
        goods.append({line.code, *quantity});
    }
    std::sort(goods.begin(), goods.end());
    return goods;
}

QCoro::Task<SaleSubmission> sendJournaled(ToviraAPI &api, SaleJournal &journal, boost::json::object check,
                                          QString entryId) {
    const QString prefix = QStringLiteral("sale() error:");
    const ApiResult answer = co_await api.api(QStringLiteral("rro/sale"), std::move(check));
    // The reason goes into err() as for every operation, whatever the outcome says of it.
    if (answer.transportFailure)
        operation::fail(api, prefix, *answer.transportFailure);
    else if (!answer.accepted())
        operation::failRefused(api, prefix);
    if (!answer.accepted()) {
        // Only the back office's clear "no" settles it; anything else may have been issued.
        if (!answer.officeRefusal)
            co_return unknown(api.err(), entryId);
        journal.markRefused(entryId, *answer.officeRefusal);
        co_return refused(*answer.officeRefusal, entryId);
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

boost::json::object guidParams(const QString &guid) {
    boost::json::object params;
    params["guid"] = guid.toStdString();
    return params;
}

// Whether the back office can no longer issue a sale sent at `sentAt`: the write's time limit has
// passed since (both times are the till's own). Before that an unclear failure (a 5xx, a dropped
// connection) may still be a check on its way.
bool pastIssuing(const ToviraAPI &api, const QDateTime &sentAt, const QDateTime &now) {
    // A write the till gave up on after its whole limit has had the back office's time; that limit
    // is kept by a coarse timer, which may end it a little early.
    const qint64 limitMs = api.settings().requestTimeoutMs;
    return sentAt.msecsTo(now) >= limitMs - limitMs / 10;
}

} // namespace

QString ensureSaleId(SaleMap &sale) {
    QString id = sale.value(saleKeys::saleId());
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sale.insert(saleKeys::saleId(), id);
    }
    return id;
}

QList<Sale> candidateChecks(const JournalEntry &entry, const QList<Sale> &checks,
                            const QStringList &knownGuids, qint64 toleranceSeconds) {
    const QDateTime earliest = entry.sentAt.toLocalTime().addSecs(-toleranceSeconds);
    QList<Sale> found;
    for (const Sale &check : checks)
        if (!knownGuids.contains(check.guid) && sameSale(entry, check, earliest))
            found.append(check);
    std::stable_sort(found.begin(), found.end(),
                     [](const Sale &a, const Sale &b) { return a.created < b.created; });
    return found;
}

bool sameGoodsAndRegister(const JournalEntry &entry, const Check &check) {
    if (!entry.registerNo.isEmpty() && !check.cashdesknum.isEmpty() && entry.registerNo != check.cashdesknum)
        return false;
    const std::optional<Check> sold = makeCheckFromSale(entry.sale);
    const auto soldGoods = sold ? goodsOf(sold->sales) : std::nullopt;
    const auto checkGoods = goodsOf(check.sales);
    return soldGoods && checkGoods && *soldGoods == *checkGoods;
}

QCoro::Task<SaleSubmission> submitSale(ToviraAPI &api, SaleJournal &journal, SaleMap &sale) {
    ensureSaleId(sale);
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

QCoro::Task<SaleSubmission> submitWithApproval(ToviraAPI &api, SaleJournal &journal, CardLedger &ledger,
                                               CardAttempt attempt) {
    for (const JournalEntry &earlier : journal.unresolvedFor(attempt.saleId)) {
        const SaleResolution found = co_await resolveSale(api, journal, earlier);
        if (found.outcome == SaleResolution::Outcome::Found) {
            ledger.attachCheck(attempt.id, found.check->guid);
            co_return SaleSubmission{SaleSubmission::Outcome::Issued, found.check, QString(), earlier.id};
        }
        if (found.outcome == SaleResolution::Outcome::Failed)
            co_return unknown(found.reason, earlier.id);
    }
    SaleMap sale = withApproval(attempt.sale, attempt.module, attempt.acquirer);
    SaleSubmission result = co_await submitSale(api, journal, sale);
    if (result.outcome == SaleSubmission::Outcome::Issued)
        ledger.attachCheck(attempt.id, result.check->guid);
    co_return result;
}

QCoro::Task<SaleResolution> resolveSale(ToviraAPI &api, SaleJournal &journal, JournalEntry entry,
                                        QDateTime now) {
    const std::optional<Sales> checks = co_await getSales(api, recentDays());
    if (!checks)
        co_return SaleResolution{SaleResolution::Outcome::Failed, std::nullopt, api.err()};
    std::optional<Check> found;
    int matches = 0;
    for (const Sale &candidate : candidateChecks(entry, checks->data, journal.issuedGuids())) {
        std::optional<Check> full = co_await getCheck(api, guidParams(candidate.guid));
        // A candidate that cannot be read could be this sale: nothing is known until it can.
        if (!full)
            co_return SaleResolution{SaleResolution::Outcome::Failed, std::nullopt,
                                     unreadableCheck(candidate.guid)};
        if (!sameGoodsAndRegister(entry, *full))
            continue;
        ++matches;
        found = std::move(full);
    }
    if (matches == 1) {
        journal.markIssued(entry.id, found->guid, found->ordertaxnum);
        co_return SaleResolution{SaleResolution::Outcome::Found, std::move(found), QString()};
    }
    if (!pastIssuing(api, entry.sentAt, now))
        co_return SaleResolution{SaleResolution::Outcome::Failed, std::nullopt, stillIssuing()};
    journal.markRefused(entry.id, QStringLiteral("not among the day's checks"));
    co_return SaleResolution{SaleResolution::Outcome::NotFound, std::nullopt, QString()};
}

} // namespace tovira
