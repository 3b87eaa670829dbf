/*
 * Parses the head of an HTTP request from raw bytes, compares its origin with a list, builds plain
 * HTTP answers and tests messages for being JSON objects. The functions keep no state:
 * readRequestHead starts from the first byte at each call, so a caller passes everything received
 * so far until the state is no longer Incomplete.
 */
#include "jsonTerminal/bridgeHandshake.h"

#include "text/jsonText.h"

namespace tovira::bridge {

namespace {

// A WebSocket handshake is a few hundred bytes; anything this long is not one.
constexpr qsizetype kLongestHead = 16 * 1024;

// Whole items are compared, letter case aside: "h2c, WebSocket" lists "websocket", while
// "websocket2" does not.
bool headerListsToken(const QByteArray &value, const QByteArray &token) {
    for (const QByteArray &item : value.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString withoutTrailingSlash(QString origin) {
    origin = origin.trimmed();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

} // namespace

RequestHead readRequestHead(const QByteArray &received) {
    RequestHead head;
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        head.state =
            received.size() > kLongestHead ? RequestHead::State::TooLong : RequestHead::State::Incomplete;
        return head;
    }
    // A head that did end is still held to the limit, as it may arrive in one large read.
    head.state = end > kLongestHead ? RequestHead::State::TooLong : RequestHead::State::Complete;
    const QList<QByteArray> lines = received.first(end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].first(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "upgrade" && headerListsToken(value, "websocket"))
            head.upgradesToWebSocket = true;
        else if (name == "origin" && !value.isEmpty())
            head.origin = QString::fromUtf8(value);
    }
    return head;
}

// An empty origin matches nothing, even an empty entry in the list.
bool originAllowed(const QString &origin, const QStringList &allowedOrigins) {
    const QString wanted = withoutTrailingSlash(origin);
    for (const QString &allowed : allowedOrigins)
        if (!wanted.isEmpty() && wanted.compare(withoutTrailingSlash(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray plainAnswer(int status, const QByteArray &reason, const QByteArray &body) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool isTerminalRequest(const QString &message) {
    const std::optional<boost::json::value> parsed = json::parse(message.toStdString());
    return parsed && parsed->is_object();
}

} // namespace tovira::bridge
