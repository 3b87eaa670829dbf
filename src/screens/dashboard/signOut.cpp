#include "dashboard/signOut.h"
#include "api/toviraApi.h"
#include "common/appContext.h"
#include "common/screenArgs.h"
#include "config/config.h"
#include "platform/preferences.h"

#include <QDebug>

namespace tovira {

namespace {

// Only the key that identifies the device to the back office outlives the cashier.
void keepOnlyAuthKey(AppContext &context) {
    Preferences *prefs = context.config.prefs();
    if (!prefs)
        return;
    context.api.authKey = prefs->getString(prefKeys::authKey);
    prefs->clear();
    if (!prefs->setString(prefKeys::authKey, context.api.authKey.value_or(QString())))
        qWarning() << "The authorisation key could not be kept after sign-out";
}

} // namespace

void signOut(AppContext &context) {
    keepOnlyAuthKey(context);
    // The sale journal and the card ledger are folders of their own, not preferences, and are not
    // touched: a sale whose outcome is still unknown is looked up when the next cashier signs in, and
    // everything still open (a card charged without a check, a request never answered) stays on the
    // list of open payments until the shop settles it.
    context.config.clearSignedInState();
    replaceAllScreens<ScreenId::Login>(context.navigator);
    // Sent with the key taken above; whatever the back office answers, this device has signed out.
    context.api.logout();
}

} // namespace tovira
