#pragma once
#include "catalogue.h"
#include "orderedMap.h"
#include "settings.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QNetworkAccessManager;

namespace tovira {

// The secondary stock service: plain JSON over HTTPS, no envelope, no token. Both reads add
// "store_u_id" = `orgId` and "status" = "1" to the caller's query map (at its end, or in place when
// there already) and leave them there; send the headers of ToviraAPI::headers(); wait at most
// settings.stockTimeoutMs; and read the body whatever the HTTP status, unpacking gzip. Nothing for a
// service that is unreachable, too slow, or answers anything but a readable JSON object. The
// back-office client's last-error text is not touched.

// Stock movements of a product ("prod/productstock"; the caller gives "product_u_id", "limit",
// "offset").
QCoro::Task<std::optional<ProductStocks>> getProductStocks(QNetworkAccessManager &network,
                                                           const Settings &settings,
                                                           OrderedMap<QString, QString> &params,
                                                           QString orgId);

// Balance movements of a customer ("prod/customeramount").
QCoro::Task<std::optional<CustomerAmounts>> getCustomerAmounts(QNetworkAccessManager &network,
                                                               const Settings &settings,
                                                               OrderedMap<QString, QString> &params,
                                                               QString orgId);

} // namespace tovira
