/*
 * Keeps a register's shifts as database rows and works out what each has taken. A shift is open
 * while its closed_at is null, and during that time its totals are summed afresh from the checks
 * and payments that carry its id. Closing writes those totals into the shift's row together with
 * the closing time and a fiscal number, and from then on the record is read from the row alone.
 * Opening and closing do not check the shift's state themselves, so the caller looks with
 * openShiftOf first and supplies the transaction.
 */
#include "backoffice/shifts.h"

#include "backoffice/cashRegister.h"
#include "backoffice/database.h"
#include "backoffice/documents.h"
#include "backoffice/inputChecks.h"
#include "backoffice/money.h"
#include "backoffice/outcome.h"

#include <QSqlQuery>

namespace tovira::backoffice {

namespace {

// Gives the first column of the first row, or 0 when the query has no row.
qint64 sumOf(const Database &db, const QString &sql, const QVariantList &values) {
    QSqlQuery query = db.run(sql, values);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Adds up whole documents of one type, however they were paid. SUM over no rows is NULL in SQL,
// which IFNULL turns into 0 for a shift without such documents.
qint64 documentsSum(const Database &db, qint64 shiftId, const QString &operationType) {
    return sumOf(db,
                 QStringLiteral("SELECT IFNULL(SUM(sum_cents), 0) FROM checks"
                                " WHERE shift_id = ? AND operation_type = ?"),
                 {shiftId, operationType});
}

// Adds up only payments marked as cash, so a check paid partly by card counts here with its cash
// part alone.
qint64 cashSum(const Database &db, qint64 shiftId, const QString &operationType) {
    return sumOf(db,
                 QStringLiteral("SELECT IFNULL(SUM(p.value_cents), 0) FROM check_payments p"
                                " JOIN checks c ON c.id = p.check_id"
                                " WHERE c.shift_id = ? AND c.operation_type = ? AND p.cash = 1"),
                 {shiftId, operationType});
}

// Payments are grouped by the label stored with them, so two payment types that share a label come
// out as one total. Ordering by the smallest payment id puts the label used first in the shift at
// the front.
std::vector<std::pair<QString, qint64>> byPaymentType(const Database &db, qint64 shiftId,
                                                      const QString &operationType) {
    QSqlQuery query = db.run(QStringLiteral("SELECT p.label, SUM(p.value_cents) FROM check_payments p"
                                            " JOIN checks c ON c.id = p.check_id"
                                            " WHERE c.shift_id = ? AND c.operation_type = ?"
                                            " GROUP BY p.label ORDER BY MIN(p.id)"),
                             {shiftId, operationType});
    std::vector<std::pair<QString, qint64>> totals;
    while (query.next())
        totals.emplace_back(query.value(0).toString(), query.value(1).toLongLong());
    return totals;
}

// A JSON object keeps the order of insertion, so the order of first use survives into the record.
// Labels are unique after the grouping, so no total overwrites another.
boost::json::object totalsObject(const std::vector<std::pair<QString, qint64>> &totals) {
    boost::json::object object;
    for (const auto &[label, cents] : totals)
        object[jsonText(label)] = jsonText(money::centsText(cents));
    return object;
}

// An empty column reads as an empty object, so "sales" and "return" stay objects for the till even
// when nothing was stored.
boost::json::value totalsJson(const QString &text) {
    return text.isEmpty() ? boost::json::value(boost::json::object())
                          : boost::json::value(storedRecord(text));
}

// Totals as the Z report keeps them, in the shift's row.
ShiftTotals keptTotals(const QSqlQuery &row) {
    // The lists by payment type stay empty in this result: they are stored as JSON texts, which
    // shiftRecord passes on through totalsJson without turning them back into lists.
    ShiftTotals totals;
    totals.deposits = row.value(QStringLiteral("deposit_total")).toLongLong();
    totals.withdrawals = row.value(QStringLiteral("withdraw_total")).toLongLong();
    totals.sales = row.value(QStringLiteral("sales_total")).toLongLong();
    totals.refunds = row.value(QStringLiteral("return_total")).toLongLong();
    totals.cashLeft = row.value(QStringLiteral("cash_left")).toLongLong();
    totals.checks = row.value(QStringLiteral("check_count")).toLongLong();
    return totals;
}

// Shared by open and closed shifts so that both give the same members. The row's cash_left column
// goes out under the name "cash_lefts".
void putTotals(boost::json::object &record, const ShiftTotals &totals) {
    const auto put = [&record](const char *key, qint64 cents) {
        record[key] = jsonText(money::centsText(cents));
    };
    put("deposit_total", totals.deposits);
    put("withdraw_total", totals.withdrawals);
    put("sales_total", totals.sales);
    put("return_total", totals.refunds);
    put("cash_lefts", totals.cashLeft);
    // The number of checks is a count and not cents, so it must bypass put, which would write 12
    // checks as an amount of money.
    record["check_count"] = jsonText(QString::number(totals.checks));
}

} // namespace

// Reads a single row, which relies on a register having at most one shift without a closing time.
std::optional<qint64> openShiftOf(const Database &db, qint64 terminalId) {
    QSqlQuery query = db.run(
        QStringLiteral("SELECT id FROM shifts WHERE terminal_id = ? AND closed_at IS NULL"), {terminalId});
    return query.next() ? std::optional(query.value(0).toLongLong()) : std::nullopt;
}

// Taking the fiscal number and inserting the row belong together, so deposit runs this in a
// transaction. The new row's id is returned as the shift's id.
qint64 openShift(const Database &db, const CashRegister &cashRegister) {
    return db
        .run(QStringLiteral("INSERT INTO shifts (org_id, terminal_id, opened_at, opened_by, open_user,"
                            " shift_fiscal) VALUES (?, ?, ?, ?, ?, ?)"),
             {cashRegister.orgId, cashRegister.terminalId, input::timestamp(), cashRegister.accountId,
              cashRegister.cashier, takeFiscalNumber(db, cashRegister)})
        .lastInsertId()
        .toLongLong();
}

// Nothing is cached: each call runs the queries again, so the result includes every document
// recorded up to that moment.
ShiftTotals shiftTotals(const Database &db, qint64 shiftId) {
    ShiftTotals totals;
    totals.deposits = documentsSum(db, shiftId, operation::kDeposit);
    totals.withdrawals = documentsSum(db, shiftId, operation::kWithdrawal);
    totals.sales = documentsSum(db, shiftId, operation::kSale);
    totals.refunds = documentsSum(db, shiftId, operation::kRefund);
    // Sales and refunds enter with their cash payments only. With 10000 deposited, 3000 withdrawn,
    // a sale of 8000 paid 5000 in cash and 3000 by card, and a cash refund of 1000, sales is 8000
    // but the cash left is 10000 - 3000 + 5000 - 1000 = 11000.
    totals.cashLeft = totals.deposits - totals.withdrawals + cashSum(db, shiftId, operation::kSale) -
                      cashSum(db, shiftId, operation::kRefund);
    // Deposits and withdrawals are rows of the same table, so the type filter keeps them out of
    // the number of checks.
    totals.checks = sumOf(db,
                          QStringLiteral("SELECT COUNT(*) FROM checks WHERE shift_id = ?"
                                         " AND operation_type IN (?, ?)"),
                          {shiftId, operation::kSale, operation::kRefund});
    totals.salesByType = byPaymentType(db, shiftId, operation::kSale);
    totals.refundsByType = byPaymentType(db, shiftId, operation::kRefund);
    return totals;
}

boost::json::object shiftRecord(const Database &db, const CashRegister &cashRegister, qint64 shiftId) {
    // The row is found by id alone and the terminal's details come from cashRegister, so the
    // caller must pass the register the shift belongs to.
    QSqlQuery row = db.run(QStringLiteral("SELECT * FROM shifts WHERE id = ?"), {shiftId});
    if (!row.next())
        throw DatabaseError("no such shift");
    // A null column becomes an empty text, which keeps every value of the record a text.
    const auto text = [&row](const char *column) {
        return jsonText(row.value(QLatin1String(column)).toString());
    };
    boost::json::object record;
    record["id"] = jsonText(QString::number(shiftId));
    record["terminal_no"] = jsonText(cashRegister.terminalNo);
    record["terminal_num_fiscal"] = jsonText(cashRegister.numFiscal);
    record["terminal_fiscal_mode"] = jsonText(cashRegister.fiscalMode);
    record["shift_fiscal"] = text("shift_fiscal");
    record["open"] = text("opened_at");
    record["open_user"] = text("open_user");
    const bool closed = !row.value(QStringLiteral("closed_at")).isNull();
    if (!closed) {
        // An open shift has no final figures in its row yet, so they are computed now; "close" and
        // "z_fiscal" are left out altogether.
        const ShiftTotals totals = shiftTotals(db, shiftId);
        putTotals(record, totals);
        record["sales"] = totalsObject(totals.salesByType);
        record["return"] = totalsObject(totals.refundsByType);
        return record;
    }
    // A closed shift shows the figures stored at closing. Summing the checks again could give a
    // record that differs from its Z report.
    putTotals(record, keptTotals(row));
    record["sales"] = totalsJson(row.value(QStringLiteral("sales_by_type")).toString());
    record["return"] = totalsJson(row.value(QStringLiteral("return_by_type")).toString());
    record["close"] = text("closed_at");
    record["z_fiscal"] = text("z_fiscal");
    return record;
}

// The shift must still be open: the update matches by id only and would replace the closing time
// and figures of one already closed.
boost::json::object closeShift(const Database &db, const CashRegister &cashRegister, qint64 shiftId) {
    // Totals are read once, and the same figures fill all the columns, so the sums and the lists
    // by payment type agree with each other.
    const ShiftTotals totals = shiftTotals(db, shiftId);
    db.run(QStringLiteral("UPDATE shifts SET closed_at = ?, closed_by = ?, z_fiscal = ?, deposit_total = ?,"
                          " withdraw_total = ?, sales_total = ?, return_total = ?, cash_left = ?,"
                          " check_count = ?, sales_by_type = ?, return_by_type = ? WHERE id = ?"),
           {input::timestamp(), cashRegister.accountId, takeFiscalNumber(db, cashRegister), totals.deposits,
            totals.withdrawals, totals.sales, totals.refunds, totals.cashLeft, totals.checks,
            QString::fromUtf8(compactJson(totalsObject(totals.salesByType))),
            QString::fromUtf8(compactJson(totalsObject(totals.refundsByType))), shiftId});
    // With closed_at now set, the record is built from the stored row, so the closing answer
    // matches what a later read of this shift gives.
    return shiftRecord(db, cashRegister, shiftId);
}

} // namespace tovira::backoffice
