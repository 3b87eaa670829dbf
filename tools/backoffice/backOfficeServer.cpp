/*
 * Answers HTTP requests by path and can spoil the answers on purpose. Each request goes from
 * handle to answerFor, which picks a page and builds an HttpAnswer, and then to send, which
 * writes, delays, drops or holds it. Operations and stock requests pass through withFailures on
 * the way, where an armed failure may replace or alter the answer. Outcomes of changing operations
 * are kept by token until their answer is written, so a client that lost an answer can send the
 * same token again and get the same outcome.
 */
#include "backoffice/backOfficeServer.h"

#include "backoffice/accountRecords.h"
#include "backoffice/acquiringInvoices.h"
#include "backoffice/authKeys.h"
#include "backoffice/checkPage.h"
#include "backoffice/checkRecords.h"
#include "backoffice/database.h"
#include "backoffice/documents.h"
#include "backoffice/httpEncoding.h"
#include "backoffice/operationTable.h"
#include "backoffice/productPictures.h"
#include "backoffice/stockService.h"
#include "settings/settings.h"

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

// The prefixes end in a slash because the routes cut them off by length:
// "/1.0/users/account_login" loses 5 characters and leaves "users/account_login". The fiscal page
// has no variable part and is compared whole.
const QString kApiPrefix = QStringLiteral("/1.0/");
const QString kStockPrefix = QStringLiteral("/prod/");
const QString kPicturePrefix = QStringLiteral("/img/");
const QString kCheckPagePrefix = QStringLiteral("/checks/");
const QString kFiscalPagePath = QStringLiteral("/tax/check");
const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kTextType = QByteArrayLiteral("text/plain; charset=utf-8");
const QByteArray kHtmlType = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kPngType = QByteArrayLiteral("image/png");

// A request header by name, compared without regard to letter case as HTTP wants.
QByteArray headerValue(const QHttpServerRequest &request, QByteArrayView name) {
    // The first matching header wins, and a header that is absent gives an empty value, so callers
    // cannot tell it from one sent empty.
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

// The largest body, 65536 bytes, that withFailures remembers for the Repeat failure; a body of
// exactly this size is still remembered.
constexpr qsizetype kRepeatableBytes = 64 * 1024;

// What goes back over HTTP for one request.
struct BackOfficeServer::HttpAnswer {
    // How the answer leaves: written, dropped with its connection, held unanswered, or held
    // until `later` is carried out delayMs on and then dropped.
    enum class Delivery { Write, Drop, Hold, Late };

    // Answers are built by position as status, type, body, delay and headers, so these five fields
    // must keep their order. New fields belong after them, with a default.
    Status status = Status::Ok;
    QByteArray contentType = kJsonType;
    QByteArray body;
    // For Write this is the wait before the answer goes out; for Late it is the wait before
    // `later` runs. Drop and Hold ignore it.
    int delayMs = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // beside Content-Type and Content-Length
    Delivery delivery = Delivery::Write;
    QByteArray keptFor = {}; // the token whose kept answer this is, to forget once it is written
    // Set only for Late. It runs after the request has gone, so it must own everything it needs.
    std::function<HttpAnswer()> later = {};

    static HttpAnswer envelope(const Outcome &outcome) {
        return {Status::Ok, kJsonType, outcome.envelope(), 0, {}};
    }
    static HttpAnswer text(Status status, const QString &text) {
        return {status, kTextType, text.toUtf8() + '\n', 0, {}};
    }
};

// A request held unanswered, with its connection.
struct BackOfficeServer::Held {
    std::shared_ptr<QHttpServerResponder> responder;
    // Becomes null when Qt deletes the socket, so a client that hung up on its own leaves no
    // dangling pointer here.
    QPointer<QTcpSocket> socket;
};

// QAbstractHttpServer hands every parsed request to one function; routing is ours.
class BackOfficeServer::HttpFront : public QAbstractHttpServer {
public:
    using Handler = std::function<void(const QHttpServerRequest &, QHttpServerResponder &&, QTcpSocket *)>;

    explicit HttpFront(Handler handler)
        : m_handler(std::move(handler)) {}

protected:
    // Returning true tells Qt that the request is taken care of, even when the handler has only
    // put the responder aside for later.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        m_handler(request, makeResponder(request, socket), socket);
        return true;
    }
    // Never called: handleRequest answers every request itself.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    Handler m_handler;
};

