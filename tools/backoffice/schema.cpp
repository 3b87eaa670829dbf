#include "schema.h"

#include "database.h"

#include <QSqlQuery>
#include <QStringList>
#include <vector>

namespace tovira::backoffice {

namespace {

// Every migration moves the schema one version up. Append new ones at the end; never edit one
// that has shipped, because existing database files have already run it.
const std::vector<QStringList> &migrations() {
    static const std::vector<QStringList> list = {
        // 1: organisations, their points of sale and cash registers, accounts and sessions.
        {
            QStringLiteral("CREATE TABLE organisations ("
                           " id INTEGER PRIMARY KEY,"
                           " name TEXT NOT NULL,"
                           " tin TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("CREATE TABLE stores ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " label TEXT NOT NULL,"
                           " phone TEXT NOT NULL DEFAULT '',"
                           " address TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("CREATE TABLE terminals ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " store_id INTEGER REFERENCES stores(id),"
                           " terminal_no TEXT NOT NULL,"
                           " label TEXT NOT NULL,"
                           " num_fiscal TEXT NOT NULL DEFAULT '',"
                           " fiscal_mode TEXT NOT NULL DEFAULT '0')"),
            // password holds a salted PBKDF2 digest (see passwords.h), never the password itself.
            QStringLiteral("CREATE TABLE accounts ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                           " password TEXT NOT NULL,"
                           " name TEXT NOT NULL DEFAULT '',"
                           " sname TEXT NOT NULL DEFAULT '',"
                           " cashiername TEXT NOT NULL DEFAULT '',"
                           " tin TEXT NOT NULL DEFAULT '',"
                           " current_terminal_id INTEGER REFERENCES terminals(id))"),
            // Keys are kept as digests: whoever reads the file cannot act as a device.
            QStringLiteral("CREATE TABLE auth_keys ("
                           " key_digest TEXT PRIMARY KEY,"
                           " account_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,"
                           " issued_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE payment_types ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " position INTEGER NOT NULL,"
                           " label TEXT NOT NULL,"
                           " fiscal TEXT NOT NULL DEFAULT '',"
                           " code TEXT NOT NULL DEFAULT '',"
                           " module TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("CREATE TABLE units ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " units_code TEXT NOT NULL,"
                           " units_name TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE tax_groups ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " group_name TEXT NOT NULL,"
                           " tax_letters TEXT NOT NULL DEFAULT '',"
                           " tax_prc TEXT NOT NULL DEFAULT '0',"
                           " excise_prc TEXT NOT NULL DEFAULT '0')"),
        },
    };
    return list;
}

void setSchemaVersion(const Database &db, int version) {
    // PRAGMA takes no bound values; the version is our own integer.
    db.run(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace

int schemaVersion(const Database &db) {
    QSqlQuery query = db.run(QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

void migrate(const Database &db) {
    const auto &list = migrations();
    if (schemaVersion(db) > int(list.size()))
        throw DatabaseError("the database was written by a newer back office");
    for (int version = schemaVersion(db); version < int(list.size()); ++version) {
        db.inTransaction([&] {
            for (const QString &statement : list[std::size_t(version)])
                db.run(statement);
            setSchemaVersion(db, version + 1);
        });
    }
}

} // namespace tovira::backoffice
