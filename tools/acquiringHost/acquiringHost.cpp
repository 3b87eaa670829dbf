/*
 * Listens on a local socket where a till asks for a payment app to be started and is later told
 * the outcome. Messages are JSON objects, one to a line: readFrom cuts the stream into lines,
 * takeLine separates control messages from calls, and takeControl changes the behaviour used for
 * later calls. takeCall replies under the call's id and then starts runApp, which waits, has the
 * invoice marked through m_office and passes the result to callBack. An accepted call thus gets a
 * reply first and the outcome as a separate message, unless the behaviour is silent.
 */
#include "acquiringHost/acquiringHost.h"

#include <QCoroTimer>
#include <QLocalSocket>
#include <QTextStream>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace tovira::acquiring {

namespace {

// In bytes, 1048576. It bounds the unfinished rest of a peer's input, not a line that has already
// been cut off.
constexpr qsizetype longestLine = 1 << 20;

void note(const QString &text) {
    QTextStream(stderr) << "tovira-acquiring-host: " << text << Qt::endl;
}

QString fromJson(const boost::json::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The view only points into utf8, which therefore has to be a named variable that lives until the
// string has copied it.
boost::json::string toJson(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The newline ends the message; serialize escapes line breaks inside texts, so one object stays
// one line. A null or unconnected peer is skipped, so the reply functions need no check of their
// own.
void send(QLocalSocket *peer, const boost::json::object &message) {
    if (!peer || peer->state() != QLocalSocket::ConnectedState)
        return;
    peer->write(QByteArray::fromStdString(boost::json::serialize(message)) + '\n');
    peer->flush();
}

// An id without an error member means the call was accepted, not that the payment went through.
void replyTaken(QLocalSocket *peer, std::int64_t id) {
    send(peer, {{"id", id}});
}

void replyRefused(QLocalSocket *peer, std::int64_t id, const QString &error) {
    send(peer, {{"id", id}, {"error", toJson(error)}});
}

std::optional<App> appFor(const boost::json::string &method) {
    if (method == "startTerminalApp")
        return App::PrivatPayment;
    if (method == "checkTapXPhoneApp")
        return App::MonoCheck;
    if (method == "startTapXPhoneApp")
        return App::MonoPayment;
    return std::nullopt;
}

// The invoice's payment token as the till passes it; empty when it is not a text.
QString invoiceOf(const boost::json::object &args) {
    const auto *invoice = args.if_contains("invoice");
    return invoice && invoice->is_string() ? fromJson(invoice->get_string()) : QString();
}

// A missing, null or non-text token comes out empty, which refusal treats as not given.
QString terminalToken(const boost::json::object &args) {
    const auto *token = args.if_contains("terminalToken");
    return token && token->is_string() ? fromJson(token->get_string()) : QString();
}

// Null passes as a value left out, and an empty object passes too; {"terminalToken": 5} does not.
bool textsOrNulls(const boost::json::object &args) {
    for (const auto &member : args)
        if (!member.value().is_string() && !member.value().is_null())
            return false;
    return true;
}

} // namespace

// The access option is applied when the socket is created, so it has to be set before listen is
// called.
AcquiringHost::AcquiringHost(Behaviour behaviour, QUrl backOffice)
    : m_behaviour(std::move(behaviour))
    , m_office(std::move(backOffice)) {
    // Only this user's programs may talk to the bridge.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &AcquiringHost::accept);
}

// Returns false with a reason in error, which must not be null; on success error is left alone.
bool AcquiringHost::listen(const QString &name, QString *error) {
    // Listening with access options replaces whatever file has the name, a live host's socket included,
    // so ask first whether anyone answers there.
    QLocalSocket probe;
    probe.connectToServer(name);
    // A local connection may be ready as soon as connectToServer returns, so the state is looked
    // at before waiting up to a second.
    if (probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(1000)) {
        *error = QStringLiteral("another acquiring host already listens on %1").arg(name);
        return false;
    }
    // A name left behind by a host that ended without closing is taken over.
    QLocalServer::removeServer(name);
    if (m_server.listen(name))
        return true;
    *error = QStringLiteral("cannot listen on %1: %2").arg(name, m_server.errorString());
    return false;
}

void AcquiringHost::accept() {
    // One signal may stand for several waiting connections, so they are taken until none is left.
    while (QLocalSocket *peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readFrom(peer); });
        // The buffer goes with its socket, as the map is keyed by the pointer and a later socket
        // could get the same address. The socket is sending this signal, so it is deleted later
        // and not here.
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
            m_buffers.remove(peer);
            peer->deleteLater();
        });
    }
}

// A read can end in the middle of a line or bring several. The complete ones are taken out and the
// rest waits in the buffer for the next read.
void AcquiringHost::readFrom(QLocalSocket *peer) {
    QByteArray &buffer = m_buffers[peer];
    buffer += peer->readAll();
    // Lines are gathered before the first is handled. Handling one writes to the peer, which may
    // end the connection and remove its buffer, so the reference must not be used after that.
    QList<QByteArray> lines;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
        lines.append(buffer.left(end).trimmed());
        buffer.remove(0, end + 1);
    }
    if (buffer.size() > longestLine) {
        note(QStringLiteral("dropped an over-long line"));
        buffer.clear();
    }
    for (const QByteArray &line : std::as_const(lines))
        if (!line.isEmpty())
            takeLine(peer, line);
}

