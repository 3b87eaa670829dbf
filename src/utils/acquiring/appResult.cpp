/*
 * Turns an acquiring app's JSON answer into one outcome for the till. readAppResult() picks a
 * reader by the method name, and decoded() gives that reader an object or nothing, so each reader
 * decides for itself what an undecodable answer means. The device check and the tapXphone payment
 * share deviceToBind(), because a payment can also end in a request to bind the device. No state
 * is kept between calls.
 */
#include "acquiring/appResult.h"

#include "platform/terminalAppChannel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tovira {

namespace {

QString privatRefusedTitle() {
    return QStringLiteral("Оллана не прийнята");
}
QString tapXPhoneTitle() {
    return QStringLiteral("Перевірка tapXphone не пройшла");
}
QString paymentRefusedTitle() {
    return QStringLiteral("Оплата не пройшла");
}
QString privatUnreadableText() {
    return QStringLiteral("Виникла помилка при оплаті");
}
QString tapXPhoneUnreadableText() {
    return QStringLiteral("Не отримана відповіть при запиті термінала");
}

AppOutcome paid() {
    return AppOutcome{AppOutcome::Kind::Paid, {}, {}, {}};
}
AppOutcome refused(const QString &title, const QString &text) {
    return AppOutcome{AppOutcome::Kind::Refused, title, text, {}};
}
AppOutcome unreadable(const QString &title, const QString &text) {
    return AppOutcome{AppOutcome::Kind::Unreadable, title, text, {}};
}
AppOutcome bindDevice(const QString &deviceId) {
    return AppOutcome{AppOutcome::Kind::BindDevice, {}, {}, deviceId};
}

// What the TapXPhone app's "intent_result" says to the cashier when it is not a payment.
QString intentRefusal(const QString &intent, const QString &serverMessage) {
    // For these codes the server's own words are shown; without a "server_message" text they are
    // empty.
    if (intent == u"INTENT-900" || intent == u"INTENT-999" || intent == u"INTENT-920")
        return serverMessage;
    if (intent == u"INTENT-911")
        return QStringLiteral("Вимкніть режим розробника на вашому пристрої");
    if (intent == u"INTENT-904")
        return QStringLiteral("Помилка мережі. Перевірте чи підключений інтернет і спробуйте ще раз");
    // A code with no text of its own is shown as it is, so "INTENT-905" reads "INTENT-905".
    return intent;
}

// The host's argument as a JSON object; nothing when it is not one.
std::optional<QJsonObject> decoded(const QString &argument) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(argument.toUtf8(), &error);
    // Valid JSON is not enough: an array such as [1] gives nothing, as does an empty argument,
    // which fails to parse.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool succeeded(const QJsonObject &result) {
    // The comparison is strict on type: the number 1, the text "true" and a missing member all
    // count as failure.
    return result.value(QStringLiteral("result")) == QJsonValue(true);
}

QString errorOf(const QJsonObject &result) {
    return result.value(QStringLiteral("error")).toString();
}

// The "data" object that a successful result must carry; nothing when it has none.
std::optional<QJsonObject> dataOf(const QJsonObject &result) {
    const QJsonValue data = result.value(QStringLiteral("data"));
    return data.isObject() ? std::optional<QJsonObject>(data.toObject()) : std::nullopt;
}

QString serverMessageOf(const QJsonObject &data) {
    return data.value(QStringLiteral("server_message")).toString();
}

std::optional<QString> deviceIdOf(const QJsonObject &data) {
    const QJsonValue id = data.value(QStringLiteral("merchant_device_id"));
    return id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
}

// The device named in a successful result's data; without one the app has not said which.
AppOutcome deviceToBind(const std::optional<QJsonObject> &data) {
    // A missing "data" object and an id that is not a text end the same way, as a refusal with the
    // standard text.
    const std::optional<QString> deviceId = data ? deviceIdOf(*data) : std::nullopt;
    return deviceId ? bindDevice(*deviceId) : refused(tapXPhoneTitle(), tapXPhoneUnreadableText());
}

AppOutcome privatResult(const std::optional<QJsonObject> &result) {
    // This is kept apart from a refusal because the card may have been charged although the answer
    // cannot be read.
    if (!result)
        return unreadable(privatRefusedTitle(), privatUnreadableText());
    return succeeded(*result) ? paid() : refused(privatRefusedTitle(), errorOf(*result));
}

AppOutcome deviceCheckResult(const std::optional<QJsonObject> &result) {
    // Only a readable failure has an error text to show. An unreadable answer goes on to
    // deviceToBind() without data and becomes a refusal there.
    if (result && !succeeded(*result))
        return refused(tapXPhoneTitle(), errorOf(*result));
    return deviceToBind(result ? dataOf(*result) : std::nullopt);
}

AppOutcome monoIntent(const QJsonObject &data) {
    const QJsonValue intent = data.value(QStringLiteral("intent_result"));
    const QString serverMessage = serverMessageOf(data);
    // An object without a text code is still a refusal, not Unreadable: the app did answer, and
    // its server message is shown.
    if (!intent.isString())
        return refused(paymentRefusedTitle(), u' ' + serverMessage);
    if (intent.toString() == u"INTENT-0")
        return paid();
    // The id comes from the same object: {"intent_result":"INTENT-910","merchant_device_id":"A1"}
    // gives BindDevice with "A1", and without the id it gives a refusal.
    if (intent.toString() == u"INTENT-910")
        return deviceToBind(data);
    return refused(paymentRefusedTitle(), intentRefusal(intent.toString(), serverMessage));
}

AppOutcome monoPaymentResult(const std::optional<QJsonObject> &result) {
    if (result && !succeeded(*result))
        return refused(tapXPhoneTitle(), errorOf(*result));
    const std::optional<QJsonObject> data = result ? dataOf(*result) : std::nullopt;
    // A success that carries no "data" object is as unclear as undecodable JSON, so both are
    // Unreadable and the payment stays open to a check.
    return data ? monoIntent(*data) : unreadable(tapXPhoneTitle(), tapXPhoneUnreadableText());
}

} // namespace

std::optional<AppOutcome> readAppResult(QStringView method, const QString &argument) {
    if (method == terminalApp::terminalActivityResult)
        return privatResult(decoded(argument));
    if (method == terminalApp::checkTapXPhoneResult)
        return deviceCheckResult(decoded(argument));
    if (method == terminalApp::paymentTapXPhoneResult)
        return monoPaymentResult(decoded(argument));
    return std::nullopt;
}

} // namespace tovira
