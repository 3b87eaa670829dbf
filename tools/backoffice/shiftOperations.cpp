// Shift operations: the till reads the register's shift, opens it, deposits and withdraws cash and
// closes it. A deposit or withdrawal is a service check in the day's documents.
#include "backoffice/cashRegister.h"
#include "backoffice/database.h"
#include "backoffice/documents.h"
#include "backoffice/money.h"
#include "backoffice/operationTable.h"
#include "backoffice/outcome.h"
#include "backoffice/shifts.h"

#include <boost/json/array.hpp>
#include <variant>

namespace tovira::backoffice {

namespace {

// This name is both the key the operation is registered under in addShiftOperations and the start
// of the refusal text in callerRegister, so the till reads the same name it called.
const QString kShift = QStringLiteral("rro/shift");
const QString kDeposit = QStringLiteral("rro/depositing");
const QString kWithdrawal = QStringLiteral("rro/withdrawal");
const QString kClose = QStringLiteral("rro/close");

// Nine digits before the point keep an amount below 100 000 000 000 cents, far inside qint64.
constexpr int kAmountWholeDigits = 9;

QString notOpenRefusal() {
    return QStringLiteral("Зміну не відкрито");
}

// The caller's register, or the refusal to give instead.
std::variant<CashRegister, Outcome> callerRegister(const Call &call, const QString &operation) {
    // amountMember calls as_object() on "q" with no check of its own, and that throws for any
    // other JSON kind, so an operation has to come through here first.
    if (!call.q.is_object())
        return Outcome::refusal(operation + QStringLiteral(" expects \"q\" to be an object"));
    // The register is found from the signed-in account alone; nothing in "q" can choose another
    // one.
    auto cashRegister = cashRegisterOf(call.db, call.accountId);
    if (!cashRegister)
        return Outcome::refusal(noCashRegisterRefusal());
    return std::move(*cashRegister);
}

// The amount member of "q": absent, or a positive amount with at most two decimals; a refusal otherwise.
std::variant<std::optional<qint64>, Outcome> amountMember(const Call &call, const char *key,
                                                          const QString &what) {
    // A null pointer means the member is absent, which is no error here: deposit takes it as a
    // plain opening of the shift, while withdraw refuses it.
    const auto *value = call.q.as_object().if_contains(key);
    if (!value)
        return std::optional<qint64>();
    // Only a JSON string can carry an amount. A JSON number, null or object leaves the text empty
    // and ends in the refusal below, so "50.00" is accepted but a bare 50 is not.
    const QString text = value->is_string() ? QString::fromUtf8(value->get_string().data(),
                                                                qsizetype(value->get_string().size()))
                                            : QString();
    // Cents are whole numbers, so "12.50" becomes 1250 and no floating point enters the sums.
    const auto cents = money::units(text, 2, kAmountWholeDigits);
    // Zero is refused here rather than treated as absent; otherwise a deposit of "0" would open
    // the shift without a word about the amount.
    if (!cents || *cents == 0)
        return Outcome::refusal(
            QStringLiteral("Невірна сума %1 «%2»: потрібне число більше за нуль, до двох знаків"
                           " після крапки")
                .arg(what, text));
    return std::optional<qint64>(*cents);
}

// A register without an open shift is a normal state for this read, so it is answered with a
// successful 0 and not with a refusal.
Outcome currentShift(const Call &call) {
    auto caller = callerRegister(call, kShift);
    if (auto *refused = std::get_if<Outcome>(&caller))
        return *refused;
    const auto &cashRegister = std::get<CashRegister>(caller);
    const auto shift = openShiftOf(call.db, cashRegister.terminalId);
    if (!shift)
        return Outcome::success(0);
    return Outcome::success(shiftRecord(call.db, cashRegister, *shift));
}

// A cash deposit or withdrawal as a service check: one cash payment, no goods.
NewDocument serviceCheck(const Call &call, const QString &operationType, qint64 cents, QString *refusal) {
    // The first type of the list is taken as the cash one, so the order paymentTypesOf gives
    // matters here. An empty list is a refusal, since the check could not name its payment.
    const std::vector<PaymentType> types = paymentTypesOf(call.db, call.orgId);
    if (types.empty()) {
        *refusal = QStringLiteral("Організація не має готівкового типу оплати");
        // The empty document is only a placeholder: recordCash looks at the refusal text before it
        // touches the document.
        return {};
    }
    const PaymentType &cash = types.front();
    // The same text serves as the payment's value, the total and the cash part, so the three
    // cannot differ.
    const boost::json::string amount = jsonText(money::centsText(cents));
    boost::json::object payment{
        {"pay_code", cash.code.toLongLong()}, {"value", amount}, {"label", jsonText(cash.label)},
        {"fiscal", jsonText(cash.fiscal)},    {"provided", ""},  {"remains", ""}};
    boost::json::object record{{"sales", boost::json::array()},
                               {"payments", boost::json::array{payment}},
                               {"taxes", boost::json::array()},
                               {"is_refund", "false"},
                               {"subtotal", "0.00"},
                               {"total_discount", "0.00"},
                               {"total", amount},
                               {"cash", amount},
                               {"card", "0.00"},
                               {"paytype", jsonText(cash.label)},
                               {"client_id", ""},
                               {"comment", ""}};
    // The amount goes in twice, as the document's sum and as its one payment. shiftTotals reads
    // deposits and withdrawals from the sums and takes payments only of sales and refunds, so it
    // is not counted twice.
    return {operationType, cents, std::nullopt, {{cash.id, cash.label, cents, true}}, std::move(record)};
}

// Builds the service check, records it in a transaction and answers with the shift as it stands
// afterwards, so the till sees the new totals at once. Both deposit and withdraw end here once
// their own checks have passed.
Outcome recordCash(const Call &call, const CashRegister &cashRegister, const QString &operationType,
                   qint64 cents) {
    QString refusal;
    NewDocument document = serviceCheck(call, operationType, cents, &refusal);
    if (!refusal.isEmpty())
        return Outcome::refusal(refusal);
    // The shift id comes back from the recording because deposit does not look for an open shift
    // before calling this, so there is none to pass in.
    RecordedDocument recorded;
    call.db.inTransaction([&] { recorded = recordDocument(call.db, cashRegister, std::move(document)); });
    return Outcome::success(shiftRecord(call.db, cashRegister, recorded.shiftId));
}

// Without an amount the till opens the shift; with one it deposits cash, opening the shift first when
// it is closed.
Outcome deposit(const Call &call) {
    auto caller = callerRegister(call, kDeposit);
    if (auto *refused = std::get_if<Outcome>(&caller))
        return *refused;
    const auto &cashRegister = std::get<CashRegister>(caller);
    auto amount = amountMember(call, "depositing_sum", QStringLiteral("внесення"));
    if (auto *refused = std::get_if<Outcome>(&amount))
        return *refused;
    // A present amount goes straight to the recording, whether or not a shift is open; the check
    // for an open shift below concerns only the call without an amount.
    if (const auto cents = std::get<std::optional<qint64>>(amount))
        return recordCash(call, cashRegister, operation::kDeposit, *cents);
    // openShift inserts a row without looking for an open one, and openShiftOf reads just one row,
    // so a second open shift on the same register must be refused here.
    if (openShiftOf(call.db, cashRegister.terminalId))
        return Outcome::refusal(QStringLiteral("Зміну вже відкрито"));
    qint64 shift = 0;
    call.db.inTransaction([&] { shift = openShift(call.db, cashRegister); });
    return Outcome::success(shiftRecord(call.db, cashRegister, shift));
}

Outcome withdraw(const Call &call) {
    auto caller = callerRegister(call, kWithdrawal);
    if (auto *refused = std::get_if<Outcome>(&caller))
        return *refused;
    const auto &cashRegister = std::get<CashRegister>(caller);
    auto amount = amountMember(call, "withdrawal_sum", QStringLiteral("видачі"));
    if (auto *refused = std::get_if<Outcome>(&amount))
        return *refused;
    // Unlike a deposit, a withdrawal has no meaning without an amount, so the absent case is
    // refused.
    const auto cents = std::get<std::optional<qint64>>(amount);
    if (!cents)
        return Outcome::refusal(QStringLiteral("Вкажіть суму видачі"));
    const auto shift = openShiftOf(call.db, cashRegister.terminalId);
    if (!shift)
        return Outcome::refusal(notOpenRefusal());
    // Only cash counts, not card sales. With 5000 cents left, a withdrawal of 5000 passes and
    // empties the till, while 5001 is refused with both figures in the text.
    const qint64 left = shiftTotals(call.db, *shift).cashLeft;
    if (*cents > left)
        return Outcome::refusal(QStringLiteral("Недостатньо готівки в касі: залишок %1, а видати треба %2")
                                    .arg(money::centsText(left), money::centsText(*cents)));
    return recordCash(call, cashRegister, operation::kWithdrawal, *cents);
}

Outcome closeTheShift(const Call &call) {
    auto caller = callerRegister(call, kClose);
    if (auto *refused = std::get_if<Outcome>(&caller))
        return *refused;
    const auto &cashRegister = std::get<CashRegister>(caller);
    const auto shift = openShiftOf(call.db, cashRegister.terminalId);
    if (!shift)
        return Outcome::refusal(notOpenRefusal());
    // The record is filled inside the transaction, where the totals are read, the fiscal number is
    // taken and the row is updated as one step, and is handed to the outcome only after that.
    boost::json::object report;
    call.db.inTransaction([&] { report = closeShift(call.db, cashRegister, *shift); });
    return Outcome::success(std::move(report));
}

} // namespace

// The read of the shift is added without an effect; the three operations that write to the
// database are marked Effect::Changes.
void addShiftOperations(OperationTable &table) {
    table.add(kShift, KeyRule::SignedIn, currentShift);
    table.add(kDeposit, KeyRule::SignedIn, deposit, Effect::Changes);
    table.add(kWithdrawal, KeyRule::SignedIn, withdraw, Effect::Changes);
    table.add(kClose, KeyRule::SignedIn, closeTheShift, Effect::Changes);
}

} // namespace tovira::backoffice
