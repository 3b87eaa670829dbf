#pragma once
#include "posterminal/behaviour.h"
#include "posterminal/cardAnswers.h"
#include "posterminal/ledger.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <boost/json/object.hpp>

class QTcpSocket;

namespace tovira::posterminal {

struct SimulatorOptions {
    TerminalIdentity identity;
    Behaviour behaviour;   // what it does from start-up and whenever a counted behaviour runs out
    int answerDelayMs = 0; // the time a cardholder takes at the terminal
    int pieceGapMs = 30;   // between the writes of a split answer
};

// A bank POS terminal on a TCP port: JSON requests and answers, each ended by a NUL byte.
// Approves "Purchase" and "Refund" (a refund names the purchase by its RRN) and keeps a ledger.
// Two more methods serve tests and demos: "Simulator.mode" sets how card requests are treated
// (params "mode", "code", "charge", "times"), "Simulator.ledger" answers the ledger in "params".
class SimulatedTerminal : public QObject {
    Q_OBJECT
public:
    explicit SimulatedTerminal(SimulatorOptions options, QObject *parent = nullptr);
    ~SimulatedTerminal() override;

    // The port it listens on, or 0 when it cannot.
    quint16 listen(const QHostAddress &address, quint16 port);
    const Ledger &ledger() const { return m_ledger; }

signals:
    // One line for the console about each card request.
    void reported(const QString &line);

private:
    void accept();
    void readFrames(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QByteArray &frame);
    boost::json::object setBehaviour(const boost::json::object &params);
    void cardRequest(QTcpSocket *socket, const QString &method, const boost::json::object &params);
    std::optional<boost::json::object> refusal(const QString &method, const boost::json::object &params,
                                               const Behaviour &behaviour);
    Approval approve(const QString &method, const boost::json::object &params, bool book);
    Behaviour takeBehaviour();
    void deliver(QTcpSocket *socket, const boost::json::object &answer, Mode mode);
    void writePieces(QTcpSocket *socket, QList<QByteArray> pieces);

    QTcpServer m_server;
    SimulatorOptions m_options;
    Behaviour m_behaviour;
    Ledger m_ledger;
    QHash<QTcpSocket *, QByteArray> m_received;
    qint64 m_sequence = 0;
    int m_cards = 0;
};

} // namespace tovira::posterminal
