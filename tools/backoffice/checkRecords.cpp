/*
 * Reads stored check records and shapes them for their readers: the full answer with links and a
 * QR code, the short entry of a day's list, and the lookup behind a fiscal link. Members are read
 * through recordText(), so absent ones become empty texts. fiscalLink() and fiscalCheck() are two
 * halves of one format: the first writes fn, id, date and sm into the address, the second finds
 * the check by them, so they have to change together.
 */
#include "backoffice/checkRecords.h"

#include "backoffice/database.h"
#include "backoffice/documents.h"
#include "backoffice/outcome.h"
#include "backoffice/qrPng.h"

#include <QDate>
#include <QSqlQuery>
#include <QUrl>

namespace tovira::backoffice {

namespace {

// The keys a listed document carries over from its record unchanged.
const char *const kListedKeys[] = {"id",
                                   "guid",
                                   "sum",
                                   "comment",
                                   "created",
                                   "operation_type",
                                   "paytype",
                                   "ordertaxnum",
                                   "subtotal",
                                   "refund_from",
                                   "refund_from_fiscal",
                                   "store_u_id",
                                   "status",
                                   "created_by",
                                   "modified_by",
                                   "modified_date_time",
                                   "rro_shift",
                                   "numfiscal",
                                   "cashdesknum",
                                   "name",
                                   "phone"};

// Turns the record's "05.03.2024" into "20240305"; a date that does not parse gives "".
QString fiscalDate(const boost::json::object &record) {
    return QDate::fromString(recordText(record, "orderdate"), QStringLiteral("dd.MM.yyyy"))
        .toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

QString recordText(const boost::json::object &record, const char *key) {
    const auto *value = record.if_contains(key);
    if (!value || !value->is_string())
        return QString();
    // The length is passed explicitly, so the text is converted whole even if it contains a zero
    // byte.
    return QString::fromUtf8(value->get_string().data(), qsizetype(value->get_string().size()));
}

QString localLink(const QString &linkBase, const boost::json::object &record) {
    return linkBase + QStringLiteral("/checks/") + recordText(record, "guid");
}

QString fiscalLink(const QString &linkBase, const boost::json::object &record) {
    const QString number = recordText(record, "ordertaxnum");
    if (number.isEmpty())
        return localLink(linkBase, record);
    QUrl link(linkBase + QStringLiteral("/tax/check"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fn"), recordText(record, "numfiscal"));
    query.addQueryItem(QStringLiteral("id"), number);
    query.addQueryItem(QStringLiteral("date"), fiscalDate(record));
    query.addQueryItem(QStringLiteral("sm"), recordText(record, "sum"));
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

// The record is taken by value, so the links are added to this copy and not to the caller's
// object. The QR code encodes the fiscal link, which falls back to the local page when the check
// has no fiscal number.
boost::json::object answeredCheck(boost::json::object record, const QString &linkBase) {
    const QString fiscal = fiscalLink(linkBase, record);
    record["local_link"] = jsonText(localLink(linkBase, record));
    record["fiscal_link"] = jsonText(fiscal);
    record["local_link_qr_base64"] = jsonText(QString::fromLatin1(qrPng(fiscal.toUtf8()).toBase64()));
    return record;
}

boost::json::object listedDocument(const boost::json::object &record, const QString &linkBase) {
    boost::json::object listed;
    // Each key is written even when the record lacks it, as "", so the till finds the same members
    // in every entry.
    for (const char *key : kListedKeys)
        listed[key] = jsonText(recordText(record, key));
    const auto *payments = record.if_contains("payments");
    listed["payments"] =
        payments ? jsonText(QString::fromUtf8(compactJson(*payments))) : boost::json::string();
    // The record keeps this flag as the text "true"; anything else, a missing member included,
    // becomes false.
    listed["is_refund"] = recordText(record, "is_refund") == QLatin1String("true");
    listed["discount"] = jsonText(recordText(record, "total_discount"));
    listed["customer_u_id"] = jsonText(recordText(record, "client_id"));
    listed["local_link"] = jsonText(localLink(linkBase, record));
    return listed;
}

std::optional<boost::json::object> fiscalCheck(const Database &db, const QUrlQuery &query) {
    const auto item = [&query](const char *name) {
        return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    // fiscalLink() never builds a link with an empty number, so such a query names no check and
    // the database is not asked.
    const QString number = item("id");
    if (number.isEmpty())
        return std::nullopt;
    QSqlQuery found =
        db.run(QStringLiteral("SELECT c.record FROM checks c JOIN terminals t ON t.id = c.terminal_id"
                              " WHERE t.num_fiscal = ? AND c.ordertaxnum = ?"),
               {item("fn"), number});
    // The SQL narrows by register and check number; date and sum are compared against the record
    // itself. Both are compared as text, so a sum of "12.5" does not match a stored "12.50".
    while (found.next()) {
        boost::json::object record = storedRecord(found.value(0).toString());
        if (fiscalDate(record) == item("date") && recordText(record, "sum") == item("sm"))
            return record;
    }
    return std::nullopt;
}

} // namespace tovira::backoffice
