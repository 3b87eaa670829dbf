/*
 * Answers read-only requests for stock and customer balance movements as plain JSON.
 * StockService::answer checks the application name, then picks the read by path. Each read takes
 * its own id from the query and the common items through selection, then runs one SELECT whose
 * rows become the "data" array. The first item that fails stops the reading, and its reason
 * becomes the 400 answer, so no query runs on partly checked input.
 */
#include "backoffice/stockService.h"

#include "backoffice/database.h"
#include "backoffice/jsonRows.h"

#include <QUrlQuery>
#include <optional>

namespace tovira::backoffice {

namespace {

// The reason can repeat text from the request, so it goes through appendJsonText instead of being
// joined into the JSON as it is.
PlainAnswer refusal(int httpStatus, const QString &reason) {
    QByteArray json = R"({"error":)";
    appendJsonText(json, reason.toUtf8());
    return {httpStatus, json + '}'};
}

PlainAnswer badRequest(const QString &reason) {
    return refusal(400, reason);
}

// Only the digits 0 to 9 pass, so signs, spaces and other scripts' digits are refused. Eighteen
// digits reach at most 999999999999999999, which fits in qint64, so the conversion cannot
// overflow.
std::optional<qint64> wholeNumber(const QString &text) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return text.toLongLong();
}

// The query's whole number under name within [least, most]; `fallback` when absent (nothing: required).
// Nothing, with the reason in *reason, otherwise.
std::optional<qint64> numberItem(const QUrlQuery &query, const QString &name, std::optional<qint64> fallback,
                                 qint64 least, qint64 most, QString *reason) {
    // Only a missing item takes the fallback. An item that is present but empty, as in "limit=",
    // goes on to the check below and is refused.
    if (!query.hasQueryItem(name)) {
        if (!fallback)
            *reason = QStringLiteral("query \"%1\" is missing").arg(name);
        return fallback;
    }
    const QString text = query.queryItemValue(name, QUrl::FullyDecoded);
    const auto number = wholeNumber(text);
    // The caller's text is put in last, because each arg() call replaces the lowest marker left: a
    // "%2" inside that text would otherwise be filled with one of the bounds.
    if (!number || *number < least || *number > most) {
        *reason = QStringLiteral("query \"%1\" must be a whole number from %2 to %3, not \"%4\"")
                      .arg(name)
                      .arg(least)
                      .arg(most)
                      .arg(text);
        return std::nullopt;
    }
    return number;
}

// Ids have no upper bound of their own; the eighteen digits of wholeNumber are the tighter limit.
constexpr qint64 kLargestId = std::numeric_limits<qint64>::max();

// What every read of the service is given: the organisation, the status and the page range.
struct Selection {
    qint64 storeId = 0;
    qint64 status = 1;
    // Counted in rows, not pages, ready for LIMIT and OFFSET.
    qint64 rows = 0;
    qint64 skipped = 0;
};

// Items are read in a fixed order, organisation, status, limit, offset, and the first bad one ends
// it, so *reason describes exactly one problem.
std::optional<Selection> selection(const QUrlQuery &query, QString *reason) {
    const auto store = numberItem(query, QStringLiteral("store_u_id"), std::nullopt, 1, kLargestId, reason);
    if (!store)
        return std::nullopt;
    const auto status = numberItem(query, QStringLiteral("status"), 1, 0, 9, reason);
    if (!status)
        return std::nullopt;
    const auto pages = numberItem(query, QStringLiteral("limit"), 1, 1, StockService::kMostPages, reason);
    if (!pages)
        return std::nullopt;
    // The upper bound also keeps the row offset small: page 1000000 skips 19999980 rows.
    const auto page = numberItem(query, QStringLiteral("offset"), 1, 0, 1'000'000, reason);
    if (!page)
        return std::nullopt;
    // Pages 0 and 1 both skip nothing. With "limit" 2 and "offset" 3 the answer has up to 40 rows
    // after skipping 40. The offset moves by one page and not by one answer, so a caller reading
    // two pages at a time must raise it by 2 to avoid repeats.
    const qint64 firstPage = std::max<qint64>(*page, 1);
    return Selection{*store, *status, *pages * StockService::kPageSize,
                     (firstPage - 1) * StockService::kPageSize};
}

PlainAnswer dataAnswer(const Database &db, const QString &sql, const QVariantList &values) {
    return {200, R"({"data":)" + jsonArray(db, sql, values) + '}'};
}

} // namespace

// The application name is compared first, so an unknown application gets 403 for any path, even
// one that does not exist.
PlainAnswer StockService::answer(QStringView path, const QUrlQuery &query, const QByteArray &pkgname) const {
    if (pkgname != kPackageName)
        return refusal(403, QStringLiteral("unknown application: header \"pkgname\" must be \"%1\"")
                                .arg(QLatin1String(kPackageName)));
    if (path == u"productstock")
        return productStock(query);
    if (path == u"customeramount")
        return customerAmounts(query);
    return refusal(
        404, QStringLiteral("unknown stock service path: use prod/productstock or prod/customeramount"));
}

PlainAnswer StockService::productStock(const QUrlQuery &query) const {
    QString reason;
    const auto product =
        numberItem(query, QStringLiteral("product_u_id"), std::nullopt, 1, kLargestId, &reason);
    // selection runs only when the product was accepted; otherwise it could replace the reason
    // already given.
    const auto selected = product ? selection(query, &reason) : std::nullopt;
    if (!selected)
        return badRequest(reason);
    // Movements made at the same moment are ordered by id as well, since without that a row could
    // change places between two pages. The "modified" columns repeat the creation data.
    return dataAnswer(
        m_db,
        QStringLiteral("SELECT id, product_id AS product_u_id, quantity, type, sale_u_id, total,"
                       " org_id AS store_u_id, status, created_by, created_by AS modified_by,"
                       " created_at AS created_date_time, created_at AS modified_date_time"
                       " FROM stock_movements WHERE org_id = ? AND product_id = ? AND status = ?"
                       " ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?"),
        {selected->storeId, *product, QString::number(selected->status), selected->rows, selected->skipped});
}

PlainAnswer StockService::customerAmounts(const QUrlQuery &query) const {
    QString reason;
    // Without "customer_u_id": the movements of every customer of the organisation.
    const QString customerKey = QStringLiteral("customer_u_id");
    // Zero stands for every customer. A caller cannot send it, because numberItem accepts ids from
    // 1 only, so "customer_u_id=0" is refused and not read as everyone.
    const auto customer = query.hasQueryItem(customerKey)
                              ? numberItem(query, customerKey, std::nullopt, 1, kLargestId, &reason)
                              : std::optional<qint64>(0);
    const auto selected = customer ? selection(query, &reason) : std::nullopt;
    if (!selected)
        return badRequest(reason);
    // The customer is bound twice: the first placeholder switches the filter off when it is 0, the
    // second does the filtering.
    return dataAnswer(
        m_db,
        QStringLiteral("SELECT id, customer_id AS customer_u_id, amount, type, org_id AS store_u_id,"
                       " sale_u_id, status, created_by, created_by AS modified_by,"
                       " created_at AS created_date_time, created_at AS modified_date_time"
                       " FROM customer_amounts WHERE org_id = ? AND (? = 0 OR customer_id = ?) AND status = ?"
                       " ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?"),
        {selected->storeId, *customer, *customer, QString::number(selected->status), selected->rows,
         selected->skipped});
}

} // namespace tovira::backoffice
