#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <utility>

class QTcpSocket;

namespace tovira::test {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One scripted answer of ScriptedHttpServer.
struct ScriptedResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    int delayMs = 0;                 // wait this long before answering
    bool closeWithoutAnswer = false; // drop the connection instead of answering
    qsizetype declaredLength = -1;   // a Content-Length other than the body's: the answer is cut short
    bool held = false;               // answered only when ScriptedHttpServer::releaseHeld() is called
    int pieceBytes = 0;              // above 0: the body goes out in pieces of this size...
    int pieceEveryMs = 0;            // ...one every this many ms
    qsizetype silentAfter = -1;      // with pieces: after this many body bytes nothing more is sent

    // A body sent as "application/json; charset=utf-8".
    static ScriptedResponse json(const QByteArray &body, int status = 200);
    // A body sent with exactly this Content-Type (none when empty).
    static ScriptedResponse typed(const QByteArray &body, const QByteArray &contentType, int status = 200);
    // Drops the connection without a word. The client's automatic retries of that same request are
    // dropped too and not recorded again.
    static ScriptedResponse hangUp();
    // Starts a 200 answer and closes the connection halfway through its body.
    static ScriptedResponse cutOff();
    static ScriptedResponse silentFor(int delayMs);
    // A body sent slowly but steadily: `pieceBytes` at a time, one piece every `everyMs`.
    static ScriptedResponse trickled(const QByteArray &body, int pieceBytes, int everyMs);
};

// One request as it arrived.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;                        // path and query exactly as sent
    QString path;                             // decoded path
    QByteArray rawQuery;                      // query exactly as sent, without "?"
    QList<std::pair<QString, QString>> query; // decoded items, in the order sent
    HeaderList headers;                       // in the order sent
    QByteArray body;

    QString queryValue(const QString &key) const;
    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    QList<QByteArray> headerNames() const;
};

// A real HTTP/1.1 server on 127.0.0.1 with a port chosen by the system. Each request takes the next
// queued response; with the queue empty it is answered 599 "Unscripted", so a stray request shows up.
// Every answer closes its connection.
class ScriptedHttpServer {
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer &) = delete;
    ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"

    void enqueue(const ScriptedResponse &response) { m_responses.enqueue(response); }
    void enqueueJson(const QByteArray &body, int status = 200) {
        enqueue(ScriptedResponse::json(body, status));
    }
    qsizetype pendingResponses() const { return m_responses.size(); }
    // Sends the held answers of the requests that arrived so far, in the order they arrived.
    void releaseHeld();

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const ScriptedResponse &response);
    void trickle(QTcpSocket *socket, const ScriptedResponse &response);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QByteArray> m_hungUpTargets;
    QQueue<ScriptedResponse> m_responses;
    QList<std::pair<QPointer<QTcpSocket>, ScriptedResponse>> m_held;
    QList<RecordedRequest> m_requests;
};

} // namespace tovira::test