// The database path and the number of generated goods keep their defaults, so unless the caller
// sets a path the data lives in memory and ends with the process.
BackOfficeOptions BackOfficeOptions::fromSettings(const Settings &settings) {
    BackOfficeOptions options;
    options.secret = settings.secret;
    options.demo.cashierEmail = settings.demoEmail;
    options.demo.noCashEmail = QStringLiteral("nocash@tovira.shop");
    options.demo.password = settings.demoPassword;
    return options;
}

namespace {

// A parsed /control/fail request; `times` is at least 1 or is FailureSwitches::kAlways.
struct FailSwitchRequest {
    QString operation;
    Failure failure;
    int times;
};

// "op", "mode", "ms" and "times" (a count from 1, or "all"; 1 when absent) of /control/fail.
std::optional<FailSwitchRequest> failSwitchRequest(const QUrlQuery &query) {
    // The name is not looked up in the operation table, so any non-empty text is accepted; it
    // takes effect only if it equals a name given to withFailures.
    const QString operation = query.queryItemValue(QStringLiteral("op"), QUrl::FullyDecoded);
    const auto failure = Failure::fromMode(query.queryItemValue(QStringLiteral("mode")),
                                           query.queryItemValue(QStringLiteral("ms")).toInt());
    // An "ms" that is absent or not a number reads as 0. That is fine for failures that do not
    // wait, but one that waits needs a positive delay and is refused.
    if (operation.isEmpty() || !failure || (failure->waits() && failure->delayMs <= 0))
        return std::nullopt;
    const QString times = query.hasQueryItem(QStringLiteral("times"))
                              ? query.queryItemValue(QStringLiteral("times"))
                              : QStringLiteral("1");
    if (times == QLatin1String("all"))
        return FailSwitchRequest{operation, *failure, FailureSwitches::kAlways};
    // "times=3" gives 3, while "times=0", "times=-1" and "times=abc" are refused. The word "all"
    // has been dealt with above and must match in lower case.
    bool ok = false;
    const int count = times.toInt(&ok);
    if (!ok || count < 1)
        return std::nullopt;
    return FailSwitchRequest{operation, *failure, count};
}

// Hands its argument back so that the check can sit in the constructor's initialiser list.
const QByteArray &requiredSecret(const QByteArray &secret) {
    if (secret.isEmpty())
        throw std::runtime_error("no request-signing secret is set");
    return secret;
}

std::unique_ptr<Database> openDatabase(const BackOfficeOptions &options) {
    auto db = std::make_unique<Database>(options.databasePath);
    seedDemoDataIfEmpty(*db, options.demo, options.generatedProducts);
    return db;
}

} // namespace

// Members are initialised in the order the header declares them. The secret is checked first, so
// an empty one throws before any database is opened, and the database exists before the services
// that take a reference to it.
BackOfficeServer::BackOfficeServer(BackOfficeOptions options, QObject *parent)
    : QObject(parent)
    , m_tokenCheck(requiredSecret(options.secret))
    , m_db(openDatabase(options))
    , m_operations(std::make_unique<OperationTable>(allOperations()))
    , m_stock(std::make_unique<StockService>(*m_db))
    , m_pictures(std::make_unique<ProductPictures>(*m_db))
    , m_http(std::make_unique<HttpFront>(
          [this](const QHttpServerRequest &request, QHttpServerResponder &&responder, QTcpSocket *socket) {
              handle(request, std::move(responder), socket);
          })) {}

