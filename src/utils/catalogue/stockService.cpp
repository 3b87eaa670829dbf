#include "stockService.h"

#include "gzipBody.h"
#include "jsonText.h"
#include "toviraApi.h"
#include "toviraSettings.h"

#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrlQuery>
#include <chrono>
#include <memory>

namespace tovira {

Q_LOGGING_CATEGORY(lcStock, "tovira.stock")

namespace {

QUrl serviceUrl(const QUrl &base, const QString &operation, const OrderedMap<QString, QString> &params) {
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/prod/") + operation);
    QUrlQuery query;
    for (const auto &[key, value] : params)
        query.addQueryItem(key, value);
    url.setQuery(query);
    return url;
}

// The charset parameter of a Content-Type value, or empty when none is named.
QByteArray charsetOf(const QByteArray &contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().compare("charset", Qt::CaseInsensitive) == 0)
            return parameter.mid(equals + 1).trimmed().replace('"', QByteArray());
    }
    return {};
}

// The body as text in its named charset; HTTP reads text without one (or with an unknown one) as
// ISO-8859-1.
QString bodyText(const QByteArray &body, const QByteArray &contentType) {
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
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
    auto parsed = json::parse(bodyText(body, reply->rawHeader("Content-Type")).toStdString());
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
