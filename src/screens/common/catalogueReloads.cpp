/*
 * Two reloads, of customers and of products, with the same course: check the connection, load into
 * the shared config, show a dialog on failure. Without a connection no request is made. Neither
 * returns a result, so the user is told of a failure but the caller is not.
 */
#include "common/catalogueReloads.h"

#include "api/toviraApi.h"
#include "catalogue/catalogueLoader.h"
#include "common/appContext.h"
#include "common/transferError.h"
#include "config/config.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

namespace tovira {

namespace {

QCoro::Task<bool> online(AppContext &app) {
    const bool up = co_await checkInternet(app.connectivity);
    // The dialog gets no owner, because these functions are handed the context and no screen.
    if (!up)
        oneButtonDialog(app.dialogs, nullptr, noNetworkTitle, QString());
    co_return up;
}

} // namespace

QCoro::Task<> regetcustomersapi(AppContext &app) {
    if (!co_await online(app))
        co_return;
    const Outcome<void> loaded = co_await loadCustomers(app.api, app.config);
    if (!loaded)
        showTransferError(app.dialogs, nullptr, loaded.reason);
}

QCoro::Task<> regetproductsapi(AppContext &app) {
    if (!co_await online(app))
        co_return;
    const Outcome<void> loaded = co_await loadProducts(app.api, app.settings, app.config);
    if (!loaded)
        showTransferError(app.dialogs, nullptr, loaded.reason);
}

} // namespace tovira
