#pragma once
#include "jsonTerminal/terminalAnswer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <boost/json/object.hpp>
#include <chrono>
#include <deque>

class QTcpSocket;

namespace tovira {

class Latch;
class TerminalBridge;
using terminal::LinkFailure;
using terminal::ResolvedAnswer;

// How long the link waits; tests shorten them.
struct TerminalLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds answer{90000};
};

// The link to the bank's POS terminal: one TCP connection carrying JSON requests and answers, each
// ended by a NUL byte. Requests wait their turn, so each caller gets the answer to its own request.
// Every failure comes back as an answer of the same JSON shape ("error" true, "errorDescription").
// Lives on the UI thread. Destroying it ends the requests in flight with the closed-connection answer.
class TerminalClient : public QObject {
    Q_OBJECT
public:
    // What the link does once an exchange has its answer.
    enum class AfterAnswer { KeepOpen, Close };

    TerminalClient(QString host, quint16 port, TerminalLimits limits = {}, QObject *parent = nullptr);
    ~TerminalClient() override;

    const QString &host() const { return m_host; }
    quint16 port() const { return m_port; }
    bool isConnected() const;

    // Opens the connection if there is none. A failure only shows as isConnected() staying false.
    QCoro::Task<> connect();
    // Closes and forgets the connection; a request waiting for its answer ends as closed.
    void disconnect();

    // Sends the request and gives the answer as JSON text. Never fails: every failure is an answer.
    QCoro::Task<QString> sendJsonWithResponse(boost::json::object request,
                                              AfterAnswer after = AfterAnswer::KeepOpen);
    // The same for a request already written as JSON text; it goes out byte for byte. The caller
    // makes sure it is a JSON object.
    QCoro::Task<QString> sendJsonTextWithResponse(QByteArray request,
                                                  AfterAnswer after = AfterAnswer::KeepOpen);

    // The same, with how the link failed when the answer is its own: a caller that must know whether
    // the terminal may have acted reads the kind, never the text.
    QCoro::Task<ResolvedAnswer> exchangeJson(boost::json::object request,
                                             AfterAnswer after = AfterAnswer::KeepOpen);

    static QString resolveResponse(const QString &text);
    static QString stringifyResult(const QString &text);

    // Lets local programs use this link through `bridge`, starting the bridge if it does not run
    // yet. False when it cannot listen.
    bool startWebSocketServer(TerminalBridge &bridge);

signals:
    // Every run of bytes read from the terminal, as it arrived.
    void chunkReceived(const QByteArray &bytes);

private:
    QCoro::Task<bool> takeTurn();
    void releaseTurn();
    QCoro::Task<ResolvedAnswer> exchangeText(QByteArray request, AfterAnswer after);
    QCoro::Task<ResolvedAnswer> exchange(QByteArray request);
    QCoro::Task<> openConnection();
    QTcpSocket *createSocket();
    bool dropSocket();
    void settleAnswer(const ResolvedAnswer &answer);
    void failAnswer(LinkFailure failure, const QString &description);

    void onReadyRead();
    void onSocketError();
    void onSocketClosed();
    void onAnswerLate();

    QString m_host;
    quint16 m_port;
    TerminalLimits m_limits;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_received;                           // bytes of the answer being read, up to its NUL
    QPointer<Latch> m_attempt;                       // the connection attempt in progress
    QPointer<Latch> m_answer;                        // the answer being waited for
    LinkFailure m_answerFailure = LinkFailure::None; // how the link failed that answer, when it did
    bool m_busy = false;                             // a caller holds the link
    std::deque<QPointer<Latch>> m_turns;             // callers waiting for the link, first come first served
};

} // namespace tovira
