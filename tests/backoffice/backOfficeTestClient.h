#pragma once
// Test-side helpers for the local back office: a token signer of our own (independent of the till's
// client library) and blocking GET requests over real HTTP.
#include <QDateTime>
#include <QEventLoop>
#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>
#include <boost/json.hpp>

namespace tovira::backoffice::test {

inline QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

inline QByteArray jsonBytes(const boost::json::value &value) {
    return QByteArray::fromStdString(boost::json::serialize(value));
}

inline QByteArray hs256(const QByteArray &signedPart, const QByteArray &secret) {
    return QMessageAuthenticationCode::hash(signedPart, secret, QCryptographicHash::Sha256);
}

inline const QByteArray kHeader = R"({"alg":"HS256","typ":"JWT"})";

// A JSON Web Token over exactly the given header and claim texts.
inline QByteArray signToken(const QByteArray &header, const QByteArray &claims, const QByteArray &secret) {
    const QByteArray signedPart = base64Url(header) + '.' + base64Url(claims);
    return signedPart + '.' + base64Url(hs256(signedPart, secret));
}

// The claim set a till sends now: "auth_key" (null when empty optional), "exp", "iat", "q".
inline boost::json::object claimsNow(const std::optional<QString> &authKey, boost::json::value q,
                                     qint64 shift = 0) {
    const qint64 now = QDateTime::currentSecsSinceEpoch() + shift;
    boost::json::object claims;
    claims["auth_key"] = authKey ? boost::json::value(authKey->toStdString()) : boost::json::value(nullptr);
    claims["exp"] = now + 300;
    claims["iat"] = now;
    claims["q"] = std::move(q);
    return claims;
}

inline QByteArray tokenFor(const boost::json::object &claims, const QByteArray &secret) {
    return signToken(kHeader, jsonBytes(claims), secret);
}

struct HttpResult {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // The answer's JSON object (empty when the body is not one).
    boost::json::object object() const {
        const auto value = json();
        return value.is_object() ? value.as_object() : boost::json::object();
    }

    boost::json::value json() const {
        boost::json::error_code ec;
        auto value = boost::json::parse(std::string_view(body.constData(), std::size_t(body.size())), ec);
        return ec ? boost::json::value() : value;
    }
    QString message() const {
        const auto value = json();
        const auto *object = value.if_object();
        const auto *message = object ? object->if_contains("message") : nullptr;
        return message && message->is_string() ? QString::fromUtf8(message->get_string().c_str()) : QString();
    }
    bool isOk() const {
        const auto value = json();
        return value.is_object() && value.as_object().contains("status") &&
               value.as_object().at("status") == "ok";
    }
};

// Blocking GET of a prepared request. A request that sets Accept-Encoding itself gets the body as sent.
inline HttpResult httpGet(QNetworkAccessManager &network, const QNetworkRequest &request) {
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll(),
            reply->rawHeaderPairs()};
}

// Blocking GET; transferTimeoutMs 0 waits for as long as the answer takes.
inline HttpResult httpGet(QNetworkAccessManager &network, const QUrl &url, int transferTimeoutMs = 0) {
    QNetworkRequest request(url);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    return httpGet(network, request);
}

// A GET written by hand on a connection of its own, for what Qt's client hides: it sends a request
// again by itself when the connection closes before the answer. Gives every byte received before the
// server finished its answer or closed the connection; empty when it closed without answering.
inline QByteArray rawHttpGet(const QUrl &url) {
    QTcpSocket socket;
    QByteArray received;
    QEventLoop loop;
    const auto complete = [&received] {
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = received.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        return received.size() >= end + 4 + length;
    };
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        received += socket.readAll();
        if (complete())
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, quint16(url.port()));
    loop.exec();
    return received;
}

inline QUrl operationUrl(const QUrl &base, const QString &operation, const QByteArray &token,
                         const QString &client = QStringLiteral("app")) {
    QUrl url = base.resolved(QUrl(QStringLiteral("/1.0/") + operation));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("j"), QString::fromLatin1(token));
    query.addQueryItem(QStringLiteral("k"), client);
    url.setQuery(query);
    return url;
}

// A till talking to one back office: signs with the shared secret and keeps its authorisation key.
class TestTill {
public:
    TestTill(QUrl base, QByteArray secret)
        : m_base(std::move(base))
        , m_secret(std::move(secret)) {}

    HttpResult call(const QString &operation, boost::json::value q, int transferTimeoutMs = 0) {
        return httpGet(m_network,
                       operationUrl(m_base, operation, tokenFor(claimsNow(m_key, std::move(q)), m_secret)),
                       transferTimeoutMs);
    }

    // Obtains a key; gives false when the back office refused.
    bool obtainKey() {
        const auto answer = call(QStringLiteral("users/incert_users"), boost::json::object());
        if (!answer.isOk())
            return false;
        m_key = QString::fromUtf8(answer.json().at("data").as_string().c_str());
        return true;
    }

    HttpResult login(const QString &email, const QString &password, int transferTimeoutMs = 0) {
        return call(QStringLiteral("users/account_login"),
                    boost::json::object{{"email", email.toStdString()}, {"password", password.toStdString()}},
                    transferTimeoutMs);
    }
    HttpResult user() { return call(QStringLiteral("users/get_user_by_token"), boost::json::object()); }

    // Obtains a key and signs in; gives false when either was refused.
    bool signIn(const QString &email, const QString &password) {
        return obtainKey() && login(email, password).isOk();
    }
    HttpResult logout() { return call(QStringLiteral("users/account_logout"), ""); }

    const std::optional<QString> &key() const { return m_key; }
    void setKey(std::optional<QString> key) { m_key = std::move(key); }
    QNetworkAccessManager &network() { return m_network; }

private:
    QUrl m_base;
    QByteArray m_secret;
    std::optional<QString> m_key;
    QNetworkAccessManager m_network;
};

} // namespace tovira::backoffice::test
