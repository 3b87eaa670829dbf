#pragma once
#include "models/check.h"
#include "sales/salesOperations.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace tovira {

class Preferences;
class ToviraAPI;

// The back office's side of the two NFC acquiring modules (PrivatBank's terminal app, monobank's
// TapXPhone): a payment token for a sale, the check issued once the app has taken the card, and
// the binding of a monobank merchant device. Failures are reported as by the sale operations
// (salesOperations.h): nothing, and the reason in ToviraAPI::err(). Tokens never reach the console.

// The payment token for the check of a sale map, sent with its members in the check's own order.
// A sale map that cannot be read or written as a check sends nothing.
QCoro::Task<std::optional<QString>> getTerminalToken(ToviraAPI &api, SaleMap &sale);  // PrivatBank
QCoro::Task<std::optional<QString>> getTapXPhoneToken(ToviraAPI &api, SaleMap &sale); // monobank

// The check issued for a payment, by the invoice id the app reported.
QCoro::Task<std::optional<Check>> getTerminalResponse(ToviraAPI &api, QString invoiceId);
QCoro::Task<std::optional<Check>> getMonoTerminalResponse(ToviraAPI &api, QString invoiceId);

// Binds the device to the merchant on the monobank side; the connection token, or nothing. An
// accepted binding is remembered as the preference "tapXPhoneDeviceId" = `merchantDeviceId`.
QCoro::Task<std::optional<QString>> bindMerchantDeviceId(ToviraAPI &api, Preferences &prefs,
                                                         QString merchantDeviceId);

} // namespace tovira
