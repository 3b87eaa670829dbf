/*
 * Turns a finished app run into what the back office and the till are told about it. One Behaviour
 * feeds both sides: invoiceAction picks the request about the invoice, and callBackArgument builds
 * the JSON text for the till once the result of that request is known as an InvoiceMark. Both rest
 * on the same test of whether the run counts as paid, so the two sides cannot disagree about it.
 * The functions keep no state.
 */
#include "acquiringHost/appAnswers.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace tovira::acquiring {

namespace {

// QString holds UTF-16 and Boost.JSON expects UTF-8, so the text is converted and passed with its
// length in bytes, not characters.
boost::json::string text(const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString written(const boost::json::object &object) {
    return QString::fromStdString(boost::json::serialize(object));
}

QString refusal(const QString &error) {
    boost::json::object answer;
    answer["result"] = false;
    answer["error"] = text(error);
    return written(answer);
}

bool monoEndsWithIntent(const Behaviour &behaviour) {
    return behaviour.outcome == Outcome::Intent || behaviour.outcome == Outcome::NoIntent;
}

// Intent with "INTENT-0" is paid for both payment apps; Intent with "X" is paid for PrivatPayment
// but not for MonoPayment, and NoIntent splits the same way.
bool paid(App app, const Behaviour &behaviour) {
    if (behaviour.outcome == Outcome::Approve)
        return true;
    if (!monoEndsWithIntent(behaviour))
        return false;
    // The PrivatBank app has no intent results: it approves.
    return app == App::PrivatPayment ||
           (behaviour.outcome == Outcome::Intent && behaviour.intent == QLatin1String("INTENT-0"));
}

// "result" is true here even for a rejected payment, because it says that the app ended; the
// verdict is in "intent_result", which is left out for NoIntent.
QString monoPaymentEnded(const Behaviour &behaviour) {
    boost::json::object data;
    if (behaviour.outcome == Outcome::NoIntent) {
        data["server_message"] = "Застосунок завершився без результату";
    } else {
        data["intent_result"] = text(behaviour.intent);
        data["server_message"] = behaviour.intent == QLatin1String("INTENT-0")
                                     ? boost::json::string("Оплата успішна")
                                     : text(QStringLiteral("Платіж відхилено (%1)").arg(behaviour.intent));
    }
    data["merchant_device_id"] = text(behaviour.deviceId);
    boost::json::object answer;
    answer["result"] = true;
    answer["data"] = std::move(data);
    return written(answer);
}

QString deviceChecked(const Behaviour &behaviour) {
    boost::json::object answer;
    answer["result"] = true;
    answer["data"] = boost::json::object{{"merchant_device_id", text(behaviour.deviceId)}};
    return written(answer);
}

// The mark matters only when the run counts as paid: a payment the back office could not record
// becomes a refusal. For an unpaid run the mark is ignored, as the answer is negative either way.
QString paymentAnswer(App app, const Behaviour &behaviour, InvoiceMark mark) {
    if (paid(app, behaviour)) {
        if (mark == InvoiceMark::UnknownInvoice)
            return refusal(QStringLiteral("Рахунок для оплати не знайдено"));
        if (mark == InvoiceMark::OfficeUnreachable)
            return refusal(QStringLiteral("Немає зв’язку з банком"));
        return app == App::PrivatPayment ? written(boost::json::object{{"result", true}})
                                         : monoPaymentEnded(behaviour);
    }
    if (behaviour.outcome == Outcome::Cancel)
        return refusal(QStringLiteral("Операцію скасовано"));
    if (behaviour.outcome == Outcome::Decline)
        return refusal(QStringLiteral("Операцію відхилено банком"));
    // An intent other than "INTENT-0", or none at all, ends up here for MonoPayment: unpaid, yet
    // answered in the app's own form and not as a refusal.
    return monoPaymentEnded(behaviour);
}

} // namespace

InvoiceAction invoiceAction(App app, const Behaviour &behaviour) {
    // A device check has no payment behind it, so there is no invoice to settle.
    if (app == App::MonoCheck)
        return InvoiceAction::None;
    switch (behaviour.outcome) {
    case Outcome::NotJson:
    case Outcome::Silent:
    case Outcome::Unavailable:
        return InvoiceAction::None; // nothing is known of the payment
    default:
        break;
    }
    // Every other ending is final for this token: the till asks for a new one to try again.
    return paid(app, behaviour) ? InvoiceAction::MarkPaid : InvoiceAction::MarkDeclined;
}

QString callBackMethod(App app) {
    switch (app) {
    case App::PrivatPayment:
        return QStringLiteral("terminalActivityResult");
    case App::MonoCheck:
        return QStringLiteral("checkTapXPhoneResult");
    case App::MonoPayment:
        return QStringLiteral("paymentTapXPhoneResult");
    }
    // The switch names each enumerator and has no default, so a compiler can warn when a new App
    // lacks a method name.
    return {};
}

QString callBackArgument(App app, const Behaviour &behaviour, InvoiceMark mark) {
    // Tested before the app is looked at, so that device checks and payments can both be answered
    // with broken text.
    if (behaviour.outcome == Outcome::NotJson)
        return QStringLiteral("<html><body>Помилка застосунку</body></html>");
    if (app != App::MonoCheck)
        return paymentAnswer(app, behaviour, mark);
    if (behaviour.outcome == Outcome::Decline)
        return refusal(QStringLiteral("Перевірку пристрою не пройдено"));
    if (behaviour.outcome == Outcome::Cancel)
        return refusal(QStringLiteral("Операцію скасовано"));
    // Outcomes that concern payments only, such as Intent or NoIntent, count as a passed device
    // check.
    return deviceChecked(behaviour);
}

} // namespace tovira::acquiring
