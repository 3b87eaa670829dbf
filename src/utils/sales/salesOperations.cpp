/*
 * Asks the back office for checks and shifts and turns its answers into typed results. Check and
 * shift queries go through operation::send, while the day's list and the shift changes take the
 * raw body from apiBody and judge it here. The four shift changes share changeShift, which sorts
 * an answer into accepted, refused or unknown before looking for a shift in it. Failures are
 * recorded on the shared ToviraAPI object, so its err() has to be read before another request
 * replaces the reason.
 */
#include "sales/salesOperations.h"

#include "api/toviraApi.h"
#include "sales/operationSupport.h"
#include "sales/salesDecoder.h"

namespace tovira {

using operation::fail;

namespace {

// Puts every value in as a JSON text, numbers and nested lists included, so that Check::fromJson
// sees the same kinds of values whatever the sale holds.
boost::json::object textsOf(const SaleMap &sale) {
    boost::json::object object;
    object.reserve(std::size_t(sale.size()));
    for (const auto &[key, value] : sale) {
        const std::string utf8Key = key.toStdString();
        object[utf8Key] = fields::jsonText(value);
    }
    return object;
}

// Strict about the kind: 0 and 0.0 count, but the text "0", false, null and a missing member (a
// null pointer) do not.
bool isNumberZero(const boost::json::value *value) {
    if (!value)
        return false;
    switch (value->kind()) {
    case boost::json::kind::int64:
        return value->get_int64() == 0;
    case boost::json::kind::uint64:
        return value->get_uint64() == 0;
    case boost::json::kind::double_:
        return value->get_double() == 0.0;
    default:
        return false;
    }
}

// Takes its reason from api.err(), so the failure must have been recorded before this is called.
ShiftResult shiftFailure(ToviraAPI &api) {
    return {ShiftResult::State::Failed, Shift(), api.err()};
}

// The back office's words in a refusal as the client frames it ("api: " + its "message"); a
// message it did not give reads "null" there.
QString refusalWords(const ApiResult &refusal) {
    // The prefix is five characters long: "api: no shift" gives "no shift", and "api: null" gives
    // an empty string.
    const QString words = refusal.refusal.mid(QStringLiteral("api: ").size());
    return words == u"null" ? QString() : words;
}

// What a shift change's answer says. The kind is told by what came back, not by the error's text:
// a 200 body judged as refused is the back office's "no"; no body at all, or one that is not a
// JSON object, tells nothing.
ShiftChange shiftChangeOf(ToviraAPI &api, const ApiBody &answer, const QString &prefix,
                          std::optional<boost::json::object> *envelope) {
    using Outcome = ShiftChange::Outcome;
    if (answer.transportFailure) {
        fail(api, prefix, *answer.transportFailure);
        return {Outcome::Unknown, *answer.transportFailure, std::nullopt};
    }
    if (!answer.utf8) {
        operation::failRefused(api, prefix);
        return {Outcome::Unknown, QStringLiteral("the answer's status was not 200"), std::nullopt};
    }
    // Judging comes before failRefused, which is given no reason of its own and relies on what the
    // client has noted about the answer.
    ApiResult judged = api.judge(*answer.utf8);
    if (judged.accepted()) {
        *envelope = std::move(judged.envelope);
        return {Outcome::Accepted, QString(), std::nullopt};
    }
    operation::failRefused(api, prefix);
    if (judged.refusal.isEmpty())
        return {Outcome::Unknown, QStringLiteral("the answer is not a JSON object"), std::nullopt};
    return {Outcome::Refused, refusalWords(judged), std::nullopt};
}

// The shift an accepted change's answer carries; nothing when its "data" is not a readable shift.
std::optional<Shift> shiftOfAnswer(const std::optional<boost::json::object> &envelope) {
    // The envelope is filled only for an accepted change, so a refused or unknown one ends here
    // without a shift.
    const boost::json::value *data = envelope ? envelope->if_contains("data") : nullptr;
    if (!data || !data->is_object())
        return std::nullopt;
    return Shift::fromJson(data->get_object());
}

// A shift change named `name`. `logAnswer`: the answer, or null, goes to the console.
QCoro::Task<ShiftChange> changeShift(ToviraAPI &api, QString path, boost::json::object params, QString name,
                                     bool logAnswer) {
    const ApiBody answer = co_await api.apiBody(std::move(path), std::move(params));
    std::optional<boost::json::object> envelope;
    ShiftChange change = shiftChangeOf(api, answer, name + QStringLiteral("() error:"), &envelope);
    // An accepted change may still carry no shift, so callers must test the outcome and the shift
    // separately; a missing shift does not undo the change.
    change.shift = shiftOfAnswer(envelope);
    if (logAnswer)
        qCInfo(lcSales).noquote() << name + QStringLiteral("():")
                                  << (envelope ? operation::consoleText(*envelope) : QStringLiteral("null"));
    co_return change;
}

} // namespace

// On success `error` is left untouched, so the returned optional, not the text, tells whether the
// sale was read.
std::optional<Check> makeCheckFromSale(const SaleMap &sale, QString *error) {
    boost::json::object texts = textsOf(sale);
    // The check's lines are read from "sales", but the map keeps them under "products". Setting
    // this after textsOf makes it replace any "sales" entry the map had.
    texts["sales"] = fields::jsonText(sale.value(QStringLiteral("products")));
    QString readError;
    std::optional<Check> check = Check::fromJson(texts, &readError);
    if (!check) {
        qCWarning(lcSales).noquote() << "makeCheckFromSale() error:" << readError;
        if (error)
            *error = QStringLiteral("the sale cannot be read: ") + readError;
    }
    return check;
}

// A day without checks gives an empty list; nullopt means the list could not be had. resolveSale
// depends on the difference, since an empty list can lead it to mark a sale as not issued.
QCoro::Task<std::optional<Sales>> getSales(ToviraAPI &api, boost::json::object params) {
    const QString prefix = QStringLiteral("getSales() error:");
    const ApiBody answer = co_await api.apiBody(QStringLiteral("check/get_checks"), std::move(params));
    if (!answer.utf8) {
        if (answer.transportFailure)
            fail(api, prefix, *answer.transportFailure);
        else
            operation::failRefused(api, prefix);
        co_return std::nullopt;
    }
    SalesDecoding decoding =
        decodeSales(std::string_view(answer.utf8->constData(), std::size_t(answer.utf8->size())));
    // Both tests are needed: {"status":"error","data":[]} decodes as a readable empty list, yet it
    // is not an accepted answer.
    if (decoding.read() && decoding.statusOk) {
        qCInfo(lcSales) << "getSales():" << decoding.sales.data.size() << "checks";
        co_return std::move(decoding.sales);
    }
    // Bad "data" is reported as unreadable only under an "ok" status; with any other status the
    // refusal takes precedence and is reported below.
    if (decoding.statusOk && decoding.outcome == SalesDecoding::Outcome::Unreadable) {
        fail(api, prefix, QStringLiteral("unreadable answer: ") + decoding.error);
        co_return std::nullopt;
    }
    // Not an accepted envelope: judged as api() judges it, for the same err() and console lines.
    api.judge(*answer.utf8);
    operation::failRefused(api, prefix);
    co_return std::nullopt;
}

QCoro::Task<std::optional<Check>> getCheck(ToviraAPI &api, boost::json::object params) {
    const QString prefix = QStringLiteral("getCheck() error:");
    const auto envelope =
        co_await operation::send(api, QStringLiteral("check/get_check"), std::move(params), prefix);
    if (!envelope)
        co_return std::nullopt;
    co_return operation::checkOf(api, *envelope, prefix);
}

QCoro::Task<ShiftResult> getShift(ToviraAPI &api) {
    const QString prefix = QStringLiteral("getShift() error:");
    const auto envelope =
        co_await operation::send(api, QStringLiteral("rro/shift"), boost::json::object(), prefix);
    if (!envelope)
        co_return shiftFailure(api);
    // A closed shift is answered with the number 0 in place of an object, so this test must
    // precede dataObject, whose null result is treated as a failure.
    if (isNumberZero(envelope->if_contains("data")))
        co_return ShiftResult{ShiftResult::State::Closed, Shift(), QString()};
    const boost::json::object *data = operation::dataObject(api, *envelope, prefix);
    if (!data)
        co_return shiftFailure(api);
    QString error;
    std::optional<Shift> shift = Shift::fromJson(*data, &error);
    if (!shift) {
        fail(api, prefix, QStringLiteral("unreadable answer: ") + fields::underKey("data", error));
        co_return shiftFailure(api);
    }
    qCInfo(lcSales).noquote() << "getShift():" << operation::consoleText(shift->toJson());
    co_return ShiftResult{ShiftResult::State::Open, std::move(*shift), QString()};
}

QCoro::Task<ShiftChange> openShift(ToviraAPI &api) {
    // Uses the same path as depositing, but with empty params: no "depositing_sum" is sent.
    return changeShift(api, QStringLiteral("rro/depositing"), {}, QStringLiteral("openShift"), true);
}

QCoro::Task<ShiftChange> closeShift(ToviraAPI &api) {
    // With false only the console line with the answer is dropped; failures are still recorded by
    // shiftChangeOf.
    return changeShift(api, QStringLiteral("rro/close"), {}, QStringLiteral("closeShift"), false);
}

QCoro::Task<ShiftChange> depositing(ToviraAPI &api, QString amount) {
    boost::json::object params;
    // The amount goes out as text, exactly as given: nothing here checks that it is a number,
    // positive or non-empty.
    params["depositing_sum"] = fields::jsonText(amount);
    return changeShift(api, QStringLiteral("rro/depositing"), std::move(params), QStringLiteral("depositing"),
                       true);
}

QCoro::Task<ShiftChange> withdrawaling(ToviraAPI &api, QString amount) {
    boost::json::object params;
    params["withdrawal_sum"] = fields::jsonText(amount);
    return changeShift(api, QStringLiteral("rro/withdrawal"), std::move(params),
                       QStringLiteral("withdrawaling"), false);
}

} // namespace tovira
