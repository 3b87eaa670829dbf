// The cashier's session on this device: sign-in, the signed-in user and sign-out.
#include "api/apiLog.h"
#include "api/toviraApi.h"
#include "platform/preferences.h"

namespace tovira {

namespace {

// A parsed number may be held as signed, unsigned or floating point, so each kind is compared: 1
// and 1.0 match, while true does not.
bool isNumberOne(const boost::json::value *value) {
    if (!value)
        return false;
    if (value->is_int64())
        return value->get_int64() == 1;
    if (value->is_uint64())
        return value->get_uint64() == 1;
    return value->is_double() && value->get_double() == 1.0;
}

QString connectFailure(const QString &description) {
    qCWarning(lcApi).noquote() << "login() error" << description;
    return QStringLiteral("Не вдалось підключитись. ") + description;
}

} // namespace

// Returns "1" on success and otherwise a text saying what failed. `prefs` is held by reference
// across the waits, so it must outlive the whole sign-in.
QCoro::Task<QString> ToviraAPI::login(Preferences &prefs, QString email, QString password) {
    const QString result = co_await signIn(prefs, std::move(email), std::move(password));
    qCInfo(lcApi).noquote() << "login():" << result;
    co_return result;
}

// Each step depends on the one before: the key authorises the login request, and the login comes
// before the user is read. The first failure ends the sequence with its text.
QCoro::Task<QString> ToviraAPI::signIn(Preferences &prefs, QString email, QString password) {
    co_await getAuthKey(prefs);
    // getAuthKey() returns no result of its own, so success shows only in `authKey`; a key already
    // held is kept without a new request.
    if (!authKey)
        co_return QStringLiteral("Не вдалось підключитись ключ авторизації");

    boost::json::object credentials;
    credentials["email"] = email.toStdString();
    credentials["password"] = password.toStdString();
    const ApiResult answer = co_await api(QStringLiteral("users/account_login"), std::move(credentials));
    if (answer.transportFailure)
        co_return connectFailure(*answer.transportFailure);
    if (!answer.accepted())
        co_return QStringLiteral("Не вірний логін чи пароль");

    // Only the number 1 means signed in; the text "1" is a refusal like any other.
    if (!isNumberOne(answer.envelope->if_contains("data"))) {
        const boost::json::value *message = answer.envelope->if_contains("message");
        if (!message || !message->is_string())
            co_return connectFailure(QStringLiteral("the refusal has no \"message\" text"));
        // The prefix marks the server's own words: the message "blocked" is returned as
        // "errblocked".
        co_return QStringLiteral("err") + jsonValueText(message);
    }

    const Outcome<User> user = co_await getUser();
    if (!user)
        co_return QStringLiteral("Помилка отримання даних користувача.");
    // A user without a terminal number is turned away before the username is stored.
    if (user->currentTerminal.terminalNo.isEmpty())
        co_return QStringLiteral("Нема доступу до жодної каси");
    // The username is written last, so a sign-in that failed earlier leaves the stored one as it
    // was.
    if (!prefs.setString(QStringLiteral("username"), email))
        co_return QStringLiteral("Не вдалось зберегти ім'я користувача");
    co_return QStringLiteral("1");
}

QCoro::Task<Outcome<User>> ToviraAPI::getUser() {
    const ApiResult answer = co_await api(QStringLiteral("users/get_user_by_token"), boost::json::object());
    if (!answer.accepted())
        co_return Outcome<User>::failed(answer.refusal);
    const boost::json::value *data = answer.envelope->if_contains("data");
    if (!data || !data->is_object()) {
        qCWarning(lcApi) << "getUser(): \"data\" is not an object";
        // The reason stays empty here: the request itself was accepted and only its data could not
        // be used, which the console reports.
        co_return Outcome<User>{};
    }
    QString error;
    std::optional<User> user = User::fromJson(data->get_object(), &error);
    // The user is logged before the return below moves it out.
    if (user)
        qCInfo(lcApi).noquote() << user->toString();
    else
        qCWarning(lcApi).noquote() << "getUser(): unreadable user:" << error;
    co_return Outcome<User>{std::move(user)};
}

// Neither `authKey` nor the preferences are touched here, whatever the back office answers.
QCoro::Task<> ToviraAPI::logout() {
    // A sign-out that does not reach the back office changes nothing on this device.
    const ApiResult answer = co_await api(QStringLiteral("users/account_logout"), boost::json::string());
    if (answer.transportFailure)
        qCInfo(lcApi) << "logout(): back office unreachable";
}

} // namespace tovira