BackOfficeServer::~BackOfficeServer() {
    // Held clients would otherwise wait on; their connections are closed while the server's
    // members are all still alive.
    releaseHeld();
}

// The port is remembered for baseUrl, which carryOut hands to the operations; before a successful
// listen that address has port 0.
quint16 BackOfficeServer::listen(quint16 port) {
    m_port = m_http->listen(QHostAddress::LocalHost, port);
    return m_port;
}

QUrl BackOfficeServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// `operation` must be spelt as answerFor passes it to withFailures: the path after "/1.0/" for
// operations, and the path without its leading slash for the stock service.
void BackOfficeServer::failNext(const QString &operation, Failure failure, int times) {
    m_failures.arm(operation, failure, times);
}

void BackOfficeServer::failAlways(const QString &operation, Failure failure) {
    m_failures.arm(operation, failure, FailureSwitches::kAlways);
}

void BackOfficeServer::clearFailures() {
    m_failures.clear();
    releaseHeld();
}

// The connections are aborted, not answered, so the client sees a broken connection and no HTTP
// status. Clearing the list then lets go of the responders.
void BackOfficeServer::releaseHeld() {
    for (const Held &held : m_held)
        if (held.socket)
            held.socket->abort();
    m_held.clear();
}

void BackOfficeServer::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder,
                              QTcpSocket *socket) {
    send(answerFor(request), std::move(responder), socket);
}

BackOfficeServer::HttpAnswer BackOfficeServer::answerFor(const QHttpServerRequest &request) {
    if (request.method() != QHttpServerRequest::Method::Get)
        return HttpAnswer::text(Status::MethodNotAllowed, QStringLiteral("only GET is answered"));
    const QString path = request.url().path();
    // Control pages are routed outside withFailures, so an armed failure cannot block the page
    // that clears it.
    if (path.startsWith(QLatin1String("/control/")))
        return controlAnswer(request);
    if (path.startsWith(kApiPrefix)) {
        const QString operation = path.mid(kApiPrefix.size());
        // The lambda takes the operation and the query by value. With SlowIssue it runs from a
        // timer, long after `request` has gone, so capturing the request by reference would leave
        // it dangling.
        return withFailures(operation, [this, operation, query = request.query()] {
            return operationAnswer(operation, query);
        });
    }
    // The stock service's failures are armed under its paths ("prod/productstock").
    if (path.startsWith(kStockPrefix))
        return withFailures(path.mid(1),
                            [this, path, query = request.query(), package = headerValue(request, "pkgname"),
                             encodings = headerValue(request, "Accept-Encoding")] {
                                return stockAnswer(path.mid(kStockPrefix.size()), query, package, encodings);
                            });
    // Pictures and check pages do not go through withFailures, so failures cannot be armed for
    // them.
    if (path.startsWith(kPicturePrefix))
        return pictureAnswer(path);
    if (path.startsWith(kCheckPagePrefix) || path == kFiscalPagePath)
        return checkPageAnswer(request);
    return HttpAnswer::text(Status::NotFound, QStringLiteral("no such page"));
}

BackOfficeServer::HttpAnswer BackOfficeServer::operationAnswer(const QString &operation,
                                                               const QUrlQuery &query) {
    const Outcome outcome = runOperation(operation, query);
    qCInfo(lcBackOffice).noquote() << operation
                                   << (outcome.isSuccess() ? QStringLiteral("ok")
                                                           : QStringLiteral("error: ") + outcome.message());
    HttpAnswer answer = HttpAnswer::envelope(outcome);
    const OperationTable::Entry *entry = m_operations->find(operation);
    // runOperation keeps outcomes only for operations that change something, so only their answers
    // carry a token to forget. The token is decoded here just as it is there, since both must
    // yield the same key.
    if (entry && entry->effect == Effect::Changes)
        answer.keptFor = query.queryItemValue(QStringLiteral("j"), QUrl::FullyDecoded).toLatin1();
    return answer;
}

