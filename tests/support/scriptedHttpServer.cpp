/*
 * Plays back queued answers over real sockets, driven by signals, so the thread's event loop must
 * run for anything to happen. accept() gives each connection a buffer, readFrom() collects bytes
 * until takeRequest() can cut out a whole request, then records it and takes the next response.
 * That response goes to answer() at once, after a delay, or when releaseHeld() is called; answer()
 * writes it or leaves the body to trickle(). Sockets can vanish while an answer waits, so timers
 * are bound to their socket and held entries use a QPointer.
 */
#include "support/scriptedHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <utility>

namespace tovira::test {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 599:
        return "Unscripted";
    default:
        return "Status";
    }
}

// Parses one complete request from the front of `buffer` and removes it; false while incomplete.
bool takeRequest(QByteArray &buffer, RecordedRequest &request) {
    // A request may arrive in several reads. Until it is complete the buffer is left untouched,
    // and the next read parses it again from the start.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    qsizetype contentLength = 0;
    HeaderList headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting on '\n' leaves a '\r' at each line end, which trimmed() removes. Lines with no
        // colon or no name are skipped.
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        if (headers.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = headers.last().second.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n": with headEnd 40 and a Content-Length of 10, the
    // request takes 54 bytes. Without that header the body counts as empty.
    const qsizetype total = headEnd + 4 + contentLength;
    if (buffer.size() < total)
        return false;

    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // value() yields an empty array for a missing part, so a malformed request line does not read
    // out of range.
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.headers = headers;
    request.body = buffer.mid(headEnd + 4, contentLength);
    const qsizetype question = request.target.indexOf('?');
    request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
    // The target is split at '?' before decoding, so an encoded "%3F" stays part of the path.
    request.path = QUrl::fromPercentEncoding(question < 0 ? request.target : request.target.left(question));
    request.query = QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItems(QUrl::FullyDecoded);
    // Bytes that follow this request stay in the buffer.
    buffer.remove(0, total);
    return true;
}

} // namespace

ScriptedResponse ScriptedResponse::json(const QByteArray &body, int status) {
    return typed(body, "application/json; charset=utf-8", status);
}

ScriptedResponse ScriptedResponse::typed(const QByteArray &body, const QByteArray &contentType, int status) {
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    return response;
}

ScriptedResponse ScriptedResponse::hangUp() {
    ScriptedResponse response;
    response.closeWithoutAnswer = true;
    return response;
}

// The body goes out after the delay if the client is still connected.
ScriptedResponse ScriptedResponse::silentFor(int delayMs) {
    ScriptedResponse response = json(R"({"status":"ok","data":"late"})");
    response.delayMs = delayMs;
    return response;
}

ScriptedResponse ScriptedResponse::trickled(const QByteArray &body, int pieceBytes, int everyMs) {
    ScriptedResponse response = json(body);
    response.pieceBytes = pieceBytes;
    response.pieceEveryMs = everyMs;
    return response;
}

ScriptedResponse ScriptedResponse::cutOff() {
    // The body is 18 bytes but 200 are declared, so the client sees the connection close 182 bytes
    // early.
    ScriptedResponse response = json(R"({"status":"ok","da)");
    response.declaredLength = 200;
    return response;
}

// Names match exactly, and the first of several equal names wins.
QString RecordedRequest::queryValue(const QString &key) const {
    for (const auto &[name, value] : query)
        if (name == key)
            return value;
    return {};
}

QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const {
    QList<QByteArray> names;
    for (const auto &header : headers)
        names.append(header.first);
    return names;
}

ScriptedHttpServer::ScriptedHttpServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    // Port 0 lets the system pick a free port, which port() and baseUrl() then report. A failed
    // listen shows only through isListening().
    m_server.listen(QHostAddress::LocalHost, 0);
}

ScriptedHttpServer::~ScriptedHttpServer() {
    m_server.close();
    // abort() emits disconnected, whose handler removes the socket from m_buffers; keys() is a
    // copy, so the loop is not disturbed.
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

QUrl ScriptedHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void ScriptedHttpServer::accept() {
    // One signal can stand for several waiting connections, so take them until none is left.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        QObject::connect(socket, &QTcpSocket::readyRead, &m_server, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, &m_server, [this, socket] {
            m_buffers.remove(socket);
            // The socket is still emitting its own signal here, so it must not be deleted
            // directly.
            socket->deleteLater();
        });
    }
}

void ScriptedHttpServer::readFrom(QTcpSocket *socket) {
    // This reference dies if the socket disconnects, since that removes its entry; do not use it
    // after an abort() below.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    RecordedRequest request;
    if (!takeRequest(buffer, request))
        return;
    // Checked before recording and dequeuing, so a client's automatic retry neither shows up in
    // requests() nor uses up the next scripted answer. The match is on the exact target, whatever
    // the method, and lasts as long as the server.
    if (m_hungUpTargets.contains(request.target))
        return socket->abort();
    m_requests.append(request);
    ScriptedResponse response;
    if (!m_responses.isEmpty())
        response = m_responses.dequeue();
    else
        response.status = 599;
    if (response.closeWithoutAnswer)
        m_hungUpTargets.insert(request.target);

    // Held comes before the delay, so a held response ignores its `delayMs`.
    if (response.held)
        return m_held.append({socket, response});
    if (response.delayMs <= 0)
        return answer(socket, response);
    // With the socket as context, the timer does not fire once the socket is gone. The response is
    // captured by copy because the local one ends with this call.
    QTimer::singleShot(response.delayMs, socket, [this, socket, response] { answer(socket, response); });
}

void ScriptedHttpServer::releaseHeld() {
    // Emptying m_held first means each answer is sent once, and anything held later waits for the
    // next call. Sockets deleted meanwhile read as null and are skipped.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, response] : held)
        if (socket)
            answer(socket, response);
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const ScriptedResponse &response) {
    if (response.closeWithoutAnswer) {
        socket->abort();
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Any value from 0 up replaces the real body size; -1 means no override.
    const qsizetype length = response.declaredLength >= 0 ? response.declaredLength : response.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    if (response.pieceBytes > 0) {
        socket->write(head);
        return trickle(socket, response);
    }
    socket->write(head + response.body);
    // Closes only after the queued bytes have been written, unlike abort(), which drops them.
    socket->disconnectFromHost();
}

void ScriptedHttpServer::trickle(QTcpSocket *socket, const ScriptedResponse &response) {
    // As a child of the socket, the timer ends with the connection.
    auto *timer = new QTimer(socket);
    // For a 100-byte body in pieces of 20, a `silentAfter` of 30 sends 20 bytes, then 10, then
    // nothing more. Without it five pieces go out and the connection closes.
    const qsizetype end = response.silentAfter >= 0 ? std::min(response.silentAfter, response.body.size())
                                                    : response.body.size();
    QObject::connect(timer, &QTimer::timeout, socket,
                     [socket, timer, response, end, sent = qsizetype(0)]() mutable {
                         // The last piece is cut to what remains before `end`. `sent` lives in the
                         // lambda, hence `mutable`.
                         const qsizetype piece = std::min(qsizetype(response.pieceBytes), end - sent);
                         socket->write(response.body.mid(sent, piece));
                         sent += piece;
                         if (sent < end)
                             return;
                         timer->stop();
                         // Silent from here on, the connection left open, when the body is not all out.
                         if (end == response.body.size())
                             socket->disconnectFromHost();
                     });
    // The first piece leaves after one interval, not together with the head.
    timer->start(response.pieceEveryMs);
}

} // namespace tovira::test
