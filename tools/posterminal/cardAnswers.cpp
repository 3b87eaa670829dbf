/*
 * Builds the JSON objects the simulated terminal sends back for a card request: an approval with
 * its receipt, a refusal or a busy notice. Each builder fills its own params and hands them to
 * answer(), which wraps them in the common envelope of method, step, error flag and description.
 * Nothing here keeps state or adds framing; the caller serializes the object and ends it with NUL.
 */
#include "posterminal/cardAnswers.h"

namespace tovira::posterminal {

namespace {

// The view does not own the bytes, so the array has to outlive its use. text() meets this by
// copying into a JSON string while the temporary array still exists.
boost::json::string_view utf8(const QByteArray &bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

boost::json::value text(const QString &value) {
    return boost::json::string(utf8(value.toUtf8()));
}

QString receiptText(const Approval &approval, const TerminalIdentity &identity) {
    const QString operation =
        approval.method == QLatin1String("Refund") ? QStringLiteral("ПОВЕРНЕННЯ") : QStringLiteral("ОПЛАТА");
    // The amount is held in kopecks, so 1250 prints as "Сума: 12.50 UAH". Lines are separated by a
    // line feed, with none after the last.
    return QStringList{identity.merchant,
                       QStringLiteral("ПриватБанк"),
                       QStringLiteral("Термінал: ") + identity.terminalId,
                       operation,
                       QStringLiteral("Сума: %1 UAH").arg(amountText(approval.amount)),
                       approval.paymentSystem + QLatin1Char(' ') + approval.pan,
                       QStringLiteral("RRN: ") + approval.rrn,
                       QStringLiteral("Код авторизації: ") + approval.approvalCode,
                       approval.at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                       QStringLiteral("СХВАЛЕНО")}
        .join(QLatin1Char('\n'));
}

boost::json::object answer(const QString &method, boost::json::object params, bool error,
                           const QString &description) {
    return {{"method", text(method)},
            {"step", 0},
            {"params", std::move(params)},
            {"error", error},
            {"errorDescription", text(description)}};
}

} // namespace

boost::json::object approvedAnswer(const Approval &approval, const TerminalIdentity &identity) {
    boost::json::object params{
        {"amount", text(amountText(approval.amount))},
        {"approvalCode", text(approval.approvalCode)},
        {"bankAcquirer", "ПриватБанк"},
        {"date", text(approval.at.toString(QStringLiteral("dd.MM.yyyy")))},
        {"discount", "0.0"},
        {"merchant", text(identity.merchant)},
        {"msgType", ""},
        {"pan", text(approval.pan)},
        {"paymentSystem", text(approval.paymentSystem)},
        {"receipt", text(receiptText(approval, identity))},
        {"responseCode", "0000"},
        {"rrn", text(approval.rrn)},
        {"terminalId", text(identity.terminalId)},
        {"time", text(approval.at.toString(QStringLiteral("HH:mm:ss")))},
    };
    return answer(approval.method, std::move(params), false, QString());
}

boost::json::object declinedAnswer(const QString &method, const QString &code, const QString &description) {
    boost::json::object params{{"msgType", ""}, {"responseCode", text(code)}, {"receipt", "ВІДМОВА"}};
    return answer(method, std::move(params), true, description);
}

// The error flag is false and the response code is "0000", just as in an approval. Only msgType
// marks the answer as busy, so a reader has to look at it before the code.
boost::json::object busyAnswer(const QString &method) {
    boost::json::object params{{"msgType", "deviceBusy"}, {"responseCode", "0000"}, {"receipt", ""}};
    return answer(method, std::move(params), false, QString());
}

// A code outside the table still gets a text: "1002" gives "EMV decline", "1234" gives "Declined,
// code 1234".
QString declineDescription(const QString &code) {
    static const std::pair<const char *, const char *> texts[] = {
        {"1001", "Transaction cancelled by user"}, {"1002", "EMV decline"},
        {"1003", "Transaction log full"},          {"1004", "No connection to host"},
        {"1005", "Printer out of paper"},          {"1006", "Crypto keys error"},
        {"1007", "Card reader not connected"},     {"1008", "Transaction already completed"},
    };
    for (const auto &[known, description] : texts)
        if (code == QLatin1String(known))
            return QLatin1String(description);
    return QStringLiteral("Declined, code ") + code;
}

} // namespace tovira::posterminal
