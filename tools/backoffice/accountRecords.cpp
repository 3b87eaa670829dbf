/*
 * Builds the nested User record of an account from several queries, one for each part. userRecord
 * reads the account row, takes the organisation and terminal ids from it, and uses them to fetch
 * the terminal with its store, the organisation with its payment types, the units and the tax
 * groups. Rows become JSON through rowObject, so the SELECT lists and their aliases decide the
 * keys the till sees; renaming a column there changes the answer.
 */
#include "backoffice/accountRecords.h"

#include "backoffice/database.h"
#include "backoffice/outcome.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace tovira::backoffice {

namespace {

// One row as a JSON object: column names (or aliases) become keys, values texts, NULL stays null.
boost::json::object rowObject(const QSqlQuery &query) {
    // The query must already stand on a row, so callers call next() first.
    boost::json::object object;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QVariant value = query.value(i);
        object[record.fieldName(i).toStdString()] =
            value.isNull() ? boost::json::value(nullptr) : boost::json::value(jsonText(value.toString()));
    }
    return object;
}

// Gives nothing when the query has no rows; further rows are ignored.
std::optional<boost::json::object> firstRow(QSqlQuery query) {
    if (!query.next())
        return std::nullopt;
    return rowObject(query);
}

// Rows keyed by their "id", in query order.
boost::json::object rowsById(QSqlQuery query) {
    boost::json::object rows;
    while (query.next()) {
        boost::json::object row = rowObject(query);
        // The id is copied out before the row is moved into the result. The SELECT must therefore
        // include a non-null "id", since at() and as_string() throw otherwise.
        const boost::json::string id = row.at("id").as_string();
        rows[id] = std::move(row);
    }
    return rows;
}

// A terminal without a store passes a NULL id, which equals nothing in SQL, so the result is null
// just as for an unknown store.
boost::json::value storeRecord(const Database &db, const QVariant &storeId) {
    const auto store = firstRow(db.run(
        QStringLiteral("SELECT id, label, phone, address, org_id FROM stores WHERE id = ?"), {storeId}));
    return store ? boost::json::value(*store) : boost::json::value(nullptr);
}

boost::json::value terminalRecord(const Database &db, const QVariant &terminalId) {
    // The aliases orgnm and ipn put the organisation's name and tax number directly into the
    // terminal's record. As this is an inner join, a terminal whose organisation is missing gives
    // null.
    QSqlQuery query = db.run(QStringLiteral("SELECT t.id, t.org_id, t.terminal_no, t.label, t.num_fiscal,"
                                            " t.fiscal_mode, o.name AS orgnm, o.tin AS ipn, t.store_id"
                                            " FROM terminals t JOIN organisations o ON o.id = t.org_id"
                                            " WHERE t.id = ?"),
                             {terminalId});
    if (!query.next())
        return nullptr;
    // store_id is selected only to find the store; it is read here, then removed and replaced by
    // the full record under "address".
    const QVariant storeId = query.value(QStringLiteral("store_id"));
    boost::json::object terminal = rowObject(query);
    terminal.erase("store_id");
    terminal["address"] = storeRecord(db, storeId);
    return terminal;
}

boost::json::object organisationRecord(const Database &db, const QVariant &orgId) {
    // value() throws when the organisation does not exist, so an account pointing to a missing one
    // fails loudly instead of giving half a record.
    boost::json::object org =
        firstRow(db.run(QStringLiteral("SELECT id, name FROM organisations WHERE id = ?"), {orgId})).value();
    boost::json::array paytypes;
    // The id breaks ties between equal positions, which keeps the order the same from one call to
    // the next.
    QSqlQuery query = db.run(QStringLiteral("SELECT id, label, fiscal, code, module FROM payment_types"
                                            " WHERE org_id = ? ORDER BY position, id"),
                             {orgId});
    while (query.next())
        paytypes.push_back(rowObject(query));
    org["paytypes"] = std::move(paytypes);
    return org;
}

} // namespace

std::optional<boost::json::object> userRecord(const Database &db, qint64 accountId) {
    QSqlQuery query = db.run(QStringLiteral("SELECT id, email, org_id, name, sname, cashiername, tin,"
                                            " current_terminal_id FROM accounts WHERE id = ?"),
                             {accountId});
    if (!query.next())
        return std::nullopt;
    // Both ids are kept as QVariant for the queries below, because rowObject turns values into
    // texts and a missing terminal has to stay recognisable as NULL.
    const QVariant orgId = query.value(QStringLiteral("org_id"));
    const QVariant terminalId = query.value(QStringLiteral("current_terminal_id"));
    boost::json::object user = rowObject(query);
    user.erase("current_terminal_id");
    // The plain id column is dropped above and the whole terminal record takes its place; null
    // means that the user has no cash register.
    user["current_terminal"] =
        terminalId.isNull() ? boost::json::value(nullptr) : terminalRecord(db, terminalId);
    user["org"] = organisationRecord(db, orgId);
    user["units"] = rowsById(
        db.run(QStringLiteral("SELECT id, units_code, units_name FROM units WHERE org_id = ? ORDER BY id"),
               {orgId}));
    // The id is selected twice: as "id" it becomes the key in rowsById, and as "group_id" it is a
    // field of its own.
    user["tax_groups"] =
        rowsById(db.run(QStringLiteral("SELECT id, id AS group_id, group_name, tax_letters, tax_prc,"
                                       " excise_prc FROM tax_groups WHERE org_id = ? ORDER BY id"),
                        {orgId}));
    return user;
}

std::optional<qint64> accountOrganisation(const Database &db, qint64 accountId) {
    QSqlQuery query = db.run(QStringLiteral("SELECT org_id FROM accounts WHERE id = ?"), {accountId});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

} // namespace tovira::backoffice
