// What the till makes of an acquiring app's result, which the host calls back with as one JSON text.
#include "harness/fuzzTargets.h"
#include "harness/harnessSupport.h"

#include "acquiring/appResult.h"
#include "platform/terminalAppChannel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tovira::fuzz {

namespace {

// The input's first byte chooses the call: one of the three results, or a call the till does not know.
const QLatin1String methods[] = {terminalApp::terminalActivityResult, terminalApp::checkTapXPhoneResult,
                                 terminalApp::paymentTapXPhoneResult, QLatin1String("startTerminalApp")};
constexpr std::size_t resultCalls = 3;

// The argument as read here, apart from the decoder: the object, or nothing.
std::optional<QJsonObject> objectOf(const QString &argument) {
    const QJsonDocument document = QJsonDocument::fromJson(argument.toUtf8());
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

QJsonObject dataIn(const QJsonObject &result) {
    return result.value(QLatin1String("data")).toObject();
}

bool resultTrue(const QJsonObject &result) {
    const QJsonValue flag = result.value(QLatin1String("result"));
    return flag.isBool() && flag.toBool();
}

// The card is taken as paid, or a device bound, only on the app's own "result" true; a payment on its
// "INTENT-0", a binding for the very device the app named.
void checkGoAhead(const QString &method, const std::optional<QJsonObject> &result,
                  const AppOutcome &outcome) {
    require(result && resultTrue(*result), "went ahead on a result that is not true");
    const QJsonObject data = dataIn(*result);
    const QString intent = data.value(QLatin1String("intent_result")).toString();
    if (outcome.kind == AppOutcome::Kind::Paid) {
        require(method != terminalApp::checkTapXPhoneResult, "a device check taken as a payment");
        require(method != terminalApp::paymentTapXPhoneResult || intent == u"INTENT-0",
                "a monobank payment taken as paid without INTENT-0");
        return;
    }
    require(method != terminalApp::terminalActivityResult, "a PrivatBank result binds a device");
    require(outcome.deviceId == data.value(QLatin1String("merchant_device_id")).toString() &&
                data.value(QLatin1String("merchant_device_id")).isString(),
            "a binding for a device the app did not name");
}

// The cashier reads a title always, and a text unless the app's own text for it was empty.
void checkShown(const std::optional<QJsonObject> &result, const AppOutcome &outcome) {
    require(!outcome.title.isEmpty(), "a dialog without a title");
    if (!outcome.text.isEmpty())
        return;
    require(result.has_value(), "an unreadable result shown without a text");
    if (!resultTrue(*result)) {
        require(result->value(QLatin1String("error")).toString().isEmpty(), "a refusal without its error");
        return;
    }
    // An unknown intent is shown as it is, even when it is an empty text.
    const QJsonObject data = dataIn(*result);
    require(data.value(QLatin1String("server_message")).toString().isEmpty() ||
                data.value(QLatin1String("intent_result")) == QJsonValue(QString()),
            "a refusal without the server's message");
}

// A payment whose result cannot be read may still be paid: it must never be marked refused.
void checkUnreadPayment(const QString &method, const std::optional<QJsonObject> &result,
                        const AppOutcome &outcome) {
    if (method == terminalApp::checkTapXPhoneResult || result)
        return;
    require(outcome.kind == AppOutcome::Kind::Unreadable, "an unreadable payment result taken as a refusal");
}

void checkOutcome(const QString &method, const QString &argument, const AppOutcome &outcome) {
    const std::optional<QJsonObject> result = objectOf(argument);
    checkUnreadPayment(method, result, outcome);
    switch (outcome.kind) {
    case AppOutcome::Kind::Paid:
    case AppOutcome::Kind::BindDevice:
        checkGoAhead(method, result, outcome);
        break;
    case AppOutcome::Kind::Unreadable:
        require(method != terminalApp::checkTapXPhoneResult, "a device check left waiting for a payment");
        checkShown(result, outcome);
        break;
    case AppOutcome::Kind::Refused:
        checkShown(result, outcome);
        break;
    }
}

} // namespace

int fuzzHostResult(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const std::size_t call = size == 0 ? 0 : data[0] % std::size(methods);
    const QString method = methods[call];
    const QString argument =
        size == 0 ? QString()
                  : QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const std::optional<AppOutcome> outcome = readAppResult(method, argument);
    require(outcome.has_value() == (call < resultCalls),
            "a result call without an outcome, or another with one");
    if (!outcome)
        return 0;
    require(readAppResult(method, argument) == outcome, "the same result read twice differently");
    checkOutcome(method, argument, *outcome);
    return 0;
}

} // namespace tovira::fuzz
