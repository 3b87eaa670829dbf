#include "backoffice/schema.h"

#include "backoffice/database.h"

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
        // 2: the catalogue, the customers and the movements the stock service reports.
        {
            // Goods in a weighed unit are sold by weight.
            QStringLiteral("ALTER TABLE units ADD COLUMN is_weight TEXT NOT NULL DEFAULT '0'"),
            QStringLiteral("UPDATE units SET is_weight = '1' WHERE units_code = '0301'"),
            // Product codes are handed out by the back office and never reused, not even after a delete.
            QStringLiteral("ALTER TABLE organisations ADD COLUMN next_product_code INTEGER NOT NULL"
                           " DEFAULT 1001"),
            // Moves on with every change of the goods, so a written catalogue answer can be kept until then.
            QStringLiteral("ALTER TABLE organisations ADD COLUMN catalogue_revision INTEGER NOT NULL"
                           " DEFAULT 0"),
            QStringLiteral("CREATE TABLE categories ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " name TEXT NOT NULL,"
                           " position INTEGER NOT NULL,"
                           " active TEXT NOT NULL DEFAULT '1',"
                           " created_by INTEGER REFERENCES accounts(id))"),
            // Money and quantities are texts, as they travel; status '0' marks a deleted product, which
            // stays for the stock movements and the checks that name it.
            QStringLiteral("CREATE TABLE products ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " code TEXT NOT NULL,"
                           " name TEXT NOT NULL,"
                           " category_id INTEGER NOT NULL REFERENCES categories(id),"
                           " unit_id INTEGER REFERENCES units(id),"
                           " tax_group_id INTEGER REFERENCES tax_groups(id),"
                           " barcode TEXT NOT NULL DEFAULT '',"
                           " code_uktzed TEXT NOT NULL DEFAULT '',"
                           " description TEXT NOT NULL DEFAULT '',"
                           " price TEXT NOT NULL DEFAULT '0.00',"
                           " cost TEXT NOT NULL DEFAULT '0.00',"
                           " track TEXT NOT NULL DEFAULT '0',"
                           " stock TEXT NOT NULL DEFAULT '0',"
                           " minimum_stock TEXT NOT NULL DEFAULT '0',"
                           " has_picture INTEGER NOT NULL DEFAULT 1,"
                           " status TEXT NOT NULL DEFAULT '1',"
                           " created_by INTEGER REFERENCES accounts(id),"
                           " modified_by INTEGER REFERENCES accounts(id),"
                           " created_at TEXT NOT NULL,"
                           " modified_at TEXT NOT NULL,"
                           " UNIQUE (org_id, code))"),
            QStringLiteral("CREATE INDEX products_listed ON products (org_id, status, id)"),
            QStringLiteral("CREATE TRIGGER products_added AFTER INSERT ON products BEGIN"
                           " UPDATE organisations SET catalogue_revision = catalogue_revision + 1"
                           " WHERE id = NEW.org_id; END"),
            QStringLiteral("CREATE TRIGGER products_changed AFTER UPDATE ON products BEGIN"
                           " UPDATE organisations SET catalogue_revision = catalogue_revision + 1"
                           " WHERE id = NEW.org_id; END"),
            QStringLiteral("CREATE TRIGGER products_removed AFTER DELETE ON products BEGIN"
                           " UPDATE organisations SET catalogue_revision = catalogue_revision + 1"
                           " WHERE id = OLD.org_id; END"),
            // Unit names are written into every product of the catalogue answer.
            QStringLiteral("CREATE TRIGGER units_changed AFTER UPDATE ON units BEGIN"
                           " UPDATE organisations SET catalogue_revision = catalogue_revision + 1"
                           " WHERE id = NEW.org_id; END"),
            // tel_digits, the phone without its punctuation, names a customer within the organisation.
            QStringLiteral("CREATE TABLE customers ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " name TEXT NOT NULL DEFAULT '',"
                           " tel TEXT NOT NULL,"
                           " tel_digits TEXT NOT NULL,"
                           " email TEXT NOT NULL DEFAULT '',"
                           " amount TEXT NOT NULL DEFAULT '0.00',"
                           " discount TEXT NOT NULL DEFAULT '0',"
                           " card TEXT NOT NULL DEFAULT '',"
                           " status TEXT NOT NULL DEFAULT '1',"
                           " created_by INTEGER REFERENCES accounts(id),"
                           " modified_by INTEGER REFERENCES accounts(id),"
                           " created_at TEXT NOT NULL,"
                           " modified_at TEXT NOT NULL,"
                           " UNIQUE (org_id, tel_digits))"),
            // type: '1' added, '2' sale, '3' removed.
            QStringLiteral("CREATE TABLE stock_movements ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " product_id INTEGER NOT NULL REFERENCES products(id),"
                           " quantity TEXT NOT NULL,"
                           " type TEXT NOT NULL,"
                           " total TEXT NOT NULL DEFAULT '0.00',"
                           " sale_u_id TEXT NOT NULL DEFAULT '',"
                           " status TEXT NOT NULL DEFAULT '1',"
                           " created_by INTEGER REFERENCES accounts(id),"
                           " created_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX stock_movements_of_product"
                           " ON stock_movements (org_id, product_id, created_at)"),
            // type: '1' paid in, '2' spent on a sale.
            QStringLiteral("CREATE TABLE customer_amounts ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " customer_id INTEGER NOT NULL REFERENCES customers(id),"
                           " amount TEXT NOT NULL,"
                           " type TEXT NOT NULL,"
                           " sale_u_id TEXT NOT NULL DEFAULT '',"
                           " status TEXT NOT NULL DEFAULT '1',"
                           " created_by INTEGER REFERENCES accounts(id),"
                           " created_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX customer_amounts_of_customer"
                           " ON customer_amounts (org_id, customer_id, created_at)"),
        },
        // 3: shifts, checks and the card invoices of the acquiring modules.
        {
            // Each register numbers its documents; the numbers only grow, so they live here.
            QStringLiteral("ALTER TABLE terminals ADD COLUMN next_order_num INTEGER NOT NULL DEFAULT 1"),
            QStringLiteral("ALTER TABLE terminals ADD COLUMN next_fiscal_num INTEGER NOT NULL"
                           " DEFAULT 100000001"),
            // Money in cents, so that totals add up exactly. A closed shift keeps its Z report's figures.
            QStringLiteral("CREATE TABLE shifts ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " terminal_id INTEGER NOT NULL REFERENCES terminals(id),"
                           " opened_at TEXT NOT NULL,"
                           " opened_by INTEGER REFERENCES accounts(id),"
                           " open_user TEXT NOT NULL DEFAULT '',"
                           " shift_fiscal TEXT NOT NULL DEFAULT '',"
                           " closed_at TEXT,"
                           " closed_by INTEGER REFERENCES accounts(id),"
                           " z_fiscal TEXT NOT NULL DEFAULT '',"
                           " deposit_total INTEGER NOT NULL DEFAULT 0,"
                           " withdraw_total INTEGER NOT NULL DEFAULT 0,"
                           " sales_total INTEGER NOT NULL DEFAULT 0,"
                           " return_total INTEGER NOT NULL DEFAULT 0,"
                           " cash_left INTEGER NOT NULL DEFAULT 0,"
                           " check_count INTEGER NOT NULL DEFAULT 0,"
                           " sales_by_type TEXT NOT NULL DEFAULT '',"
                           " return_by_type TEXT NOT NULL DEFAULT '')"),
            QStringLiteral(
                "CREATE UNIQUE INDEX shifts_one_open ON shifts (terminal_id) WHERE closed_at IS NULL"),
            // Checks and service checks (cash deposits and withdrawals). record holds the document as the
            // till reads it, without the links, which name the address the office answers on.
            QStringLiteral("CREATE TABLE checks ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " terminal_id INTEGER NOT NULL REFERENCES terminals(id),"
                           " shift_id INTEGER NOT NULL REFERENCES shifts(id),"
                           " account_id INTEGER REFERENCES accounts(id),"
                           " guid TEXT NOT NULL UNIQUE,"
                           " operation_type TEXT NOT NULL,"
                           " ordernum TEXT NOT NULL,"
                           " ordertaxnum TEXT NOT NULL DEFAULT '',"
                           " created_at TEXT NOT NULL,"
                           " sum_cents INTEGER NOT NULL,"
                           " refund_of INTEGER REFERENCES checks(id),"
                           " record TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX checks_of_register ON checks (terminal_id, created_at)"),
            QStringLiteral("CREATE INDEX checks_of_shift ON checks (shift_id, operation_type)"),
            QStringLiteral("CREATE INDEX checks_refunding ON checks (refund_of)"),
            // Quantities in thousandths, amounts after discount in cents.
            QStringLiteral("CREATE TABLE check_lines ("
                           " id INTEGER PRIMARY KEY,"
                           " check_id INTEGER NOT NULL REFERENCES checks(id),"
                           " product_id INTEGER NOT NULL REFERENCES products(id),"
                           " quantity INTEGER NOT NULL,"
                           " amount_cents INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX check_lines_of_check ON check_lines (check_id)"),
            QStringLiteral("CREATE TABLE check_payments ("
                           " id INTEGER PRIMARY KEY,"
                           " check_id INTEGER NOT NULL REFERENCES checks(id),"
                           " payment_type_id INTEGER REFERENCES payment_types(id),"
                           " label TEXT NOT NULL,"
                           " value_cents INTEGER NOT NULL,"
                           " cash INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX check_payments_of_check ON check_payments (check_id)"),
            // A card payment through an acquiring module waits here for the bank. The token handed to the
            // till is kept as a digest only; the check the till sent waits beside it.
            QStringLiteral("CREATE TABLE acquiring_invoices ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " account_id INTEGER NOT NULL REFERENCES accounts(id),"
                           " module TEXT NOT NULL,"
                           " token_digest TEXT NOT NULL UNIQUE,"
                           " sale TEXT NOT NULL,"
                           " state TEXT NOT NULL DEFAULT 'pending',"
                           " acquirer TEXT NOT NULL DEFAULT '',"
                           " check_id INTEGER REFERENCES checks(id),"
                           " created_at TEXT NOT NULL,"
                           " settled_at TEXT)"),
            QStringLiteral("CREATE TABLE acquiring_devices ("
                           " id INTEGER PRIMARY KEY,"
                           " org_id INTEGER NOT NULL REFERENCES organisations(id),"
                           " merchant_device_id TEXT NOT NULL,"
                           " bound_by INTEGER REFERENCES accounts(id),"
                           " bound_at TEXT NOT NULL,"
                           " UNIQUE (org_id, merchant_device_id))"),
            // A card taken without a module: organisations that have payment types but no plain card
            // besides cash get one at the end of their list.
            QStringLiteral(
                "INSERT INTO payment_types (org_id, position, label, fiscal, code, module)"
                " SELECT o.id, (SELECT MAX(position) + 1 FROM payment_types WHERE org_id = o.id),"
                " 'Картка', '1', '1', '' FROM organisations o"
                " WHERE (SELECT COUNT(*) FROM payment_types WHERE org_id = o.id AND module = '') = 1"),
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