BackOfficeServer::HttpAnswer BackOfficeServer::stockAnswer(const QString &path, const QUrlQuery &query,
                                                           const QByteArray &package,
                                                           const QByteArray &encodings) {
    // Exceptions are turned into a 500 answer here, because they must not travel up through Qt's
    // event handling.
    try {
        const PlainAnswer plain = m_stock->answer(path, query, package);
        qCInfo(lcBackOffice).noquote() << "prod/" + path << plain.httpStatus;
        // Vary goes out whether or not the body is compressed, so that a cache does not give a
        // gzip body to a client that never asked for one.
        HttpAnswer answer{Status(plain.httpStatus), kJsonType, plain.json, 0, {{"Vary", "Accept-Encoding"}}};
        if (acceptsGzip(encodings)) {
            // The body is replaced before send takes its size, so Content-Length counts the
            // compressed bytes.
            answer.body = gzip(answer.body);
            answer.headers.emplaceBack("Content-Encoding", "gzip");
        }
        return answer;
    } catch (const std::exception &error) {
        qCWarning(lcBackOffice) << "stock service failed:" << error.what();
        return {Status::InternalServerError,
                kJsonType,
                QByteArrayLiteral(R"({"error":"internal error of the stock service"})"),
                0,
                {}};
    }
}

BackOfficeServer::HttpAnswer BackOfficeServer::pictureAnswer(const QString &path) {
    // A path of the wrong shape and a product without a picture both end in 404, but with
    // different texts, so the caller can tell a bad address from missing data.
    const auto productId = ProductPictures::productOfPath(path);
    if (!productId)
        return HttpAnswer::text(
            Status::NotFound,
            QStringLiteral("pictures are at /img/<product id>/%1").arg(ProductPictures::kSize));
    try {
        const auto png = m_pictures->png(*productId);
        if (!png)
            return HttpAnswer::text(Status::NotFound, QStringLiteral("this product has no picture"));
        // Clients may reuse the picture for 3600 seconds, so a changed picture can take up to an
        // hour to show.
        return {Status::Ok, kPngType, *png, 0, {{"Cache-Control", "max-age=3600"}}};
    } catch (const std::exception &error) {
        qCWarning(lcBackOffice) << "picture failed:" << error.what();
        return HttpAnswer::text(Status::InternalServerError,
                                QStringLiteral("internal error of the back office"));
    }
}

BackOfficeServer::HttpAnswer BackOfficeServer::withFailures(const QString &name,
                                                            const std::function<HttpAnswer()> &answer) {
    // Asks for the failure once per request, before anything is carried out, because the kind
    // decides whether `answer` is called now, later or not at all.
    const auto failure = m_failures.take(name);
    // With no failure armed the kind is Delay and the delay below is 0, which makes an ordinary
    // answer.
    const auto kind = failure ? failure->kind : Failure::Kind::Delay;
    if (kind == Failure::Kind::SlowIssue) {
        qCInfo(lcBackOffice) << name << "carried out late, its answer dropped, on purpose";
        HttpAnswer late;
        late.delivery = HttpAnswer::Delivery::Late;
        late.delayMs = failure->delayMs;
        // Nothing is carried out yet: the operation travels inside the answer and send starts it
        // when the delay is over.
        late.later = answer;
        return late;
    }
    const auto last = m_lastBodies.constFind(name);
    // The remembered body goes out with status 200 and `answer` is not called, so a repeated
    // operation changes nothing in the database.
    if (kind == Failure::Kind::Repeat && last != m_lastBodies.cend()) {
        qCInfo(lcBackOffice) << name << "answered as the time before, on purpose";
        return {Status::Ok, kJsonType, *last, 0, {}};
    }
    // With no answer to repeat yet, the operation is carried out.
    if (!failure || kind == Failure::Kind::Delay || kind == Failure::Kind::DropAfter ||
        kind == Failure::Kind::Repeat) {
        HttpAnswer normal = answer();
        // Small answers only: a large catalogue is not kept twice for a failure nobody armed.
        if (normal.body.size() <= kRepeatableBytes)
            m_lastBodies.insert(name, normal.body);
        // The operation is already done at this point; the delay only holds back its answer. A
        // dropped answer does not wait, since send closes the connection at once.
        normal.delayMs = failure ? failure->delayMs : 0;
        if (kind == Failure::Kind::DropAfter) {
            qCInfo(lcBackOffice) << name << "done, its answer dropped on purpose";
            normal.delivery = HttpAnswer::Delivery::Drop;
        }
        return normal;
    }
    qCInfo(lcBackOffice) << name << "fails on purpose";
    return failedAnswer(*failure);
}

