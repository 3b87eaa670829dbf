#pragma once
#include "api/outcome.h"
#include "config/orderedMap.h"
#include "models/catalogue.h"
#include "settings/settings.h"

#include <QCoroTask>
#include <QString>

class QNetworkAccessManager;

namespace tovira {

// The secondary stock service: plain JSON over HTTPS, no envelope, no token. Both reads add
// "store_u_id" = `orgId` and "status" = "1" to the caller's query map (at its end, or in place when
// there already) and leave them there; send the headers of ToviraAPI::headers(); wait at most
// settings.stockTimeoutMs; and read the body whatever the HTTP status (a gzip body is asked for and
// unpacked by the network stack). Nothing, with what went wrong as the reason, for a service that is
// unreachable, too slow, answers with a redirect it was not allowed to follow, refuses (an object
// without "data": the reason names its "error" or "message") or answers anything but a readable
// JSON object. The back-office client's last-error text is not touched.

// Stock movements of a product ("prod/productstock"; the caller gives "product_u_id", "limit",
// "offset").
QCoro::Task<Outcome<ProductStocks>> getProductStocks(QNetworkAccessManager &network, const Settings &settings,
                                                     OrderedMap<QString, QString> &params, QString orgId);

// Balance movements of a customer ("prod/customeramount").
QCoro::Task<Outcome<CustomerAmounts>> getCustomerAmounts(QNetworkAccessManager &network,
                                                         const Settings &settings,
                                                         OrderedMap<QString, QString> &params, QString orgId);

} // namespace tovira
