/*
 * Restores the stored authorisation key into the API client and then picks the next screen by
 * whether a username is stored. The key is set before either screen replaces the stack, so
 * requests made from there can already carry it. When the store cannot be opened, the sign-in
 * screen follows and the key is left untouched.
 */
#include "start/myHomePageState.h"
#include "api/toviraApi.h"
#include "common/screenArgs.h"
#include "config/config.h"
#include "platform/navigator.h"
#include "platform/preferences.h"

#include <QDebug>
#include <QPointer>

namespace tovira {

namespace {

// The key itself authorises every request, so the console only learns whether there is one.
QString describeAuthKey(const std::optional<QString> &key) {
    if (!key)
        return QStringLiteral("none");
    if (key->isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("present (%1 characters)").arg(key->size());
}

} // namespace

QCoro::Task<bool> initSharedPreference(Config &config, Preferences *store) {
    config.setPrefs(store);
    co_return store != nullptr;
}

MyHomePageState::MyHomePageState(AppContext &context, QObject *parent)
    : ScreenState(context, parent) {}

void MyHomePageState::start() {
    // The flag is raised before routing begins, so a second call returns even while the first
    // route() is still suspended.
    if (std::exchange(m_started, true))
        return;
    route();
}

QCoro::Task<> MyHomePageState::route() {
    const QPointer<MyHomePageState> self(this);
    AppContext &app = context();
    const bool opened = co_await initSharedPreference(app.config, app.preferences);
    // The page may be destroyed during the wait, so this is tested before the route goes on.
    if (!self)
        co_return;
    if (!opened) {
        qWarning() << "The preferences store could not be opened; nothing is restored";
        replaceAllScreens<ScreenId::Login>(app.navigator);
        co_return;
    }
    const Preferences &prefs = *app.config.prefs();
    app.api.authKey = prefs.getString(prefKeys::authKey);
    qInfo().noquote() << "authKey:" << describeAuthKey(app.api.authKey);

    const QString username = prefs.getString(prefKeys::username).value_or(QString());
    // A missing username and a stored empty one both lead to sign-in, even when a key was
    // restored.
    if (username.isEmpty())
        replaceAllScreens<ScreenId::Login>(app.navigator);
    else
        replaceAllScreens<ScreenId::DashBoard>(app.navigator, {.reload = true});
}

} // namespace tovira