// Gives the answers that stand in for an operation. withFailures comes here without calling the
// operation, so none of these failures leaves a change behind.
BackOfficeServer::HttpAnswer BackOfficeServer::failedAnswer(const Failure &failure) {
    switch (failure.kind) {
    case Failure::Kind::HttpError:
        // Looks like success, so a client that ignores the HTTP status is caught.
        return {Status::InternalServerError, kJsonType, QByteArrayLiteral(R"({"status":"ok"})"), 0, {}};
    case Failure::Kind::ErrorWithMessage:
        // The refusal travels in an ordinary envelope with HTTP status 200, as real refusals do,
        // so the client has to read the body to notice it.
        return HttpAnswer::envelope(
            Outcome::refusal(QStringLiteral("Тимчасова помилка сервера (перевірка)")));
    case Failure::Kind::ErrorWithoutMessage:
        return {Status::Ok, kJsonType, QByteArrayLiteral(R"({"status":"error"})"), 0, {}};
    case Failure::Kind::NotJson:
        // The body claims a 502 while the HTTP status is 200, so the client can only notice by
        // failing to parse it as JSON.
        return {Status::Ok,
                kHtmlType,
                QByteArrayLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>"),
                0,
                {}};
    case Failure::Kind::Hang: {
        HttpAnswer held;
        held.delivery = HttpAnswer::Delivery::Hold;
        return held;
    }
    // withFailures deals with these kinds itself. Naming them in place of a default lets the
    // compiler point out a new kind that has no case; such a kind must be handled there or here,
    // since reaching the end is undefined behaviour.
    case Failure::Kind::Delay:
    case Failure::Kind::DropAfter:
    case Failure::Kind::Repeat:
    case Failure::Kind::SlowIssue:
        break;
    }
    Q_UNREACHABLE();
}

// Checks come before effects: the operation, the client, the token's presence and then its
// verification. Every refusal up to there leaves both the database and the kept outcomes
// untouched.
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
    const bool changes = entry->effect == Effect::Changes;
    // The lookup follows verification, so a kept outcome is given only for a token that still
    // passes it. If a change was made but its answer was dropped, the same token finds the outcome
    // here and the change is not made twice.
    if (const auto kept = changes ? m_replayed.find(token) : std::nullopt) {
        qCInfo(lcBackOffice).noquote() << operation << "sent again: answered as before";
        return *kept;
    }
    // An internal failure gives no outcome and is not kept, so sending the same token again tries
    // the operation anew.
    const auto outcome = carryOut(operation, *entry, *claims);
    if (!outcome)
        return Outcome::refusal(QStringLiteral("internal error of the back office"));
    // Refusals by the operation are kept as well as successes; the token's own expiry goes along
    // with the outcome.
    if (changes)
        m_replayed.keep(token, claims->expiresAt, *outcome);
    return *outcome;
}

std::optional<Outcome> BackOfficeServer::carryOut(const QString &operation,
                                                  const OperationTable::Entry &entry,
                                                  const TokenClaims &claims) {
    try {
        // The call starts without a caller. admit fills in only what the key rule asks for, so a
        // handler whose rule is NotNeeded must not rely on the key, and one whose rule is Required
        // must not rely on the account or organisation.
        Call call{*m_db, claims.q, {}, 0, 0, baseUrl().toString()};
        if (const auto refused = admit(claims, entry.keyRule, call))
            return *refused;
        return entry.handler(call);
    } catch (const std::exception &error) {
        // The cause goes to the log only; the client gets the general refusal from runOperation.
        qCWarning(lcBackOffice) << operation << "failed:" << error.what();
        return std::nullopt;
    }
}

