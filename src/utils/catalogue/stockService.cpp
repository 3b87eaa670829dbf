/*
 * Asks the stock service for stock or balance movements over HTTP and gives back a typed result,
 * or the reason there is none. Both public reads are one call of readService, which awaits
 * serviceAnswer for the JSON object and then has the wrapper type's fromJson read it.
 * serviceAnswer completes the caller's query map, sends the request and gives the body to
 * objectOf. The network manager is held by reference across the wait and must outlive the task.
 */
#include "catalogue/stockService.h"

#include "api/httpBody.h"
#include "api/toviraApi.h"
#include "text/jsonText.h"
#include "toviraSettings.h"

#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <chrono>
#include <memory>

namespace tovira {

Q_LOGGING_CATEGORY(lcStock, "tovira.stock")

namespace {

QUrl serviceUrl(const QUrl &base, const QString &operation, const OrderedMap<QString, QString> &params) {
    QUrlQuery query;
    for (const auto &[key, value] : params)
        query.addQueryItem(key, value);
    return http::address(base, QStringLiteral("prod/") + operation, query);
}

Outcome<boost::json::object> failure(const QString &operation, const QString &why) {
    // The operation goes only into the log; the caller gets the bare reason.
    qCWarning(lcStock).noquote() << operation << why;
    return Outcome<boost::json::object>::failed(why);
}

// The text a refusal gives for itself: its "error" or "message" text, or the whole answer.
QString refusalText(const boost::json::object &answer) {
    // A value that is not a text is passed over: {"error": 5, "message": "closed"} gives "closed",
    // while {"error": 5} alone comes back whole.
    for (const char *key : {"error", "message"}) {
        const boost::json::value *text = answer.if_contains(key);
        if (text && text->is_string())
            return QString::fromUtf8(text->get_string().data(), qsizetype(text->get_string().size()));
    }
    return QString::fromStdString(json::write(answer, json::KeyOrder::AsStored));
}

// A body read as the service's answer: a JSON object with its "data". One without is a refusal
// ({"error": ...}), not an empty list.
Outcome<boost::json::object> objectOf(const QString &operation, const QByteArray &body,
                                      const QByteArray &contentType) {
    auto parsed = json::parse(http::bodyText(body, contentType).toStdString());
    if (!parsed || !parsed->is_object())
        return failure(operation, QStringLiteral("answer is not a JSON object"));
    // Only the presence of the key counts here: "data": null passes and is left to the wrapper's
    // fromJson.
    if (!parsed->as_object().contains("data"))
        return failure(operation, QStringLiteral("refused: ") + refusalText(parsed->as_object()));
    return Outcome<boost::json::object>{std::move(parsed->as_object())};
}

// The JSON object of the service's answer, or nothing and why.
QCoro::Task<Outcome<boost::json::object>> serviceAnswer(QNetworkAccessManager &network, Settings settings,
                                                        QString operation,
                                                        OrderedMap<QString, QString> &params, QString orgId) {
    // Written into the caller's own map before the host is checked, so both entries stay there
    // even when no request is sent.
    params.insert(QStringLiteral("store_u_id"), orgId);
    params.insert(QStringLiteral("status"), QStringLiteral("1"));
    if (const auto unsafe = settings.unsafeHostError())
        co_return failure(operation, *unsafe);

    // No Accept-Encoding of our own: the network stack then asks for gzip itself and unpacks it.
    QNetworkRequest request(serviceUrl(settings.stockBase, operation, params));
    // Same origin means the same scheme, host and port, so a redirect cannot carry the headers set
    // below to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[name, value] : ToviraAPI::headers())
        request.setRawHeader(name, value);
    qCInfo(lcStock).noquote() << "stock url:" << request.url().toString(QUrl::FullyEncoded);

    // Deleted through deleteLater on every way out: the coroutine may be resumed from within the
    // reply's own signal, where a direct delete would destroy the object still emitting it.
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(network.get(request));
    // Zero or a negative setting falls back to the default.
    const std::chrono::milliseconds limit(settings.stockTimeoutMs > 0 ? settings.stockTimeoutMs
                                                                      : defaults::stockTimeoutMs);
    // The wait ends when the whole body is in, not at the first byte, so a slow download counts
    // against the limit too.
    if (!co_await qCoro(reply.get()).waitForFinished(limit)) {
        reply->abort();
        co_return failure(operation, QStringLiteral("no answer within %1 ms").arg(limit.count()));
    }
    // An HTTP status means an answer arrived; its body counts whatever the status says, except for a
    // redirect still standing once the same-origin ones are followed: its body is no answer at all.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return failure(operation, QStringLiteral("unreachable: ") + reply->errorString());
    if (status.toInt() >= 300 && status.toInt() < 400)
        co_return failure(
            operation, QStringLiteral("unreachable: redirected (HTTP %1), not followed").arg(status.toInt()));
    co_return objectOf(operation, reply->readAll(), reply->rawHeader("Content-Type"));
}

template <typename Wrapper>
QCoro::Task<Outcome<Wrapper>> readService(QNetworkAccessManager &network, const Settings &settings,
                                          QString operation, OrderedMap<QString, QString> &params,
                                          QString orgId) {
    // The task runs at once up to its first wait, and by then serviceAnswer has its own copy of
    // settings and is done with params, so neither reference is used after suspension.
    auto answer = co_await serviceAnswer(network, settings, operation, params, std::move(orgId));
    if (!answer)
        co_return Outcome<Wrapper>::failed(std::move(answer.reason));
    QString error;
    auto wrapper = Wrapper::fromJson(*answer, &error);
    if (wrapper)
        co_return Outcome<Wrapper>{std::move(wrapper)};
    // Logged here since failure() returns an outcome of the raw object, not of Wrapper; reasons
    // from serviceAnswer were logged there already.
    qCWarning(lcStock).noquote() << operation << "unreadable answer:" << error;
    co_return Outcome<Wrapper>::failed(QStringLiteral("unreadable answer: ") + error);
}

} // namespace

QCoro::Task<Outcome<ProductStocks>> getProductStocks(QNetworkAccessManager &network, const Settings &settings,
                                                     OrderedMap<QString, QString> &params, QString orgId) {
    return readService<ProductStocks>(network, settings, QStringLiteral("productstock"), params,
                                      std::move(orgId));
}

QCoro::Task<Outcome<CustomerAmounts>> getCustomerAmounts(QNetworkAccessManager &network,
                                                         const Settings &settings,
                                                         OrderedMap<QString, QString> &params,
                                                         QString orgId) {
    return readService<CustomerAmounts>(network, settings, QStringLiteral("customeramount"), params,
                                        std::move(orgId));
}

} // namespace tovira
