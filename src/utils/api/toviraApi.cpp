#include "api/toviraApi.h"

#include "api/apiLog.h"
#include "api/httpBody.h"
#include "api/requestToken.h"
#include "platform/preferences.h"
#include "toviraSettings.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <chrono>

namespace tovira {

Q_LOGGING_CATEGORY(lcApi, "tovira.api")

namespace {

const QString tokenPlaceholder = QStringLiteral("<token>");
// Whether the back office acted on a request cut off this way is not known.
const QString closingFailure = QStringLiteral("the client closed before the answer came");

QUrl requestUrl(const QUrl &base, const QString &path, const QByteArray &token) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("j"), QString::fromLatin1(token));
    query.addQueryItem(QStringLiteral("k"), QStringLiteral("app"));
    return http::address(base, QStringLiteral("1.0/") + path, query);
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

ApiBody unreachable(const QString &description) {
    qCWarning(lcApi).noquote() << "host unreachable:" << description;
    return ApiBody{std::nullopt, description};
}

// Requests that only read. Their answers may be large (a catalogue of 100,000 goods over a slow
// link), so they have no limit on the whole request, only on silence; every other request changes
// something at the back office and keeps one limit on the whole request.
bool onlyReads(const QString &path) {
    static const QStringList reads{
        QStringLiteral("users/get_user_by_token"),
        QStringLiteral("catalog/catalog"),
        QStringLiteral("catalog/categories"),
        QStringLiteral("clients/clients"),
        QStringLiteral("check/get_checks"),
        QStringLiteral("check/get_check"),
        QStringLiteral("rro/shift"),
    };
    return reads.contains(path);
}

std::chrono::milliseconds wholeLimit(const Settings &settings) {
    const int ms = settings.requestTimeoutMs > 0 ? settings.requestTimeoutMs : defaults::requestTimeoutMs;
    return std::chrono::milliseconds(ms);
}

int idleLimitMs(const Settings &settings) {
    return settings.transferIdleMs > 0 ? settings.transferIdleMs : defaults::transferIdleMs;
}

// Qt gives up a transfer that stays silent past its limit as if it had been cancelled; only reads
// have that limit, and nothing else cancels a request.
bool wentSilent(const QNetworkReply &reply) {
    return reply.error() == QNetworkReply::OperationCanceledError ||
           reply.error() == QNetworkReply::TimeoutError;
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

ToviraAPI::~ToviraAPI() {
    close();
}

// QCoro resumes a coroutine waiting for a reply through a call queued on the reply, which would
// never come: the reply goes with the network manager, or the event loop no longer runs. So the
// call is delivered here, while every member the resumed coroutine may use is still in place.
void ToviraAPI::close() {
    m_closing = true;
    const QList<QPointer<QNetworkReply>> replies = std::exchange(m_inFlight, {});
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (!reply)
            continue;
        reply->abort();
        QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
}

const QList<std::pair<QByteArray, QByteArray>> &ToviraAPI::headers() {
    // Accept-Encoding is left to the network stack, which asks for gzip ("gzip, deflate") and unpacks
    // the answer itself only when the request does not name an encoding of its own.
    static const QList<std::pair<QByteArray, QByteArray>> list{{"pkgname", "com.drumvale.tovira"}};
    return list;
}

QCoro::Task<ApiResult> ToviraAPI::api(QString path, boost::json::value params, json::KeyOrder order) {
    const ApiBody answer = co_await apiBody(std::move(path), std::move(params), order);
    if (!answer.utf8)
        co_return ApiResult{std::nullopt, answer.transportFailure, answer.refusal};
    co_return judge(*answer.utf8);
}

QCoro::Task<ApiBody> ToviraAPI::apiBody(QString path, boost::json::value params, json::KeyOrder order) {
    const QByteArray token =
        signedToken({authKey, QDateTime::currentSecsSinceEpoch(), &params, order}, m_settings.secret);
    m_err.clear();
    if (const auto unsafe = m_settings.unsafeHostError())
        co_return unreachable(*unsafe);
    if (m_closing)
        co_return unreachable(closingFailure);

    // The token carries the key and, on sign-in, the password: it never reaches the console or a message.
    const auto redacted = [token = QString::fromLatin1(token)](QString text) {
        return text.replace(token, tokenPlaceholder);
    };
    const QUrl url = requestUrl(m_settings.apiBase, path, token);
    qCInfo(lcApi).noquote() << "url:" << redacted(url.toString(QUrl::FullyEncoded));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    const bool read = onlyReads(path);
    if (read)
        request.setTransferTimeout(idleLimitMs(m_settings));
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(m_network->get(request));
    const auto limit = read ? std::chrono::milliseconds(-1) : wholeLimit(m_settings);
    m_inFlight.append(reply.get());
    const bool finished = co_await qCoro(reply.get()).waitForFinished(limit);
    m_inFlight.removeOne(reply.get());
    if (!finished) {
        reply->abort();
        co_return unreachable(QStringLiteral("no answer within %1 ms").arg(limit.count()));
    }
    // Even an answer that came in full is not acted on while the client goes: what its caller would
    // do next (decode it off the UI thread, store it) could outlive the objects it needs.
    if (m_closing)
        co_return unreachable(closingFailure);
    if (read && wentSilent(*reply))
        co_return unreachable(QStringLiteral("no data for %1 ms").arg(idleLimitMs(m_settings)));
    if (!answerArrived(*reply))
        co_return unreachable(redacted(reply->errorString()));
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        m_err = QStringLiteral("no response");
        co_return ApiBody{std::nullopt, std::nullopt, m_err};
    }
    co_return ApiBody{http::utf8Body(reply->readAll(), reply->rawHeader("Content-Type")), std::nullopt};
}

ApiResult ToviraAPI::judge(const QByteArray &utf8) {
    const std::string_view text =
        http::withoutByteOrderMark(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    std::optional<boost::json::value> parsed = json::parse(text);
    // A malformed sequence reads as U+FFFD, as the body's text would.
    if (!parsed)
        parsed = json::parse(QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString());
    if (!parsed || !parsed->is_object())
        return refuse(std::nullopt);
    boost::json::object &envelope = parsed->as_object();
    const boost::json::value *status = envelope.if_contains("status");
    if (status && status->is_string() && status->get_string() == "ok")
        return ApiResult{std::move(envelope), std::nullopt};
    return refuse(jsonValueText(envelope.if_contains("message")));
}

ApiResult ToviraAPI::refuse(const std::optional<QString> &message) {
    if (!message) {
        qCWarning(lcApi) << "DECODE ERR";
        return ApiResult{};
    }
    m_err = QStringLiteral("api: ") + *message;
    qCInfo(lcApi).noquote() << m_err;
    return ApiResult{std::nullopt, std::nullopt, m_err, *message};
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

} // namespace tovira