// An empty result means admitted. The rules build on each other: NotNeeded asks for nothing,
// Required for a known key, and any other rule also for a signed-in account that has an
// organisation.
std::optional<Outcome> BackOfficeServer::admit(const TokenClaims &claims, KeyRule rule, Call &call) const {
    if (rule == KeyRule::NotNeeded)
        return std::nullopt;
    if (!claims.authKey)
        return Outcome::refusal(QStringLiteral("this operation needs an authorisation key"));
    const AuthKeys keys(*m_db);
    if (!keys.isKnown(*claims.authKey))
        return Outcome::refusal(QStringLiteral("unknown authorisation key"));
    call.authKey = *claims.authKey;
    if (rule == KeyRule::Required)
        return std::nullopt;
    const auto accountId = keys.signedInAccount(call.authKey);
    // An account for which no organisation is found is treated like no account at all, so
    // call.orgId is set whenever call.accountId is.
    const auto orgId = accountId ? accountOrganisation(*m_db, *accountId) : std::nullopt;
    if (!orgId)
        return Outcome::refusal(notSignedInRefusal());
    call.accountId = *accountId;
    call.orgId = *orgId;
    return std::nullopt;
}

BackOfficeServer::HttpAnswer BackOfficeServer::controlAnswer(const QHttpServerRequest &request) {
    // Judges by the address of the peer, and comes before any control page is chosen, so a refused
    // request changes no switches and settles no invoice.
    if (!request.remoteAddress().isLoopback())
        return HttpAnswer::text(Status::Forbidden, QStringLiteral("control is for this machine only"));
    const QString path = request.url().path();
    if (path == QLatin1String("/control/clear")) {
        clearFailures();
        return HttpAnswer::text(Status::Ok, QStringLiteral("ok"));
    }
    // This prefix has to be tested before the comparison with /control/fail, which answers 404 to
    // whatever is left.
    if (path.startsWith(QLatin1String("/control/acquiring/")))
        return acquiringControlAnswer(request);
    if (path != QLatin1String("/control/fail"))
        return HttpAnswer::text(Status::NotFound,
                                QStringLiteral("control pages: /control/fail, /control/clear,"
                                               " /control/acquiring/paid, /control/acquiring/declined"));

    const auto armed = failSwitchRequest(request.query());
    if (!armed)
        return HttpAnswer::text(
            Status::BadRequest,
            QStringLiteral("use /control/fail?op=<operation>&mode=<http500|error|error-no-message|"
                           "not-json|delay|drop-after|hang|repeat|slow-issue>[&ms=<delay>]"
                           "[&times=<n|all>]"));
    m_failures.arm(armed->operation, armed->failure, armed->times);
    return HttpAnswer::text(Status::Ok, QStringLiteral("ok"));
}

// The acquiring bank's word on an invoice: /control/acquiring/paid?token=<invoice token> or
// /control/acquiring/declined?token=...
BackOfficeServer::HttpAnswer BackOfficeServer::acquiringControlAnswer(const QHttpServerRequest &request) {
    const QString path = request.url().path();
    // `paid` is also false for unknown pages under this prefix, so the next condition checks for
    // "declined" by name before anything is settled.
    const bool paid = path == QLatin1String("/control/acquiring/paid");
    const QString token = request.query().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if ((!paid && path != QLatin1String("/control/acquiring/declined")) || token.isEmpty())
        return HttpAnswer::text(
            Status::BadRequest,
            QStringLiteral("use /control/acquiring/<paid|declined>?token=<invoice token>"));
    switch (settleInvoice(*m_db, token, paid)) {
    case Settlement::Unknown:
        return HttpAnswer::text(Status::NotFound, QStringLiteral("no invoice has this token"));
    case Settlement::Conflict:
        // The text names the opposite of what was asked: a request to pay conflicts with an
        // earlier decline, and a decline with an earlier payment.
        return HttpAnswer::text(Status::Conflict, paid ? QStringLiteral("the invoice was declined before")
                                                       : QStringLiteral("the invoice was paid before"));
    case Settlement::Paid:
        return HttpAnswer::text(Status::Ok, QStringLiteral("paid"));
    // Leaves the switch for the return below, so the function has a return after it on every path.
    case Settlement::Declined:
        break;
    }
    return HttpAnswer::text(Status::Ok, QStringLiteral("declined"));
}

