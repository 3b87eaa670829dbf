#include "backOfficeServer.h"

#include "authKeys.h"
#include "database.h"
#include "operationTable.h"
#include "settings.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcBackOffice, "tovira.backoffice")

namespace tovira::backoffice {

using Status = QHttpServerResponder::StatusCode;

namespace {

const QString kApiPrefix = QStringLiteral("/1.0/");
const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kTextType = QByteArrayLiteral("text/plain; charset=utf-8");
const QByteArray kHtmlType = QByteArrayLiteral("text/html; charset=utf-8");

} // namespace

// What goes back over HTTP for one request.
struct BackOfficeServer::HttpAnswer {
    Status status = Status::Ok;
    QByteArray contentType = kJsonType;
    QByteArray body;
    int delayMs = 0;

    static HttpAnswer envelope(const Outcome &outcome) {
        return {Status::Ok, kJsonType, outcome.envelope(), 0};
    }
    static HttpAnswer text(Status status, const QString &text) {
        return {status, kTextType, text.toUtf8() + '\n', 0};
    }
};

// QAbstractHttpServer hands every parsed request to one function; routing is ours.
class BackOfficeServer::HttpFront : public QAbstractHttpServer {
public:
    using Handler = std::function<void(const QHttpServerRequest &, QHttpServerResponder &&, QTcpSocket *)>;

    explicit HttpFront(Handler handler)
        : m_handler(std::move(handler)) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        m_handler(request, makeResponder(request, socket), socket);
        return true;
    }
    // Never called: handleRequest answers every request itself.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    Handler m_handler;
};

BackOfficeOptions BackOfficeOptions::fromSettings(const Settings &settings) {
    BackOfficeOptions options;
    options.secret = settings.secret;
    options.demo.cashierEmail = settings.demoEmail;
    options.demo.noCashEmail = QStringLiteral("nocash@tovira.shop");
    options.demo.password = settings.demoPassword;
    return options;
}

namespace {

struct FailSwitchRequest {
    QString operation;
    Failure failure;
    int times;
};

// "op", "mode", "ms" and "times" (a count from 1, or "all"; 1 when absent) of /control/fail.
std::optional<FailSwitchRequest> failSwitchRequest(const QUrlQuery &query) {
    const QString operation = query.queryItemValue(QStringLiteral("op"), QUrl::FullyDecoded);
    const auto failure = Failure::fromMode(query.queryItemValue(QStringLiteral("mode")),
                                           query.queryItemValue(QStringLiteral("ms")).toInt());
    if (operation.isEmpty() || !failure || (failure->kind == Failure::Kind::Delay && failure->delayMs <= 0))
        return std::nullopt;
    const QString times = query.hasQueryItem(QStringLiteral("times"))
                              ? query.queryItemValue(QStringLiteral("times"))
                              : QStringLiteral("1");
    if (times == QLatin1String("all"))
        return FailSwitchRequest{operation, *failure, FailureSwitches::kAlways};
    bool ok = false;
    const int count = times.toInt(&ok);
    if (!ok || count < 1)
        return std::nullopt;
    return FailSwitchRequest{operation, *failure, count};
}

const QByteArray &requiredSecret(const QByteArray &secret) {
    if (secret.isEmpty())
        throw std::runtime_error("no request-signing secret is set");
    return secret;
}

std::unique_ptr<Database> openDatabase(const BackOfficeOptions &options) {
    auto db = std::make_unique<Database>(options.databasePath);
    seedDemoDataIfEmpty(*db, options.demo);
    return db;
}

} // namespace

BackOfficeServer::BackOfficeServer(BackOfficeOptions options, QObject *parent)
    : QObject(parent)
    , m_tokenCheck(requiredSecret(options.secret))
    , m_db(openDatabase(options))
    , m_operations(std::make_unique<OperationTable>(allOperations()))
    , m_http(std::make_unique<HttpFront>(
          [this](const QHttpServerRequest &request, QHttpServerResponder &&responder, QTcpSocket *socket) {
              handle(request, std::move(responder), socket);
          })) {}

BackOfficeServer::~BackOfficeServer() = default;

quint16 BackOfficeServer::listen(quint16 port) {
    m_port = m_http->listen(QHostAddress::LocalHost, port);
    return m_port;
}

QUrl BackOfficeServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void BackOfficeServer::failNext(const QString &operation, Failure failure, int times) {
    m_failures.arm(operation, failure, times);
}

void BackOfficeServer::failAlways(const QString &operation, Failure failure) {
    m_failures.arm(operation, failure, FailureSwitches::kAlways);
}

void BackOfficeServer::clearFailures() {
    m_failures.clear();
}

void BackOfficeServer::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder,
                              QTcpSocket *socket) {
    send(answerFor(request), std::move(responder), socket);
}

