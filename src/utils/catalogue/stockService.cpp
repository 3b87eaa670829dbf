#include "stockService.h"

#include "gzipBody.h"
#include "httpBody.h"
#include "jsonText.h"
#include "toviraApi.h"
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

bool isGzip(const QNetworkReply &reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return encoding == "gzip" || encoding == "x-gzip";
}

// The JSON object of the service's answer, or nothing.
QCoro::Task<std::optional<boost::json::object>> serviceAnswer(QNetworkAccessManager &network,
                                                              Settings settings, QString operation,
                                                              OrderedMap<QString, QString> &params,
                                                              QString orgId) {
    params.insert(QStringLiteral("store_u_id"), orgId);
    params.insert(QStringLiteral("status"), QStringLiteral("1"));
    if (const auto unsafe = settings.unsafeHostError()) {
        qCWarning(lcStock).noquote() << *unsafe;
        co_return std::nullopt;
    }

    QNetworkRequest request(serviceUrl(settings.stockBase, operation, params));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[name, value] : ToviraAPI::headers())
        request.setRawHeader(name, value);
    qCInfo(lcStock).noquote() << "stock url:" << request.url().toString(QUrl::FullyEncoded);

    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(network.get(request));
    const std::chrono::milliseconds limit(settings.stockTimeoutMs > 0 ? settings.stockTimeoutMs
                                                                      : defaults::stockTimeoutMs);
    if (!co_await qCoro(reply.get()).waitForFinished(limit)) {
        reply->abort();
        qCWarning(lcStock) << operation << "no answer within" << limit.count() << "ms";
        co_return std::nullopt;
    }
    // An HTTP status means an answer arrived; its body counts whatever the status says.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        qCWarning(lcStock).noquote() << operation << "unreachable:" << reply->errorString();
        co_return std::nullopt;
    }
    QByteArray body = reply->readAll();
    if (isGzip(*reply)) {
        auto unpacked = gunzip(body);
        if (!unpacked) {
            qCWarning(lcStock) << operation << "damaged gzip body";
            co_return std::nullopt;
        }
        body = std::move(*unpacked);
    }
    auto parsed = json::parse(http::bodyText(body, reply->rawHeader("Content-Type")).toStdString());
    if (!parsed || !parsed->is_object()) {
        qCWarning(lcStock) << operation << "answer is not a JSON object";
        co_return std::nullopt;
    }
    co_return std::move(parsed->as_object());
}

template <typename Wrapper>
QCoro::Task<std::optional<Wrapper>> readService(QNetworkAccessManager &network, const Settings &settings,
                                                QString operation, OrderedMap<QString, QString> &params,
                                                QString orgId) {
    const auto answer = co_await serviceAnswer(network, settings, operation, params, std::move(orgId));
    if (!answer)
        co_return std::nullopt;
    QString error;
    auto wrapper = Wrapper::fromJson(*answer, &error);
    if (!wrapper)
        qCWarning(lcStock).noquote() << operation << "unreadable answer:" << error;
    co_return wrapper;
}

} // namespace

QCoro::Task<std::optional<ProductStocks>> getProductStocks(QNetworkAccessManager &network,
                                                           const Settings &settings,
                                                           OrderedMap<QString, QString> &params,
                                                           QString orgId) {
    return readService<ProductStocks>(network, settings, QStringLiteral("productstock"), params,
                                      std::move(orgId));
}

QCoro::Task<std::optional<CustomerAmounts>> getCustomerAmounts(QNetworkAccessManager &network,
                                                               const Settings &settings,
                                                               OrderedMap<QString, QString> &params,
                                                               QString orgId) {
    return readService<CustomerAmounts>(network, settings, QStringLiteral("customeramount"), params,
                                        std::move(orgId));
}

} // namespace tovira