void AcquiringHost::takeLine(QLocalSocket *peer, const QByteArray &line) {
    // With an error code passed in, bad JSON is reported here and does not throw.
    boost::system::error_code failure;
    const boost::json::value message =
        boost::json::parse(boost::json::string_view(line.constData(), std::size_t(line.size())), failure);
    if (failure || !message.is_object()) {
        note(QStringLiteral("dropped a line that is not a JSON object"));
        return;
    }
    const boost::json::object &object = message.get_object();
    // A control member that is not an object does not count, and the message is then taken as a
    // call.
    if (const auto *control = object.if_contains("control"); control && control->is_object())
        return takeControl(peer, control->get_object());
    takeCall(peer, object);
}

void AcquiringHost::takeControl(QLocalSocket *peer, const boost::json::object &control) {
    // Changes are made on a copy and kept only when each member was accepted, so one bad member
    // leaves the old behaviour whole.
    Behaviour changed = m_behaviour;
    for (const auto &member : control) {
        const QString name = QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
        const auto problem = member.value().is_string()
                                 ? changed.apply(name, fromJson(member.value().get_string()))
                                 : std::optional<QString>(QStringLiteral("%1 must be a text").arg(name));
        if (problem) {
            send(peer, {{"control", "error"}, {"message", toJson(*problem)}});
            return;
        }
    }
    m_behaviour = changed;
    send(peer, {{"control", "ok"}});
}

void AcquiringHost::takeCall(QLocalSocket *peer, const boost::json::object &call) {
    const auto *id = call.if_contains("id");
    // Without a usable id there is nothing to address a refusal to, so the call is just noted. The
    // number must be written as an integer: 1.0 is parsed as a double and dropped.
    if (!id || !id->is_int64() || id->get_int64() <= 0) {
        note(QStringLiteral("dropped a call without a positive integer \"id\""));
        return;
    }
    const auto *method = call.if_contains("method");
    const auto app = method && method->is_string() ? appFor(method->get_string()) : std::nullopt;
    if (!app) {
        const QString name = method && method->is_string() ? fromJson(method->get_string()) : QString();
        return replyRefused(peer, id->get_int64(), QStringLiteral("Невідомий метод: %1").arg(name));
    }
    const auto *args = call.if_contains("args");
    if (!args || !args->is_object() || !textsOrNulls(args->get_object()))
        return replyRefused(peer, id->get_int64(), QStringLiteral("Аргументи виклику мають бути текстами"));
    if (const auto refused = refusal(*app, args->get_object()))
        return replyRefused(peer, id->get_int64(), *refused);

    // The reply is sent before the app starts, so the till reads it ahead of the outcome even with
    // no delay.
    replyTaken(peer, id->get_int64());
    m_lastCaller = peer;
    note(QStringLiteral("%1 taken").arg(fromJson(method->get_string())));
    // The task is not awaited; it carries on by itself while the host takes further lines. It gets
    // its own copy of the behaviour, so a later control message does not alter a running call.
    runApp(peer, *app, terminalToken(args->get_object()), invoiceOf(args->get_object()), m_behaviour);
}

std::optional<QString> AcquiringHost::refusal(App app, const boost::json::object &args) const {
    if (m_behaviour.outcome == Outcome::Unavailable)
        return app == App::PrivatPayment ? QStringLiteral("Застосунок ПриватБанку не встановлено на пристрої")
                                         : QStringLiteral("Застосунок TapXPhone не встановлено на пристрої");
    // A device check needs no token; both payment apps do.
    if (app != App::MonoCheck && terminalToken(args).isEmpty())
        return QStringLiteral("Не передано terminalToken");
    return std::nullopt;
}

// The parameters are taken by value because the coroutine outlives its caller's variables. The
// QPointer turns null if the socket is deleted during the wait.
QCoro::Task<> AcquiringHost::runApp(QPointer<QLocalSocket> caller, App app, QString token, QString invoice,
                                    Behaviour behaviour) {
    // The call was already accepted, but neither the invoice is marked nor an outcome sent.
    if (behaviour.outcome == Outcome::Silent) {
        note(QStringLiteral("the app stays silent"));
        co_return;
    }
    if (behaviour.delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(behaviour.delayMs));
    // The argument sent to the till is built from this result, so the marking has to finish first.
    const InvoiceMark mark = co_await m_office.mark(token, invoiceAction(app, behaviour));
    callBack(caller, callBackMethod(app), callBackArgument(app, behaviour, mark), invoice);
}

void AcquiringHost::callBack(const QPointer<QLocalSocket> &caller, const QString &method,
                             const QString &argument, const QString &invoice) {
    // If the caller has gone, the outcome goes to the peer whose call was accepted last, such as a
    // till that reconnected and called again. Connecting alone is not enough to receive it.
    QLocalSocket *till =
        caller && caller->state() == QLocalSocket::ConnectedState ? caller.data() : m_lastCaller.data();
    if (!till || till->state() != QLocalSocket::ConnectedState) {
        note(QStringLiteral("%1 dropped: no till is connected").arg(method));
        return;
    }
    // The outcome names the invoice its app was started for; a device check has none.
    boost::json::object call{{"method", toJson(method)}, {"arg", toJson(argument)}};
    if (!invoice.isEmpty())
        call["invoice"] = toJson(invoice);
    send(till, call);
    note(QStringLiteral("%1 sent").arg(method));
}

} // namespace tovira::acquiring