BackOfficeServer::HttpAnswer BackOfficeServer::answerFor(const QHttpServerRequest &request) {
    if (request.method() != QHttpServerRequest::Method::Get)
        return HttpAnswer::text(Status::MethodNotAllowed, QStringLiteral("only GET is answered"));
    const QString path = request.url().path();
    if (path.startsWith(QLatin1String("/control/")))
        return controlAnswer(request);
    if (!path.startsWith(kApiPrefix))
        return HttpAnswer::text(Status::NotFound, QStringLiteral("no such page"));
    return operationAnswer(path.mid(kApiPrefix.size()), request.query());
}

BackOfficeServer::HttpAnswer BackOfficeServer::operationAnswer(const QString &operation,
                                                               const QUrlQuery &query) {
    const auto failure = m_failures.take(operation);
    if (!failure || failure->kind == Failure::Kind::Delay) {
        const Outcome outcome = runOperation(operation, query);
        qCInfo(lcBackOffice).noquote()
            << operation
            << (outcome.isSuccess() ? QStringLiteral("ok") : QStringLiteral("error: ") + outcome.message());
        HttpAnswer answer = HttpAnswer::envelope(outcome);
        answer.delayMs = failure ? failure->delayMs : 0;
        return answer;
    }
    qCInfo(lcBackOffice) << operation << "fails on purpose";
    switch (failure->kind) {
    case Failure::Kind::HttpError:
        // Looks like success, so a client that ignores the HTTP status is caught.
        return {Status::InternalServerError, kJsonType, QByteArrayLiteral(R"({"status":"ok"})"), 0};
    case Failure::Kind::ErrorWithMessage:
        return HttpAnswer::envelope(
            Outcome::refusal(QStringLiteral("Тимчасова помилка сервера (перевірка)")));
    case Failure::Kind::ErrorWithoutMessage:
        return {Status::Ok, kJsonType, QByteArrayLiteral(R"({"status":"error"})"), 0};
    case Failure::Kind::NotJson:
        return {Status::Ok, kHtmlType,
                QByteArrayLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>"), 0};
    case Failure::Kind::Delay:
        break;
    }
    Q_UNREACHABLE();
}

Outcome BackOfficeServer::runOperation(const QString &operation, const QUrlQuery &query) {
    const OperationTable::Entry *entry = m_operations->find(operation);
    if (!entry)
        return Outcome::refusal(QStringLiteral("unknown operation"));
    if (query.queryItemValue(QStringLiteral("k")) != QLatin1String("app"))
        return Outcome::refusal(QStringLiteral("unknown client: query \"k\" must be \"app\""));
    const QByteArray token = query.queryItemValue(QStringLiteral("j"), QUrl::FullyDecoded).toLatin1();
    if (token.isEmpty())
        return Outcome::refusal(QStringLiteral("missing token: query \"j\" is empty"));
    QString refusal;
    const auto claims = m_tokenCheck.verify(token, &refusal);
    if (!claims)
        return Outcome::refusal(refusal);
    try {
        QString key;
        if (entry->keyRule == KeyRule::Required) {
            if (!claims->authKey)
                return Outcome::refusal(QStringLiteral("this operation needs an authorisation key"));
            if (!AuthKeys(*m_db).isKnown(*claims->authKey))
                return Outcome::refusal(QStringLiteral("unknown authorisation key"));
            key = *claims->authKey;
        }
        return entry->handler(Call{*m_db, claims->q, key});
    } catch (const std::exception &error) {
        qCWarning(lcBackOffice) << operation << "failed:" << error.what();
        return Outcome::refusal(QStringLiteral("internal error of the back office"));
    }
}

BackOfficeServer::HttpAnswer BackOfficeServer::controlAnswer(const QHttpServerRequest &request) {
    if (!request.remoteAddress().isLoopback())
        return HttpAnswer::text(Status::Forbidden, QStringLiteral("control is for this machine only"));
    const QString path = request.url().path();
    if (path == QLatin1String("/control/clear")) {
        clearFailures();
        return HttpAnswer::text(Status::Ok, QStringLiteral("ok"));
    }
    if (path != QLatin1String("/control/fail"))
        return HttpAnswer::text(Status::NotFound,
                                QStringLiteral("control pages: /control/fail, /control/clear"));

    const auto armed = failSwitchRequest(request.query());
    if (!armed)
        return HttpAnswer::text(
            Status::BadRequest,
            QStringLiteral("use /control/fail?op=<operation>&mode=<http500|error|error-no-message|"
                           "not-json|delay>[&ms=<delay>][&times=<n|all>]"));
    m_failures.arm(armed->operation, armed->failure, armed->times);
    return HttpAnswer::text(Status::Ok, QStringLiteral("ok"));
}

void BackOfficeServer::send(const HttpAnswer &answer, QHttpServerResponder &&responder, QTcpSocket *socket) {
    const auto write = [](QHttpServerResponder &to, const HttpAnswer &what) {
        to.write(what.body, what.contentType, what.status);
    };
    if (answer.delayMs <= 0) {
        write(responder, answer);
        return;
    }
    // The client may give up while we wait; then its socket is gone and nothing is written.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QTimer::singleShot(answer.delayMs, this, [held, answer, write, socket = QPointer<QTcpSocket>(socket)] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(*held, answer);
    });
}

} // namespace tovira::backoffice
