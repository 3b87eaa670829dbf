#pragma once
#include <QString>
#include <boost/json/object.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace tovira::backoffice {

class Database;
struct CashRegister;

// What a shift has taken so far, in cents.
struct ShiftTotals {
    qint64 deposits = 0;
    qint64 withdrawals = 0;
    qint64 sales = 0;
    qint64 refunds = 0;
    qint64 cashLeft = 0; // deposits - withdrawals + cash taken for sales - cash paid back for refunds
    qint64 checks = 0;   // sales and refunds
    std::vector<std::pair<QString, qint64>> salesByType; // by payment type label, in first use order
    std::vector<std::pair<QString, qint64>> refundsByType;
};

// The register's open shift; nothing when its shift is closed.
std::optional<qint64> openShiftOf(const Database &db, qint64 terminalId);

// Opens a shift on the register, whose shift must be closed. A fiscal register numbers the opening.
qint64 openShift(const Database &db, const CashRegister &cashRegister);

ShiftTotals shiftTotals(const Database &db, qint64 shiftId);

// The shift as the till reads it: every value a text, "sales" and "return" objects of totals by
// payment type label. A closed shift also carries its Z report's "close" time and "z_fiscal" number.
boost::json::object shiftRecord(const Database &db, const CashRegister &cashRegister, qint64 shiftId);

// Closes the shift, keeping the figures of its Z report; gives the closed shift's record.
boost::json::object closeShift(const Database &db, const CashRegister &cashRegister, qint64 shiftId);

} // namespace tovira::backoffice
