#include "sales/salesOperations.h"

#include "api/toviraApi.h"
#include "sales/operationSupport.h"
#include "sales/salesDecoder.h"

namespace tovira {

using operation::fail;

namespace {

boost::json::object textsOf(const SaleMap &sale) {
    boost::json::object object;
    object.reserve(std::size_t(sale.size()));
    for (const auto &[key, value] : sale) {
        const std::string utf8Key = key.toStdString();
        object[utf8Key] = fields::jsonText(value);
    }
    return object;
}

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

ShiftResult shiftFailure(ToviraAPI &api) {
    return {ShiftResult::State::Failed, Shift(), api.err()};
}

// A shift change named `name`: true when accepted. `logAnswer`: the answer, or null, goes to the console.
QCoro::Task<bool> changeShift(ToviraAPI &api, QString path, boost::json::object params, QString name,
                              bool logAnswer) {
    const auto envelope =
        co_await operation::send(api, std::move(path), std::move(params), name + QStringLiteral("() error:"));
    if (logAnswer)
        qCInfo(lcSales).noquote() << name + QStringLiteral("():")
                                  << (envelope ? operation::consoleText(*envelope) : QStringLiteral("null"));
    co_return envelope.has_value();
}

} // namespace

std::optional<Check> makeCheckFromSale(const SaleMap &sale, QString *error) {
    boost::json::object texts = textsOf(sale);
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
    if (decoding.read() && decoding.statusOk) {
        qCInfo(lcSales) << "getSales():" << decoding.sales.data.size() << "checks";
        co_return std::move(decoding.sales);
    }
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

QCoro::Task<bool> openShift(ToviraAPI &api) {
    return changeShift(api, QStringLiteral("rro/depositing"), {}, QStringLiteral("openShift"), true);
}

QCoro::Task<bool> closeShift(ToviraAPI &api) {
    return changeShift(api, QStringLiteral("rro/close"), {}, QStringLiteral("closeShift"), false);
}

QCoro::Task<bool> depositing(ToviraAPI &api, QString amount) {
    boost::json::object params;
    params["depositing_sum"] = fields::jsonText(amount);
    return changeShift(api, QStringLiteral("rro/depositing"), std::move(params), QStringLiteral("depositing"),
                       true);
}

QCoro::Task<bool> withdrawaling(ToviraAPI &api, QString amount) {
    boost::json::object params;
    params["withdrawal_sum"] = fields::jsonText(amount);
    return changeShift(api, QStringLiteral("rro/withdrawal"), std::move(params),
                       QStringLiteral("withdrawaling"), false);
}

} // namespace tovira
