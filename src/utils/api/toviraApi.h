#pragma once
#include "api/outcome.h"
#include "models/account.h"
#include "settings/settings.h"
#include "text/jsonText.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovira {

class Preferences;

// What one back-office request gave. Exactly one of three things happened:
// - accepted: `envelope` holds the whole decoded answer, whose "status" is "ok";
// - refused: neither is set and `refusal` tells why ("no response", "api: ...", or "" for an answer
//   that was not a JSON object), as ToviraAPI::err() reads right after this request;
// - unreachable: `transportFailure` describes why the host could not be reached, the connection
//   was lost or the time limit passed. The caller decides what that means for its operation.
// `refusal` is "" unless refused.
struct ApiResult {
    std::optional<boost::json::object> envelope;
    std::optional<QString> transportFailure;
    QString refusal = QString();
    // The back office's own words when it answered with a clear "no" (an envelope whose "status" is
    // not "ok"): nothing was done. Any other failure (no answer, a status other than 200, a body that
    // is not JSON) leaves the outcome of a write open.
    std::optional<QString> officeRefusal = std::nullopt;

    bool accepted() const { return envelope.has_value(); }
};

// What one back-office request gave before its envelope is judged: the body of a 200 answer as
// UTF-8 (see http::utf8Body), or why the host could not be reached. Neither: the answer's status
// was not 200, and `refusal` (like ToviraAPI::err()) says "no response".
struct ApiBody {
    std::optional<QByteArray> utf8;
    std::optional<QString> transportFailure;
    QString refusal = QString();
};

// The back-office client: signs each request, sends it and judges the answer's envelope.
// The running program has exactly one, created by main; tests build their own.
// Coroutines keep references to the client (and to the Preferences they are given); the client
// ends them itself when it closes (see close()).
class ToviraAPI {
public:
    // Without a network manager the client makes and owns one.
    explicit ToviraAPI(const Settings &settings, QNetworkAccessManager *network = nullptr);
    ~ToviraAPI();
    ToviraAPI(const ToviraAPI &) = delete;
    ToviraAPI &operator=(const ToviraAPI &) = delete;

    // The device's authorisation key; "" counts as a key.
    std::optional<QString> authKey;

    const Settings &settings() const { return m_settings; }

    // The last-error text: "" when a request starts, its refusal when it is refused. With requests
    // side by side it holds the latest; a caller reads the reason of its own in the result.
    const QString &err() const { return m_err; }
    void err(const QString &text) { m_err = text; }

    // GET apiBase + "/1.0/" + path with the signed token. `order` says how "q" is written: a map's
    // members sorted at every depth, a record's in its own order.
    QCoro::Task<ApiResult> api(QString path, boost::json::value params,
                               json::KeyOrder order = json::KeyOrder::Sorted);

    // The same request, handing the answer over unjudged, so that a large one can be read without
    // building its tree. Judge it with judge(), or read it and judge only a refusal.
    QCoro::Task<ApiBody> apiBody(QString path, boost::json::value params,
                                 json::KeyOrder order = json::KeyOrder::Sorted);

    // A 200 answer's body judged: accepted when it is an object whose "status" is "ok", otherwise
    // refused with the reason in `refusal`, err() and on the console, as api() judges it.
    ApiResult judge(const QByteArray &utf8);

    // The refusal of an answer judged elsewhere (read off the UI thread), with the err() and console
    // lines of judge(): `message` is its "message" as jsonValueText writes it, or nothing when the
    // answer was not a JSON object.
    ApiResult refuse(const std::optional<QString> &message);

    // Makes sure the client has a key, asking the back office for one when it has none and storing
    // it as the preference "authKey". Never fails; look at `authKey` afterwards.
    QCoro::Task<> getAuthKey(Preferences &prefs);

    // Signs the cashier in: "1" on success, otherwise the text to show. Stores "username" on success.
    QCoro::Task<QString> login(Preferences &prefs, QString email, QString password);
    // The signed-in user, or nothing for every kind of failure.
    QCoro::Task<Outcome<User>> getUser();
    // Tells the back office that the cashier signed out; the outcome is not reported.
    QCoro::Task<> logout();

    // Finishes every request still out: its reply is aborted and the awaiting coroutine resumes at
    // once with the request unreachable (its outcome unknown), even if its answer came meanwhile.
    // From then on a request is unreachable without being sent. The destructor closes the client
    // before its members go; the owner closes it earlier, while the objects the resumed coroutines
    // use still exist. Coroutines that resume this way must check that their own objects do.
    void close();

    // The network link the client sends through; the stock service's requests go the same way.
    QNetworkAccessManager &network() const { return *m_network; }

    // Headers for the stock-service requests only; back-office requests carry none of their own.
    static const QList<std::pair<QByteArray, QByteArray>> &headers();

private:
    QCoro::Task<QString> signIn(Preferences &prefs, QString email, QString password);

    Settings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QNetworkAccessManager *m_network;
    QString m_err;
    QList<QPointer<QNetworkReply>> m_inFlight; // replies whose coroutines wait for them
    bool m_closing = false;                    // set once the client starts to go
};

} // namespace tovira