BackOfficeServer::HttpAnswer BackOfficeServer::checkPageAnswer(const QHttpServerRequest &request) {
    const QString path = request.url().path();
    try {
        // The two addresses find a check differently: the fiscal page by its query parameters, the
        // other by the guid that follows the prefix.
        const auto record = path == kFiscalPagePath
                                ? fiscalCheck(*m_db, request.query())
                                : documentByGuid(*m_db, path.mid(kCheckPagePrefix.size()));
        if (!record)
            return HttpAnswer::text(Status::NotFound, QStringLiteral("Чек не знайдено"));
        return {Status::Ok, kHtmlType, checkPageHtml(*record), 0, {}};
    } catch (const std::exception &error) {
        qCWarning(lcBackOffice) << "check page failed:" << error.what();
        return HttpAnswer::text(Status::InternalServerError,
                                QStringLiteral("internal error of the back office"));
    }
}

void BackOfficeServer::send(const HttpAnswer &answer, QHttpServerResponder &&responder, QTcpSocket *socket) {
    if (answer.delivery == HttpAnswer::Delivery::Drop) {
        // Nothing is written; the client learns of the outcome only by asking again.
        if (socket)
            socket->abort();
        return;
    }
    if (answer.delivery == HttpAnswer::Delivery::Hold) {
        // Holding on to the responder leaves the request open until releaseHeld closes the
        // connection.
        m_held.push_back({std::make_shared<QHttpServerResponder>(std::move(responder)), socket});
        return;
    }
    if (answer.delivery == HttpAnswer::Delivery::Late) {
        // The responder lives until then, so that the connection is not answered meanwhile.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        // The timer is bound to this server, so if the server is destroyed first, the operation is
        // not carried out and the captured lambda never touches a dead object.
        QTimer::singleShot(answer.delayMs, this,
                           [held, later = answer.later, socket = QPointer<QTcpSocket>(socket)] {
                               // The operation runs even if the client has already gone. Its
                               // answer is thrown away unwritten, so the outcome of a change stays
                               // kept for a client that asks again with the same token.
                               later();
                               if (socket)
                                   socket->abort();
                           });
        return;
    }
    const auto write = [this](QHttpServerResponder &to, const HttpAnswer &what) {
        // A kept outcome is let go only here, when its answer is being written. Answers that are
        // dropped, late or given up by the client never come this way and stay available for a
        // repeated token.
        if (!what.keptFor.isEmpty())
            m_replayed.forget(what.keptFor);
        to.writeStatusLine(what.status);
        to.writeHeader("Content-Type", what.contentType);
        for (const auto &[name, value] : what.headers)
            to.writeHeader(name, value);
        to.writeHeader("Content-Length", QByteArray::number(what.body.size()));
        to.writeBody(what.body);
    };
    if (answer.delayMs <= 0) {
        write(responder, answer);
        return;
    }
    // The client may give up while we wait; then its socket is gone and nothing is written.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The answer is copied into the lambda because the reference given to send is no longer valid
    // when the timer fires.
    QTimer::singleShot(answer.delayMs, this, [held, answer, write, socket = QPointer<QTcpSocket>(socket)] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(*held, answer);
    });
}

} // namespace tovira::backoffice
