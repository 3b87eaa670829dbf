#include "backoffice/demoSeed.h"

#include "backoffice/database.h"
#include "backoffice/demoShop.h"
#include "backoffice/passwords.h"

#include <QDebug>
#include <QSqlQuery>

namespace tovira::backoffice {

namespace {

qint64 insert(const Database &db, const QString &sql, const QVariantList &values) {
    return db.run(sql, values).lastInsertId().toLongLong();
}

struct PaymentTypeSeed {
    const char *label;
    const char *fiscal;
    const char *code;
    const char *module;
};

// Cash comes first: the till takes the first payment type for cash. A card type for each acquiring
// module, and one taken on a terminal the till does not drive.
const PaymentTypeSeed kPaymentTypes[] = {
    {"Готівка", "0", "0", ""},
    {"Картка (POS-термінал)", "1", "1", "pos_terminal_privat"},
    {"Картка (ПриватБанк NFC)", "1", "1", "nfc_privat_acquiring"},
    {"Картка (monobank NFC)", "1", "1", "nfc_mono_acquiring"},
    // Last, so that the ids of the types above stay those of databases seeded before it was added.
    {"Картка", "1", "1", ""},
};

struct UnitSeed {
    const char *code;
    const char *name;
    const char *isWeight;
};

const UnitSeed kUnits[] = {{"2009", "шт", "0"}, {"0301", "кг", "1"}};

struct TaxGroupSeed {
    const char *name;
    const char *letters;
    const char *taxPercent;
    const char *excisePercent;
};

// The second group carries excise, so goods in it ask for an excise label.
const TaxGroupSeed kTaxGroups[] = {
    {"ПДВ 20%", "А", "20", "0"},
    {"ПДВ 20% + акциз 5%", "АБ", "20", "5"},
};

void addPaymentTypes(const Database &db, qint64 orgId) {
    int position = 0;
    for (const auto &type : kPaymentTypes)
        insert(db,
               QStringLiteral("INSERT INTO payment_types (org_id, position, label, fiscal, code, module)"
                              " VALUES (?, ?, ?, ?, ?, ?)"),
               {orgId, ++position, QString::fromUtf8(type.label), QString::fromUtf8(type.fiscal),
                QString::fromUtf8(type.code), QString::fromUtf8(type.module)});
}

void addUnitsAndTaxGroups(const Database &db, qint64 orgId) {
    for (const auto &unit : kUnits)
        insert(db,
               QStringLiteral(
                   "INSERT INTO units (org_id, units_code, units_name, is_weight) VALUES (?, ?, ?, ?)"),
               {orgId, QString::fromUtf8(unit.code), QString::fromUtf8(unit.name),
                QString::fromUtf8(unit.isWeight)});
    for (const auto &group : kTaxGroups)
        insert(db,
               QStringLiteral("INSERT INTO tax_groups (org_id, group_name, tax_letters, tax_prc, excise_prc)"
                              " VALUES (?, ?, ?, ?, ?)"),
               {orgId, QString::fromUtf8(group.name), QString::fromUtf8(group.letters),
                QString::fromUtf8(group.taxPercent), QString::fromUtf8(group.excisePercent)});
}

qint64 addCashRegister(const Database &db, qint64 orgId) {
    const qint64 storeId =
        insert(db,
               QStringLiteral("INSERT INTO stores (org_id, label, phone, address)"
                              " VALUES (?, ?, ?, ?)"),
               {orgId, QStringLiteral("Магазин «Товіра» на Хрещатику"), QStringLiteral("+380441234567"),
                QStringLiteral("м. Київ, вул. Хрещатик, 1")});
    return insert(
        db,
        QStringLiteral("INSERT INTO terminals (org_id, store_id, terminal_no, label, num_fiscal, fiscal_mode)"
                       " VALUES (?, ?, ?, ?, ?, ?)"),
        {orgId, storeId, QStringLiteral("1001"), QStringLiteral("Каса 1"), QStringLiteral("4000123456"),
         QStringLiteral("1")});
}

struct AccountSeed {
    QString email;
    QString name;
    QString sname;
    QString cashiername;
    QString tin;
    QVariant terminalId; // null: the user has no cash register
};

qint64 addAccount(const Database &db, qint64 orgId, const AccountSeed &account, const QString &password) {
    return insert(
        db,
        QStringLiteral("INSERT INTO accounts (org_id, email, password, name, sname, cashiername, tin,"
                       " current_terminal_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {orgId, account.email, hashPassword(password), account.name, account.sname, account.cashiername,
         account.tin, account.terminalId});
}

// A database written before the back office kept a catalogue has organisations but no categories at all;
// its first organisation, the demo one, gets the shop. One that does not look like the demo keeps what
// it has.
void addShopToDatabaseWithoutCatalogue(const Database &db) {
    if (db.run(QStringLiteral("SELECT 1 FROM categories LIMIT 1")).next())
        return;
    QSqlQuery first = db.run(QStringLiteral("SELECT o.id, a.id FROM organisations o JOIN accounts a"
                                            " ON a.org_id = o.id ORDER BY o.id, a.id LIMIT 1"));
    if (!first.next())
        return;
    const qint64 orgId = first.value(0).toLongLong();
    const qint64 accountId = first.value(1).toLongLong();
    try {
        db.inTransaction([&] { seedDemoShop(db, orgId, accountId); });
    } catch (const DatabaseError &error) {
        qWarning() << "tovira-backoffice: no demo shop for the existing organisation:" << error.what();
    }
}

} // namespace

void seedDemoDataIfEmpty(const Database &db, const DemoAccounts &accounts, int generatedProducts) {
    // Checked rather than tied to the schema's creation, so a seed that failed halfway is retried.
    if (db.run(QStringLiteral("SELECT 1 FROM organisations LIMIT 1")).next()) {
        addShopToDatabaseWithoutCatalogue(db);
        return;
    }
    db.inTransaction([&] {
        const qint64 orgId = insert(db, QStringLiteral("INSERT INTO organisations (name, tin) VALUES (?, ?)"),
                                    {QStringLiteral("ТОВ «Товіра Демо»"), QStringLiteral("41234567")});
        addPaymentTypes(db, orgId);
        addUnitsAndTaxGroups(db, orgId);
        const qint64 terminalId = addCashRegister(db, orgId);
        const qint64 cashierId =
            addAccount(db, orgId,
                       {accounts.cashierEmail, QStringLiteral("Олена"), QStringLiteral("Коваль"),
                        QStringLiteral("Олена Коваль"), QStringLiteral("3012345678"), terminalId},
                       accounts.password);
        // No cashier name either: the till then shows the first name and surname.
        addAccount(db, orgId,
                   {accounts.noCashEmail, QStringLiteral("Іван"), QStringLiteral("Петренко"),
                    QStringLiteral(""), QStringLiteral("3087654321"), QVariant()},
                   accounts.password);
        seedDemoShop(db, orgId, cashierId);
        seedGeneratedProducts(db, orgId, cashierId, generatedProducts);
    });
}

} // namespace tovira::backoffice
