/*
 * Asks the back office for card payment tokens and for the checks issued after payment, and binds
 * a merchant device. The two token calls share saleToken, which turns the sale into check JSON,
 * sends it and lets tokenOf take the text out of the answer's "data"; the two check calls share
 * acquiringCheck. A step that fails ends the coroutine with nothing. The ToviraAPI, and for the
 * binding the Preferences, are held by reference across the awaits, so they must outlive the task.
 */
#include "sales/acquiringOperations.h"

#include "api/toviraApi.h"
#include "platform/preferences.h"
#include "sales/operationSupport.h"

namespace tovira {

using operation::fail;

namespace {

const QString privatFailure = QStringLiteral("nfc_privat_acquiring/ter error:");
const QString monoFailure = QStringLiteral("nfc_mono_acquiring/ter error:");
const QString checkFailure = QStringLiteral("nfc_privat_acquiring/check error:");

// The text under `key` of the answer's "data"; nothing, with the failure recorded, when it is
// missing, null or not a text.
std::optional<QString> tokenOf(ToviraAPI &api, const boost::json::object &data, std::string_view key,
                               const QString &prefix) {
    // if_contains gives a null pointer for a missing key, so missing, null and wrong-kind tokens
    // all end in a recorded failure: the first two as "no token", a number or an object by its
    // kind. An empty text still counts as a token here.
    const boost::json::value *token = data.if_contains(key);
    if (token && token->is_string())
        return fields::textFromUtf8(token->get_string());
    const QString where =
        QStringLiteral("unreadable answer: ") + fields::underKey("data", fields::textFromUtf8(key));
    fail(api, prefix,
         where + QStringLiteral(": ") +
             (token && !token->is_null() ? fields::wrongKind(token->kind(), QStringLiteral("a text"))
                                         : QStringLiteral("no token")));
    return std::nullopt;
}

// The path and prefix are taken by value so that they live in the coroutine's frame across the
// await. The key is only a view, so a caller must pass text that lasts as long as the task, as the
// literals below do.
QCoro::Task<std::optional<QString>> saleToken(ToviraAPI &api, SaleMap &sale, QString path,
                                              std::string_view key, QString prefix) {
    QString error;
    std::optional<boost::json::object> check = operation::saleCheckJson(sale, &error);
    if (!check) {
        fail(api, prefix, error);
        co_return std::nullopt;
    }
    const auto envelope =
        co_await operation::send(api, std::move(path), std::move(*check), prefix, json::KeyOrder::AsStored);
    if (!envelope)
        co_return std::nullopt;
    const boost::json::object *data = operation::dataObject(api, *envelope, prefix);
    if (!data)
        co_return std::nullopt;
    co_return tokenOf(api, *data, key, prefix);
}

QCoro::Task<std::optional<Check>> acquiringCheck(ToviraAPI &api, QString path, QString invoiceId) {
    qCInfo(lcSales) << "acquiring_response---";
    boost::json::object params;
    params["invoiceId"] = fields::jsonText(invoiceId);
    const auto envelope = co_await operation::send(api, path, std::move(params), checkFailure);
    // Logged ahead of the null test, so that a request without a usable answer leaves a line too,
    // with "null" in place of the answer.
    qCInfo(lcSales).noquote() << path
                              << (envelope ? operation::consoleText(*envelope) : QStringLiteral("null"));
    if (!envelope)
        co_return std::nullopt;
    co_return operation::checkOf(api, *envelope, checkFailure);
}

// The answer as the console may show it: a connection token is a secret.
QString withoutToken(boost::json::object envelope) {
    if (auto *data = envelope.if_contains("data"); data && data->is_object())
        if (auto *token = data->get_object().if_contains("token"); token && token->is_string())
            *token = "<token>";
    return operation::consoleText(envelope);
}

} // namespace

QCoro::Task<std::optional<QString>> getTerminalToken(ToviraAPI &api, SaleMap &sale) {
    return saleToken(api, sale, QStringLiteral("nfc_privat_acquiring/sale"), "jwt", privatFailure);
}

QCoro::Task<std::optional<QString>> getTapXPhoneToken(ToviraAPI &api, SaleMap &sale) {
    return saleToken(api, sale, QStringLiteral("nfc_mono_acquiring/sale"), "token", monoFailure);
}

QCoro::Task<std::optional<Check>> getTerminalResponse(ToviraAPI &api, QString invoiceId) {
    return acquiringCheck(api, QStringLiteral("nfc_privat_acquiring/check"), std::move(invoiceId));
}

QCoro::Task<std::optional<Check>> getMonoTerminalResponse(ToviraAPI &api, QString invoiceId) {
    return acquiringCheck(api, QStringLiteral("nfc_mono_acquiring/check"), std::move(invoiceId));
}

QCoro::Task<std::optional<QString>> bindMerchantDeviceId(ToviraAPI &api, Preferences &prefs,
                                                         QString merchantDeviceId) {
    qCInfo(lcSales).noquote() << "bindMerchantDeviceId---" << merchantDeviceId;
    boost::json::object params;
    params["merchant_device_id"] = fields::jsonText(merchantDeviceId);
    const auto envelope = co_await operation::send(api, QStringLiteral("nfc_mono_acquiring/bind"),
                                                   std::move(params), privatFailure);
    qCInfo(lcSales).noquote() << "bindMerchantDeviceId():"
                              << (envelope ? withoutToken(*envelope) : QStringLiteral("null"));
    if (!envelope)
        co_return std::nullopt;
    const boost::json::object *data = operation::dataObject(api, *envelope, privatFailure);
    if (!data)
        co_return std::nullopt;
    // A token of the wrong kind ends the call here, before the preference is touched. A missing or
    // null one goes on: the device id is stored first, and the last line then reports "no token".
    const boost::json::value *token = data->if_contains("token");
    if (token && !token->is_null() && !token->is_string())
        co_return tokenOf(api, *data, "token", privatFailure);
    // Storing comes before the token is handed out: when it fails the caller gets nothing, even if
    // the answer held a token.
    if (!prefs.setString(QStringLiteral("tapXPhoneDeviceId"), merchantDeviceId)) {
        fail(api, privatFailure, QStringLiteral("could not store the preference \"tapXPhoneDeviceId\""));
        co_return std::nullopt;
    }
    qCInfo(lcSales).noquote() << "tapXPhoneDeviceId set:" << merchantDeviceId;
    co_return tokenOf(api, *data, "token", privatFailure);
}

} // namespace tovira
