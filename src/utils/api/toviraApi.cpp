#include "toviraApi.h"

#include "apiLog.h"
#include "dialogs.h"
#include "preferences.h"
#include "requestToken.h"
#include "toviraSettings.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrlQuery>
#include <chrono>

namespace tovira {

Q_LOGGING_CATEGORY(lcApi, "tovira.api")

namespace {

const QString tokenPlaceholder = QStringLiteral("<token>");

QUrl requestUrl(const QUrl &base, const QString &path, const QByteArray &token) {
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/1.0/") + path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("j"), QString::fromLatin1(token));
    query.addQueryItem(QStringLiteral("k"), QStringLiteral("app"));
    url.setQuery(query);
    return url;
}

// The charset parameter of a Content-Type value, or empty when none is named.
QByteArray charsetOf(const QByteArray &contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().compare("charset", Qt::CaseInsensitive) == 0) {
            QByteArray name = parameter.mid(equals + 1).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

// HTTP leaves text without a named charset as ISO-8859-1; an unknown name is read the same way.
QString decodeBody(const QByteArray &body, const QByteArray &contentType) {
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        qCWarning(lcApi) << "unknown charset" << charset << "- read as ISO-8859-1";
    }
    return QString::fromLatin1(body);
}

// True when an HTTP answer arrived whole, a redirect the client would not follow included; false for
// failures of the link itself (no connection, connection lost, TLS, proxy, unreadable answer).
bool answerArrived(const QNetworkReply &reply) {
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    switch (reply.error()) {
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return true;
    default:
        return reply.error() == QNetworkReply::NoError || reply.error() >= QNetworkReply::ContentAccessDenied;
    }
}

ApiResult unreachable(const QString &description) {
    qCWarning(lcApi).noquote() << "host unreachable:" << description;
    return ApiResult{std::nullopt, description};
}

std::chrono::milliseconds timeLimit(const Settings &settings) {
    const int ms = settings.requestTimeoutMs > 0 ? settings.requestTimeoutMs : defaults::requestTimeoutMs;
    return std::chrono::milliseconds(ms);
}

} // namespace

QString jsonValueText(const boost::json::value *value) {
    if (!value || value->is_null())
        return QStringLiteral("null");
    if (value->is_string())
        return QString::fromUtf8(value->get_string().data(), qsizetype(value->get_string().size()));
    return QString::fromStdString(json::write(*value, json::KeyOrder::AsStored));
}

ToviraAPI::ToviraAPI(const Settings &settings, QNetworkAccessManager *network)
    : m_settings(settings)
    , m_ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>())
    , m_network(network ? network : m_ownNetwork.get()) {}

ToviraAPI::~ToviraAPI() = default;

const QList<std::pair<QByteArray, QByteArray>> &ToviraAPI::headers() {
    static const QList<std::pair<QByteArray, QByteArray>> list{{"pkgname", "com.drumvale.tovira"},
                                                               {"Accept-Encoding", "gzip"}};
    return list;
}

QCoro::Task<ApiResult> ToviraAPI::api(QString path, boost::json::value params, json::KeyOrder order) {
    const QByteArray token =
        signedToken({authKey, QDateTime::currentSecsSinceEpoch(), &params, order}, m_settings.secret);
    m_err.clear();
    if (const auto unsafe = m_settings.unsafeHostError())
        co_return unreachable(*unsafe);

    // The token carries the key and, on sign-in, the password: it never reaches the console or a message.
    const auto redacted = [token = QString::fromLatin1(token)](QString text) {
        return text.replace(token, tokenPlaceholder);
    };
    const QUrl url = requestUrl(m_settings.apiBase, path, token);
    qCInfo(lcApi).noquote() << "url:" << redacted(url.toString(QUrl::FullyEncoded));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(m_network->get(request));
    const auto limit = timeLimit(m_settings);
    if (!co_await qCoro(reply.get()).waitForFinished(limit)) {
        reply->abort();
        co_return unreachable(QStringLiteral("no answer within %1 ms").arg(limit.count()));
    }
    if (!answerArrived(*reply))
        co_return unreachable(redacted(reply->errorString()));
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        m_err = QStringLiteral("no response");
        co_return ApiResult{};
    }
    co_return ApiResult{acceptedEnvelope(decodeBody(reply->readAll(), reply->rawHeader("Content-Type"))),
                        std::nullopt};
}

std::optional<boost::json::object> ToviraAPI::acceptedEnvelope(const QString &body) {
    std::optional<boost::json::value> parsed = json::parse(body.toStdString());
    if (!parsed || !parsed->is_object()) {
        qCWarning(lcApi) << "DECODE ERR";
        return std::nullopt;
    }
    boost::json::object &envelope = parsed->as_object();
    const boost::json::value *status = envelope.if_contains("status");
    if (status && status->is_string() && status->get_string() == "ok")
        return std::move(envelope);
    m_err = QStringLiteral("api: ") + jsonValueText(envelope.if_contains("message"));
    qCInfo(lcApi).noquote() << m_err;
    return std::nullopt;
}

QCoro::Task<> ToviraAPI::getAuthKey(Preferences &prefs) {
    if (authKey)
        co_return;
    const ApiResult answer = co_await api(QStringLiteral("users/incert_users"), boost::json::object());
    if (!answer.accepted()) {
        qCInfo(lcApi) << "no authorisation key issued";
        co_return;
    }
    const boost::json::value *data = answer.envelope->if_contains("data");
    if (data && !data->is_null() && !data->is_string()) {
        qCWarning(lcApi) << "authorisation key is not a text; kept none";
        co_return;
    }
    authKey = data && data->is_string() ? std::optional(jsonValueText(data)) : std::nullopt;
    if (!prefs.setString(QStringLiteral("authKey"), authKey.value_or(QString())))
        qCWarning(lcApi) << "could not store the authorisation key";
}

void ToviraAPI::showError(Dialogs &dialogs, QObject *context, const QString &message) const {
    const QString where =
        context ? QString::fromLatin1(context->metaObject()->className()) + u' ' + context->objectName()
                : QStringLiteral("(none)");
    qCInfo(lcApi).noquote() << "=====showError() context:" << where;
    qCInfo(lcApi).noquote() << "=====apiErr";
    qCInfo(lcApi).noquote() << m_err;
    qCInfo(lcApi).noquote() << "=====end showError() context:" << where;
    dialogs.oneButton(context, QStringLiteral("Помилка передачі данних ..."), message);
}

} // namespace tovira
