#pragma once
#include "config/orderedMap.h"
#include "models/check.h"
#include "models/sale.h"
#include "models/shift.h"

#include <QCoroTask>
#include <QString>
#include <boost/json/object.hpp>
#include <optional>

namespace tovira {

class ToviraAPI;

// One sale on its way from the cart to payment and the back office: text keys to text values in
// the order they were set (the same type as the cart's SaleMap).
using SaleMap = OrderedMap<QString, QString>;

// The sale, history and shift operations of the back office. None of them throws. After a failure
// ToviraAPI::err() says why: the back office's refusal as api() words it, or the reason the
// operation found itself (an unreadable sale map or answer, a host that could not be reached),
// which also goes to the console. Every coroutine keeps references to the client and to the sale
// map it is given, which must outlive it.

// The check a sale map describes: the map is read as a check whose "sales" are its "products",
// its "sales" and "payments" being JSON texts. Nothing when unreadable, with the reason in `*error`
// when asked. The map itself is left as it is.
std::optional<Check> makeCheckFromSale(const SaleMap &sale, QString *error = nullptr);

// The history list of "check/get_checks" for the caller's parameters, read straight from the
// answer's bytes (decodeSales).
QCoro::Task<std::optional<Sales>> getSales(ToviraAPI &api, boost::json::object params);

// One full check of "check/get_check" (params {"guid": ...}); its "data" must be an object.
QCoro::Task<std::optional<Check>> getCheck(ToviraAPI &api, boost::json::object params);

// What "rro/shift" told about the working shift.
struct ShiftResult {
    enum class State {
        Open,   // "data" was the shift
        Closed, // "data" was the number 0: no shift is open
        Failed, // refused, unreachable, or an answer that is neither
    };
    State state = State::Failed;
    Shift shift;     // Open: the shift read; otherwise the empty shift (every text "null")
    QString failure; // Failed: why, as err() has it

    bool failed() const { return state == State::Failed; }
};

QCoro::Task<ShiftResult> getShift(ToviraAPI &api);

// How a shift change ended. Only an answer tells what the back office did: anything else (a broken
// connection, a silent host, the time limit, a status other than 200, a body that is not a JSON
// object) leaves the outcome unknown, and the change may have been made.
struct ShiftChange {
    enum class Outcome {
        Accepted, // "status" "ok"
        Refused,  // another "status": the back office did not make the change
        Unknown,  // no answer to go by
    };
    Outcome outcome = Outcome::Unknown;
    // Refused: the back office's own words ("" when it gave none); Unknown: why no answer came.
    QString reason;
    // Accepted: the shift the answer's "data" holds, when it holds one that reads (the close answers
    // with the closed shift and its final figures).
    std::optional<Shift> shift;

    bool accepted() const { return outcome == Outcome::Accepted; }
};

// The shift changes. Opening a shift is a deposit without an amount; amounts are sent as given.
QCoro::Task<ShiftChange> openShift(ToviraAPI &api);
QCoro::Task<ShiftChange> closeShift(ToviraAPI &api);
QCoro::Task<ShiftChange> depositing(ToviraAPI &api, QString amount);
QCoro::Task<ShiftChange> withdrawaling(ToviraAPI &api, QString amount);

} // namespace tovira
