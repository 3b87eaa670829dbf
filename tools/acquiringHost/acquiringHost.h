#pragma once
#include "acquiringHost/appAnswers.h"
#include "acquiringHost/backOfficeControl.h"
#include "acquiringHost/hostBehaviour.h"

#include <QCoroTask>
#include <QHash>
#include <QLocalServer>
#include <QPointer>

class QLocalSocket;

namespace boost::json {
class object;
}

namespace tovira::acquiring {

// Plays the host application's terminal-app bridge on a local socket: takes the till's calls, plays the
// PrivatBank and TapXPhone apps as the behaviour says, and calls the till back with their results.
// Lines are those the till speaks (one JSON object a line; see the till's terminalAppLines.h), plus
// control lines for tests: {"control":{"mode":"decline","delay":"0"}} answered {"control":"ok"} or
// {"control":"error","message":"..."}.
class AcquiringHost : public QObject {
    Q_OBJECT
public:
    AcquiringHost(Behaviour behaviour, QUrl backOffice);

    // Listens on the name; a name left behind by a host that is gone is taken over.
    bool listen(const QString &name, QString *error);
    QString fullServerName() const { return m_server.fullServerName(); }

private:
    void accept();
    void readFrom(QLocalSocket *peer);
    void takeLine(QLocalSocket *peer, const QByteArray &line);
    void takeControl(QLocalSocket *peer, const boost::json::object &control);
    void takeCall(QLocalSocket *peer, const boost::json::object &call);
    std::optional<QString> refusal(App app, const boost::json::object &args) const;
    QCoro::Task<> runApp(QPointer<QLocalSocket> caller, App app, QString token, QString invoice,
                         Behaviour behaviour);
    void callBack(const QPointer<QLocalSocket> &caller, const QString &method, const QString &argument,
                  const QString &invoice);

    QLocalServer m_server;
    Behaviour m_behaviour;
    BackOfficeControl m_office;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    QPointer<QLocalSocket> m_lastCaller; // the till's newest connection, for call-backs whose caller left
};

} // namespace tovira::acquiring
