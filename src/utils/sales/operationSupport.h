#pragma once
#include "models/check.h"
#include "sales/salesOperations.h"
#include "text/jsonText.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>

// What the sale, shift and acquiring operations share: one way to send a request and to say why
// an operation failed. The last-error text of the client is written here and nowhere else.
namespace tovira {

class ToviraAPI;

Q_DECLARE_LOGGING_CATEGORY(lcSales)

namespace operation {

// The operation named by `prefix` ("sale() error:") failed for `reason`: on the console and in err().
void fail(ToviraAPI &api, const QString &prefix, const QString &reason);

// The back office refused (err() holds "no response" or "api: ..." as api() put it) or answered
// with something that is not a JSON object (err() is then given that reason).
void failRefused(ToviraAPI &api, const QString &prefix);

// The check of a sale map in the JSON form it is sent in, or nothing with the reason in `*error`.
std::optional<boost::json::object> saleCheckJson(const SaleMap &sale, QString *error);

// The accepted envelope of a request, or nothing with the failure recorded.
QCoro::Task<std::optional<boost::json::object>> send(ToviraAPI &api, QString path, boost::json::value params,
                                                     QString prefix,
                                                     json::KeyOrder order = json::KeyOrder::Sorted);

// The answer's "data" object, or nullptr with the failure recorded.
const boost::json::object *dataObject(ToviraAPI &api, const boost::json::object &envelope,
                                      const QString &prefix);

// The check of an answer's "data" object, or nothing with the failure recorded.
std::optional<Check> checkOf(ToviraAPI &api, const boost::json::object &envelope, const QString &prefix);

// A JSON value as the console shows it, compact and in its own order.
QString consoleText(const boost::json::value &value);

} // namespace operation

} // namespace tovira
