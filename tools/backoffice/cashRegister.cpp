/*
 * Finds the cash register an account works on, draws numbers from its counters and lists an
 * organisation's payment types. cashRegisterOf builds the CashRegister that the two number
 * functions take: terminalId picks the row, fiscalMode decides whether a fiscal number is drawn.
 * The counters live in the terminals table, and a drawn number is used up.
 */
#include "backoffice/cashRegister.h"

#include "backoffice/database.h"

#include <QSqlQuery>

namespace tovira::backoffice {

// The inner joins drop an account without a current terminal, and the WHERE clause one whose
// terminal belongs to another organisation; both give nothing. The store is optional, so a
// register without one comes back with empty point texts.
std::optional<CashRegister> cashRegisterOf(const Database &db, qint64 accountId) {
    QSqlQuery query = db.run(
        QStringLiteral("SELECT a.org_id, t.id, t.terminal_no, t.num_fiscal, t.fiscal_mode, o.name, o.tin,"
                       " IFNULL(s.label, ''), IFNULL(s.address, ''), a.cashiername,"
                       " TRIM(a.name || ' ' || a.sname)"
                       " FROM accounts a JOIN terminals t ON t.id = a.current_terminal_id"
                       " JOIN organisations o ON o.id = a.org_id LEFT JOIN stores s ON s.id = t.store_id"
                       " WHERE a.id = ? AND t.org_id = a.org_id"),
        {accountId});
    if (!query.next())
        return std::nullopt;
    const auto text = [&query](int column) { return query.value(column).toString(); };
    // Filled by position, so the order must follow the struct's fields; accountId takes no column,
    // which is why column 1 lands in the third field.
    CashRegister cashRegister{query.value(0).toLongLong(),
                              accountId,
                              query.value(1).toLongLong(),
                              text(2),
                              text(3),
                              text(4),
                              text(5),
                              text(6),
                              text(7),
                              text(8),
                              text(9)};
    if (cashRegister.cashier.isEmpty())
        cashRegister.cashier = text(10);
    return cashRegister;
}

QString noCashRegisterRefusal() {
    return QStringLiteral("Користувача не прив'язано до каси: оберіть касу в кабінеті");
}

namespace {

// Hands out the value of the register's counter column and moves it on.
qint64 takeCounter(const Database &db, qint64 terminalId, const QString &column) {
    // RETURNING sees the row after the update, hence the "- 1": a stored 7 becomes 8 and 7 is
    // handed out.
    QSqlQuery query =
        db.run(QStringLiteral("UPDATE terminals SET %1 = %1 + 1 WHERE id = ? RETURNING %1 - 1").arg(column),
               {terminalId});
    if (!query.next())
        throw DatabaseError("the cash register is gone");
    return query.value(0).toLongLong();
}

} // namespace

QString takeOrderNumber(const Database &db, const CashRegister &cashRegister) {
    return QString::number(takeCounter(db, cashRegister.terminalId, QStringLiteral("next_order_num")));
}

QString takeFiscalNumber(const Database &db, const CashRegister &cashRegister) {
    // Leaves before the counter is touched, so a non-fiscal register does not move its fiscal
    // series.
    if (!cashRegister.isFiscal())
        return QString();
    return QString::number(takeCounter(db, cashRegister.terminalId, QStringLiteral("next_fiscal_num")));
}

std::vector<PaymentType> paymentTypesOf(const Database &db, qint64 orgId) {
    QSqlQuery query = db.run(QStringLiteral("SELECT id, label, fiscal, code, module FROM payment_types"
                                            " WHERE org_id = ? ORDER BY position, id"),
                             {orgId});
    std::vector<PaymentType> types;
    // types.empty() is read before the row is added, so the cash flag is true for the first row
    // only.
    while (query.next())
        types.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString(), query.value(4).toString(), types.empty()});
    return types;
}

} // namespace tovira::backoffice
