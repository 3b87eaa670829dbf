/*
 * Runs a sign-in as one coroutine that has to pass three gates: a connection, an open preferences
 * store and an answer of exactly "1" from the login call. Each run carries a member pointer to its
 * own progress flag, which setProgress raises and finish lowers, directly on success or by way of
 * fail. After each wait the coroutine tests that the screen still exists before it touches a
 * member.
 */
#include "login/loginState.h"
#include "api/toviraApi.h"
#include "common/screenArgs.h"
#include "config/config.h"
#include "login/brandFont.h"
#include "platform/navigator.h"
#include "settings/settings.h"
#include "utils/outsideLinks.h"
#include "utils/standardDialogs.h"

#include <QDebug>
#include <QPointer>

namespace tovira {

namespace {

const QString networkErrorTitle = QStringLiteral("Помилка мережі");
const QString signInErrorTitle = QStringLiteral("Помилка авторизації.");
const QString signedInResult = QStringLiteral("1");

// The cabinet's address with the fragment of its sign-in and registration form.
QString registrationAddress(const QUrl &cabinet) {
    QString address = cabinet.toString(QUrl::FullyEncoded);
    // Trailing slashes are cut first, so an address configured with or without one gets the same
    // single slash before the fragment.
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + QStringLiteral("/#signin-modal");
}

} // namespace

LoginState::LoginState(AppContext &context, QObject *parent)
    : ScreenState(context, parent) {}

void LoginState::setEmail(const QString &email) {
    // The same text again ends here without a signal, so a bound input field that writes back
    // cannot start a loop.
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void LoginState::setPassword(const QString &password) {
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

QString LoginState::registrationLabel() const {
    return QStringLiteral("Реєстрація на ") + context().settings.cabinetUrl.host();
}

QString LoginState::headingFontFamily() const {
    return loadBrandFont();
}

void LoginState::login() {
    signIn(Account::Typed);
}

void LoginState::testLogin() {
    signIn(Account::Demo);
}

void LoginState::openRegistration() {
    launchURL(context().urlLauncher, registrationAddress(context().settings.cabinetUrl));
}

QCoro::Task<> LoginState::signIn(Account account) {
    const QPointer<LoginState> self(this);
    AppContext &app = context();
    const ProgressFlag flag =
        account == Account::Typed ? &LoginState::m_loginInProgress : &LoginState::m_testInProgress;
    // Both texts are copied before the first wait, so typing on meanwhile does not change what is
    // sent.
    const QString email = account == Account::Typed ? m_email : app.settings.demoEmail;
    const QString password = account == Account::Typed ? m_password : app.settings.demoPassword;
    setProgress(flag);

    const bool online = co_await checkInternet(app.connectivity);
    if (!self)
        co_return;
    if (!online) {
        fail(flag, networkErrorTitle, QString());
        co_return;
    }
    // Start-up goes on to this screen even when the store could not be opened; signing in needs it.
    if (!app.config.prefs()) {
        qWarning() << "Signing in without a preferences store is not possible";
        fail(flag, signInErrorTitle, QStringLiteral("Сховище налаштувань недоступне"));
        co_return;
    }

    // No wait lies between the null check above and this dereference.
    const QString result = co_await app.api.login(*app.config.prefs(), email, password);
    if (!self)
        co_return;
    // Any result but "1" is shown to the cashier as the message of the error dialog.
    if (result != signedInResult) {
        fail(flag, signInErrorTitle, result);
        co_return;
    }
    // Comes before the move, because replacing the screens can destroy this one; afterwards no
    // member is touched.
    finish(flag, true);
    replaceAllScreens<ScreenId::DashBoard>(app.navigator, {.reload = true});
}

void LoginState::setProgress(ProgressFlag flag) {
    // The pointer picks the flag, so one run never raises or lowers the progress of the other.
    this->*flag = true;
    emit progressChanged();
}

void LoginState::finish(ProgressFlag flag, bool signedIn) {
    this->*flag = false;
    m_signedIn = signedIn;
    emit progressChanged();
}

void LoginState::fail(ProgressFlag flag, const QString &title, const QString &message) {
    oneButtonDialog(context().dialogs, this, title, message);
    finish(flag, false);
}

} // namespace tovira
