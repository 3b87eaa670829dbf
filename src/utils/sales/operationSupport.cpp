/*
 * Takes one back office operation from its request to a typed result and records why it failed.
 * send() awaits the answer; its envelope can then go to checkOf(), which gets the "data" object
 * through dataObject() and builds a Check from it. Failures on this path go through fail() or
 * failRefused(), so the reason is both logged and left in the client's err(), while
 * saleCheckJson() touches no client and only hands its reason back.
 */
#include "sales/operationSupport.h"

#include "api/apiLog.h"
#include "api/toviraApi.h"

#include <boost/json/monotonic_resource.hpp>

namespace tovira {

Q_LOGGING_CATEGORY(lcSales, "tovira.sales")

namespace operation {

void fail(ToviraAPI &api, const QString &prefix, const QString &reason) {
    qCWarning(lcSales).noquote() << prefix << reason;
    api.err(reason);
}

void failRefused(ToviraAPI &api, const QString &prefix) {
    // A reason already in err() is logged and kept; only an empty one is filled in here.
    if (api.err().isEmpty())
        return fail(api, prefix, QStringLiteral("the answer is not a JSON object"));
    qCWarning(lcSales).noquote() << prefix << api.err();
}

std::optional<boost::json::object> saleCheckJson(const SaleMap &sale, QString *error) {
    const std::optional<Check> check = makeCheckFromSale(sale, error);
    if (!check)
        return std::nullopt;
    // Written once, sent once and dropped: the whole form in one growing block.
    QString conversionError;
    // The returned object shares ownership of the memory resource, so the block lives as long as
    // the object does.
    auto object =
        check->toJson(&conversionError, boost::json::make_shared_resource<boost::json::monotonic_resource>());
    if (!object)
        *error = QStringLiteral("the check cannot be written: ") + conversionError;
    return object;
}

QCoro::Task<std::optional<boost::json::object>> send(ToviraAPI &api, QString path, boost::json::value params,
                                                     QString prefix, json::KeyOrder order) {
    ApiResult answer = co_await api.api(std::move(path), std::move(params), order);
    if (answer.transportFailure)
        fail(api, prefix, *answer.transportFailure);
    else if (!answer.accepted())
        failRefused(api, prefix);
    co_return std::move(answer.envelope);
}

// The pointer leads into `envelope`, so the caller must keep the envelope alive and unchanged
// while using it.
const boost::json::object *dataObject(ToviraAPI &api, const boost::json::object &envelope,
                                      const QString &prefix) {
    const boost::json::value *data = envelope.if_contains("data");
    if (data && data->is_object())
        return &data->get_object();
    fail(api, prefix,
         QStringLiteral("unreadable answer: data: ") +
             (data ? fields::wrongKind(data->kind(), QStringLiteral("an object"))
                   : QStringLiteral("missing where an object was expected")));
    return nullptr;
}

std::optional<Check> checkOf(ToviraAPI &api, const boost::json::object &envelope, const QString &prefix) {
    const boost::json::object *data = dataObject(api, envelope, prefix);
    // dataObject() has already recorded the reason, so a second fail() here would overwrite it.
    if (!data)
        return std::nullopt;
    QString error;
    std::optional<Check> check = Check::fromJson(*data, &error);
    if (!check)
        fail(api, prefix, QStringLiteral("unreadable answer: ") + fields::underKey("data", error));
    return check;
}

QString consoleText(const boost::json::value &value) {
    return jsonValueText(&value);
}

} // namespace operation

} // namespace tovira
