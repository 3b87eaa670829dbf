#pragma once
#include "backoffice/demoSeed.h"
#include "backoffice/failureSwitches.h"
#include "backoffice/operationTable.h"
#include "backoffice/outcome.h"
#include "backoffice/replayedAnswers.h"
#include "backoffice/tokenCheck.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class QUrlQuery;

namespace tovira {

struct Settings;

namespace backoffice {

class Database;
class ProductPictures;
class StockService;

struct BackOfficeOptions {
    QString databasePath = QStringLiteral(":memory:");
    QByteArray secret; // the request-signing secret shared with the till; must not be empty
    DemoAccounts demo;
    int generatedProducts = 0; // goods generated beside the demo shop's own, for large catalogues

    // The secret and the demo account of the till's own settings.
    static BackOfficeOptions fromSettings(const Settings &settings);
};

// The local back office: answers the till's signed GET requests on 127.0.0.1 from an SQLite database,
// serves the stock service ("/prod/..."), the product pictures ("/img/<id>/200") and the pages of its
// checks ("/checks/<guid>", "/tax/check?...") beside them, with switchable failures for testing the
// till's failure paths and a control page that plays the acquiring bank.
class BackOfficeServer : public QObject {
    Q_OBJECT
public:
    // Opens (and on first use seeds) the database. Throws std::runtime_error when that fails or the
    // secret is empty.
    explicit BackOfficeServer(BackOfficeOptions options, QObject *parent = nullptr);
    ~BackOfficeServer() override;

    // Listens on 127.0.0.1 only; port 0 takes a free port. Gives the port, or 0 on failure.
    quint16 listen(quint16 port = 0);
    // "http://127.0.0.1:<port>" once listening.
    QUrl baseUrl() const;

    // The next `times` answers of the operation ("users/account_login") fail this way.
    void failNext(const QString &operation, Failure failure, int times = 1);
    // Every answer of the operation fails this way until clearFailures().
    void failAlways(const QString &operation, Failure failure);
    // Disarms every failure; requests held by "hang" are closed unanswered.
    void clearFailures();

private:
    struct HttpAnswer;
    class HttpFront;

    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder, QTcpSocket *socket);
    HttpAnswer answerFor(const QHttpServerRequest &request);
    // The answer, or the failure armed for `name` in its place.
    HttpAnswer withFailures(const QString &name, const std::function<HttpAnswer()> &answer);
    // What a failure answers in place of the operation.
    static HttpAnswer failedAnswer(const Failure &failure);
    HttpAnswer operationAnswer(const QString &operation, const QUrlQuery &query);
    HttpAnswer stockAnswer(const QString &path, const QUrlQuery &query, const QByteArray &package,
                           const QByteArray &encodings);
    HttpAnswer pictureAnswer(const QString &path);
    HttpAnswer checkPageAnswer(const QHttpServerRequest &request);
    HttpAnswer controlAnswer(const QHttpServerRequest &request);
    HttpAnswer acquiringControlAnswer(const QHttpServerRequest &request);
    Outcome runOperation(const QString &operation, const QUrlQuery &query);
    // The operation's outcome for the caller; nothing when the office failed inside.
    std::optional<Outcome> carryOut(const QString &operation, const OperationTable::Entry &entry,
                                    const TokenClaims &claims);
    // Checks the token's key against what the operation needs and fills in the caller; a refusal otherwise.
    std::optional<Outcome> admit(const TokenClaims &claims, KeyRule rule, Call &call) const;
    void send(const HttpAnswer &answer, QHttpServerResponder &&responder, QTcpSocket *socket);
    // Closes the connections held unanswered by the "hang" failure.
    void releaseHeld();

    TokenCheck m_tokenCheck;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<OperationTable> m_operations;
    std::unique_ptr<StockService> m_stock;
    std::unique_ptr<ProductPictures> m_pictures;
    FailureSwitches m_failures;
    ReplayedAnswers m_replayed;
    QHash<QString, QByteArray> m_lastBodies; // each operation's latest answer, for the "repeat" failure
    std::unique_ptr<HttpFront> m_http;
    struct Held;
    std::vector<Held> m_held; // requests that hang until the failure switches are cleared
    quint16 m_port = 0;
};

} // namespace backoffice
} // namespace tovira
