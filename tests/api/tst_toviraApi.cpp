/*
 * Runs the API client against a scripted HTTP server and checks what an exchange leaves behind:
 * the returned result, the client's last error text, the console lines and the request the server
 * recorded. Many tests are pairs, where a function ending in _data builds rows and Qt Test runs
 * its partner once per row. A typical test builds an ApiFixture, queues the scripted answers
 * before the calls that consume them, drives the coroutine to its end, then compares. Tests that
 * change the settings do so first and then build their own ToviraAPI from them. Results are sorted
 * into accepted, refused or unreachable, and much of the checking is about keeping those three
 * apart.
 */
#include "api/apiFixture.h"
#include "api/httpBody.h"
#include "platform/preferences.h"
#include "support/consoleCapture.h"
#include "support/testMain.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <boost/json/parse.hpp>

using namespace tovira;
using namespace tovira::test;

// QTest::addColumn and QFETCH find a column's type through the meta-type system, so the non-Qt
// types used as columns are declared here. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tovira::test::ScriptedResponse)
Q_DECLARE_METATYPE(boost::json::value)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// What a request came to, in the three ways the client tells apart.
enum class Ending { Accepted, Refused, Unreachable };

// Refused is what remains when an answer is neither accepted nor lost in transport. A 500 answer,
// for example, did arrive, so it has no transportFailure and ends here as Refused.
Ending endingOf(const ApiResult &result) {
    if (result.accepted())
        return Ending::Accepted;
    return result.transportFailure ? Ending::Unreachable : Ending::Refused;
}

// What a caller of the client came to: its request's result and, when it asked for one after a
// failure (as a sale whose outcome is unknown is looked up), that of its second request.
struct CallerEnd {
    // Empty until the first await returns, so a value here proves that the waiting coroutine was
    // resumed.
    std::optional<ApiResult> first;
    // Filled only when a lookup was asked for and the first request was not accepted.
    std::optional<ApiResult> lookup;
};

// The path is taken by value so that the coroutine's frame owns it across the suspension. The
// client and the end are references, so both must still be usable when the caller resumes, even if
// that happens while the client is going away.
QCoro::Task<> callAndLookUp(ToviraAPI &client, QString path, bool lookUp, CallerEnd &end) {
    end.first = co_await client.api(std::move(path), boost::json::object());
    // After a failure the second request goes to the same client at once, without returning to the
    // event loop first. This is how a test gets a request made while the client is closing.
    if (lookUp && !end.first->accepted())
        end.lookup = co_await client.api(QStringLiteral("check/get_check"), boost::json::object());
}

// A u8 literal has type char8_t in C++20, which QByteArray does not take. The cast changes no
// bytes, and the length is counted up to the terminating zero.
QByteArray utf8(const char8_t *text) {
    return QByteArray(reinterpret_cast<const char *>(text));
}

} // namespace

// Qt Test calls the private slots by name through the meta-object. The class has no fields: every
// test builds what it needs locally, so no row depends on what an earlier one left.
class TestToviraApi : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the order of judgement: first the HTTP status must be 200, then the body must
    // be a JSON object, then its "status" must be exactly the text "ok". The first step that fails
    // decides which reason is left in err.
    void envelopeIsJudged_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("err");
        QTest::addColumn<bool>("decodeError");

        // The ending travels as an int because Ending has no meta-type declaration of its own.
        const int accepted = int(Ending::Accepted), refused = int(Ending::Refused);
        // Default arguments are lost when calling through a function pointer, so the rows below
        // have to spell out the status 200.
        const auto json = &ScriptedResponse::json;
        QTest::newRow("ok with data")
            << json(R"({"status":"ok","data":{"a":1}})", 200) << accepted << "" << false;
        QTest::newRow("ok without data") << json(R"({"status":"ok"})", 200) << accepted << "" << false;
        // A body that says "ok" does not rescue a wrong HTTP status, and its contents do not reach
        // the reason, which is just "no response".
        QTest::newRow("500 whatever the body")
            << json(R"({"status":"ok","data":1})", 500) << refused << "no response" << false;
        QTest::newRow("201 is not 200")
            << json(R"({"status":"ok"})", 201) << refused << "no response" << false;
        QTest::newRow("404 html") << ScriptedResponse::typed("<html></html>", "text/html", 404) << refused
                                  << "no response" << false;
        // A missing message and a null one give the same reason, "api: null".
        QTest::newRow("error without message")
            << json(R"({"status":"error"})", 200) << refused << "api: null" << false;
        QTest::newRow("error with null message")
            << json(R"({"status":"error","message":null})", 200) << refused << "api: null" << false;
        QTest::newRow("error with message")
            << json(utf8(u8R"({"status":"error","message":"Ключ не знайдено"})"), 200) << refused
            << "api: Ключ не знайдено" << false;
        // A message that is not a text is written out as JSON, so the object with code 7 becomes
        // the reason api: {"code":7}.
        QTest::newRow("message not a text") << json(R"({"message":{"code":7},"status":"fail"})", 200)
                                            << refused << R"(api: {"code":7})" << false;
        QTest::newRow("no status") << json(R"({"data":1,"message":"m"})", 200) << refused << "api: m"
                                   << false;
        QTest::newRow("status in capitals")
            << json(R"({"status":"OK"})", 200) << refused << "api: null" << false;
        // The JSON value true is not the text "ok", so the answer is refused without a decode
        // error: the body itself was a readable object.
        QTest::newRow("status not a text")
            << json(R"({"status":true})", 200) << refused << "api: null" << false;
        // Valid JSON that is not an object counts as a decode failure, like broken JSON. The
        // reason stays empty and only the console tells of it, and the ending is Refused because
        // an answer did arrive.
        QTest::newRow("array") << json("[]", 200) << refused << "" << true;
        QTest::newRow("text") << json(R"("ok")", 200) << refused << "" << true;
        QTest::newRow("html page") << ScriptedResponse::typed("<html><body>hi</body></html>", "text/html",
                                                              200)
                                   << refused << "" << true;
        // An empty body with status 200 is a decode failure, unlike a bare {"status":"ok"}, which
        // is accepted without any data.
        QTest::newRow("empty body") << json("", 200) << refused << "" << true;
        QTest::newRow("truncated object") << json(R"({"status":"ok")", 200) << refused << "" << true;
    }
    void envelopeIsJudged() {
        QFETCH(ScriptedResponse, response);
        QFETCH(int, ending);
        QFETCH(QString, err);
        QFETCH(bool, decodeError);

        ApiFixture f;
        f.server.enqueue(response);
        // A leftover reason is planted so that the rows expecting an empty err prove that a new
        // request clears the old one.
        f.client.err(QStringLiteral("left from an earlier request"));
        ConsoleCapture console;
        const ApiResult result = f.call(QStringLiteral("catalog/catalog"));

        QCOMPARE(int(endingOf(result)), ending);
        QCOMPARE(f.client.err(), err);
        // With a single request the client's shared err() and the result's own refusal must agree.
        // They can differ once requests overlap, as sideBySideRequestsKeepTheirOwnReasons shows.
        QCOMPARE(result.refusal, err);
        QCOMPARE(console.anyContains(QStringLiteral("DECODE ERR")), decodeError);
        // The console must hold the reason as a whole entry, not merely as part of one. "no
        // response" is left out of this check.
        if (!err.isEmpty() && err != QLatin1String("no response"))
            QVERIFY(console.captured().contains(err));
        if (result.accepted())
            QCOMPARE(result.envelope->at("status").as_string(), "ok");
    }

    // The envelope is handed on whole: a field the client has no use for, a null value and the
    // stored key order all survive.
    void acceptedAnswerIsTheWholeObject() {
        ApiFixture f;
        f.server.enqueueJson(R"({"status":"ok","data":{"z":"1","a":[1,2]},"extra":null})");
        const ApiResult result = f.call(QStringLiteral("check/get_checks"));
        QVERIFY(result.accepted());
        // Writing with AsStored is what makes the order visible. Sorted output would put "a"
        // before "z" and could not match this text.
        QCOMPARE(json::write(*result.envelope, json::KeyOrder::AsStored),
                 std::string(R"({"status":"ok","data":{"z":"1","a":[1,2]},"extra":null})"));
    }

    // The three rows lose the link at different stages: after the request, in the middle of the
    // answer, and before any connection. In the last one the queued default response is never
    // used.
    void lostLinkIsUnreachable_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<bool>("portClosed");
        QTest::newRow("dropped before the answer") << ScriptedResponse::hangUp() << false;
        QTest::newRow("dropped halfway through the answer") << ScriptedResponse::cutOff() << false;
        QTest::newRow("connection refused") << ScriptedResponse() << true;
    }
    void lostLinkIsUnreachable() {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, portClosed);
        ApiFixture f;
        f.server.enqueue(response);
        if (portClosed) {
            QUrl base = f.settings.apiBase;
            base.setPort(ScriptedHttpServer().port()); // free again once that server is gone
            f.settings.apiBase = base;
        }
        // Built only after the address is settled, because the last row points it at a port where
        // nothing listens.
        ToviraAPI client(f.settings);
        client.err(QStringLiteral("stale"));
        ConsoleCapture console;
        const ApiResult result =
            QCoro::waitFor(client.api(QStringLiteral("rro/shift"), boost::json::object()));
        // An answer cut off halfway must end here too. Treating the part that arrived as a body
        // would make it a refusal with a decode error.
        QCOMPARE(int(endingOf(result)), int(Ending::Unreachable));
        QVERIFY(!result.transportFailure->isEmpty());
        // The planted "stale" is gone and nothing replaces it: a transport failure is told through
        // transportFailure, while err() and refusal stay empty.
        QCOMPARE(client.err(), QString());
        QCOMPARE(result.refusal, QString());
        QVERIFY(!console.anyContains(QStringLiteral("DECODE ERR")));
    }

    // The server stays silent for 5000 ms and the limit is 200 ms, so the limit ends the request.
    // The failure text names the limit that ran out, which lets the test tell this from other lost
    // links.
    void timeLimitCountsAsUnreachable() {
        ApiFixture f;
        f.settings.requestTimeoutMs = 200;
        ToviraAPI client(f.settings);
        f.server.enqueue(ScriptedResponse::silentFor(5000));
        const ApiResult result =
            QCoro::waitFor(client.api(QStringLiteral("rro/sale"), boost::json::object()));
        QCOMPARE(int(endingOf(result)), int(Ending::Unreachable));
        QVERIFY2(result.transportFailure->contains(QLatin1String("200 ms")),
                 qPrintable(*result.transportFailure));
        QCOMPARE(client.err(), QString());
    }

    // Reads have no limit on the whole request, only on silence: a large answer that keeps coming is
    // read to the end however long it takes, one that stops coming is given up. Writes keep their
    // limit on the whole request.
    void limitsFitTheRequest_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("failure");

        // About 50 KB in 2 KB pieces, one every 40 ms: a second in all, past the 300 ms limit on a
        // whole write, yet never silent for the 600 ms limit on a read.
        QByteArray body = R"({"status":"ok","data":[{"code":"0"})";
        // Entries are added until the body reaches 50000 bytes, which happens at code 3192. The
        // two closing characters then make it 50002 bytes of valid JSON, so an accepted answer can
        // be parsed and compared.
        for (int i = 1; body.size() < 50000; ++i)
            body += ",{\"code\":\"" + QByteArray::number(i) + "\"}";
        body += "]}";
        const ScriptedResponse steady = ScriptedResponse::trickled(body, 2048, 40);
        // A copy of the steady answer that differs only in where it stops: silentAfter is 50002 /
        // 2 = 25001 bytes, well after the first pieces have arrived.
        ScriptedResponse stopping = steady;
        stopping.silentAfter = body.size() / 2;

        const int accepted = int(Ending::Accepted), unreachable = int(Ending::Unreachable);
        QTest::newRow("catalogue, steady") << "catalog/catalog" << steady << accepted << "";
        QTest::newRow("checks, steady") << "check/get_checks" << steady << accepted << "";
        QTest::newRow("customers, silent halfway")
            << "clients/clients" << stopping << unreachable << "no data for 600 ms";
        // No byte comes at all here, so the limit on silence must also cover the wait for the
        // start of the answer.
        QTest::newRow("user, silent from the start")
            << "users/get_user_by_token" << ScriptedResponse::silentFor(5000) << unreachable
            << "no data for 600 ms";
        // The same answer that the reads above accept fails for a write: at one piece every 40 ms
        // only about 300 / 40 = 7 pieces fit before the limit.
        QTest::newRow("sale, steady but past the whole limit")
            << "rro/sale" << steady << unreachable << "no answer within 300 ms";
    }
    void limitsFitTheRequest() {
        QFETCH(QString, path);
        QFETCH(ScriptedResponse, response);
        QFETCH(int, ending);
        QFETCH(QString, failure);
        ApiFixture f;
        // The two limits differ so that the number in the failure text shows which one ended the
        // request.
        f.settings.requestTimeoutMs = 300;
        f.settings.transferIdleMs = 600;
        ToviraAPI client(f.settings);
        f.server.enqueue(response);
        const ApiResult result = QCoro::waitFor(client.api(path, boost::json::object()));
        QCOMPARE(int(endingOf(result)), ending);
        if (result.accepted()) {
            // Comparing the whole parsed object shows that no piece of the trickled body was lost
            // or doubled. Boost.JSON compares objects without regard to key order.
            QCOMPARE(*result.envelope, boost::json::parse(response.body.toStdString()).as_object());
            // An accepted result has no transportFailure, so going on to dereference it below
            // would be undefined behaviour.
            return;
        }
        QVERIFY2(result.transportFailure->contains(failure), qPrintable(*result.transportFailure));
        QCOMPARE(client.err(), QString());
    }

    // A private network address gets no exception: both rows use plain http and must fail in the
    // same way.
    void unsafeHostIsNeverContacted_data() {
        QTest::addColumn<QString>("apiBase");
        QTest::newRow("plain http to a public host") << "http://api.example.com";
        QTest::newRow("plain http on the local network") << "http://192.168.0.10:8765";
    }
    void unsafeHostIsNeverContacted() {
        QFETCH(QString, apiBase);
        ApiFixture f;
        f.settings.apiBase = QUrl(apiBase);
        ToviraAPI client(f.settings);
        ConsoleCapture console;
        const ApiResult result = QCoro::waitFor(client.api(QStringLiteral("users/get_user_by_token"), {}));
        // The request ends as unreachable rather than refused, because no answer was ever
        // received.
        QCOMPARE(int(endingOf(result)), int(Ending::Unreachable));
        QVERIFY(result.transportFailure->contains(QLatin1String("https")));
        // The client prints a "url:" line for a request, as consoleNeverShowsTokenOrSecret counts.
        // Its absence shows that the request was turned down before that point.
        QVERIFY(!console.anyContains(QStringLiteral("url:")));
    }

    // The second server listens on its own port, which already makes it another origin. It lives
    // through the whole call, so a followed redirect would appear in its list of requests.
    void redirectToAnotherOriginIsNotFollowed() {
        ApiFixture f;
        ScriptedHttpServer elsewhere;
        ScriptedResponse redirect = ScriptedResponse::typed({}, {}, 302);
        redirect.headers.append({"Location", elsewhere.baseUrl().toEncoded() + "/steal"});
        f.server.enqueue(redirect);
        const ApiResult result = f.call(QStringLiteral("users/account_login"));
        // The 302 is judged like any status other than 200, so the ending is Refused with the
        // usual "no response".
        QCOMPARE(int(endingOf(result)), int(Ending::Refused));
        QCOMPARE(f.client.err(), QStringLiteral("no response"));
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // The same few bytes are sent under different Content-Type values, and the text that comes out
    // in err shows which charset was used to read them.
    void bodyIsReadInItsCharset_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("message"); // the bytes inside the JSON text
        QTest::addColumn<QString>("err");

        const QByteArray cyrillic = utf8(u8"Каса");
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8") << cyrillic << "api: Каса";
        // Both the parameter's name and its value are matched without regard to case, and the
        // quotes are not part of the charset's name.
        QTest::newRow("quoted, capitals")
            << QByteArray(R"(application/json;CHARSET="UTF-8")") << cyrillic << "api: Каса";
        // Without a charset each byte becomes one character, so the eight UTF-8 bytes of the
        // four-letter word read as eight Latin-1 characters.
        QTest::newRow("none named: ISO-8859-1")
            << QByteArray("application/json") << cyrillic << "api: " + QString::fromLatin1(cyrillic);
        // The byte E9 is é in ISO-8859-1 but an incomplete sequence in UTF-8, so this row would
        // fail if UTF-8 were the default.
        QTest::newRow("no content type: ISO-8859-1") << QByteArray() << QByteArray("caf\xe9") << "api: café";
        QTest::newRow("latin-1 named")
            << QByteArray("text/plain; charset=iso-8859-1") << QByteArray("caf\xe9") << "api: café";
        QTest::newRow("unknown name: ISO-8859-1")
            << QByteArray("application/json; charset=x-no-such") << QByteArray("caf\xe9") << "api: café";
    }
    void bodyIsReadInItsCharset() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, message);
        QFETCH(QString, err);
        ApiFixture f;
        // The message bytes are joined into the JSON unescaped, and the "error" status brings them
        // back out through err().
        f.server.enqueue(
            ScriptedResponse::typed(R"({"status":"error","message":")" + message + R"("})", contentType));
        QVERIFY(!f.call(QStringLiteral("clients/clients")).accepted());
        QCOMPARE(f.client.err(), err);
    }

    // A body that ends inside a character (a cut answer) must not read as if it ended before it: the
    // cut bytes read as U+FFFD, as they do in a body handed on as UTF-8, so the JSON is refused.
    void cutCharacterReadsAsReplacement_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("start"); // what the whole characters read as
        const QString whole = QStringLiteral(R"({"data":[]})");
        // D0 opens a two-byte UTF-8 character whose second byte is absent. The next row has two of
        // the three bytes of a character that starts with E2.
        QTest::newRow("two-byte cut")
            << QByteArray("application/json; charset=utf-8") << QByteArray("{\"data\":[]}\xd0") << whole;
        QTest::newRow("three-byte cut")
            << QByteArray("application/json; charset=UTF-8") << QByteArray("{\"data\":[]}\xe2\x82") << whole;
        // The explicit length 5 keeps the zero bytes, at the first of which a plain C string would
        // end. The bytes 7B 00 and 7D 00 read as the two braces, and the last 7B is half a unit.
        QTest::newRow("utf-16 odd byte") << QByteArray("application/json; charset=utf-16le")
                                         << QByteArray("{\0}\0\x7b", 5) << QStringLiteral("{}");
    }
    void cutCharacterReadsAsReplacement() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, start);
        // The decoding functions are called directly, so this test needs neither server nor
        // client.
        const QString text = http::bodyText(body, contentType);
        QVERIFY2(text.startsWith(start) && text.size() > start.size(), qPrintable(text));
        // Everything after the whole characters must be U+FFFD, but the number is left open, since
        // a decoder may give one replacement for the cut sequence or one per byte.
        QVERIFY(QStringView(text).sliced(start.size()).toString().count(QChar(0xfffd)) ==
                text.size() - start.size());
        // The two ways of reading a body must agree, or the JSON parser and the code that uses the
        // text would see different content.
        QCOMPARE(QString::fromUtf8(http::utf8Body(body, contentType)), text);
    }

    // Qt reads windows-1251 through ICU, which Debian's Qt (scripts/install-deps) is built with.
    void readsWindows1251() {
        // Checked first so that a Qt without this charset fails with a clear message. Otherwise
        // the unknown name would fall back to ISO-8859-1 and the test would show "Êàñà" instead of
        // "Каса".
        QVERIFY2(QStringDecoder("windows-1251").isValid(),
                 "this Qt reads only the built-in charsets: it lacks ICU");
        ApiFixture f;
        f.server.enqueue(ScriptedResponse::typed(R"({"status":"error","message":")" +
                                                     QByteArray("\xca\xe0\xf1\xe0") + R"("})",
                                                 "application/json; charset=windows-1251"));
        f.call(QStringLiteral("clients/clients"));
        QCOMPARE(f.client.err(), QStringLiteral("api: Каса"));
    }

    // The whole request is checked, not just its query: method, path, parameters, an empty body
    // and the header names.
    void requestCarriesOnlyTheSignedQuery() {
        ApiFixture f;
        f.server.enqueueJson(R"({"status":"ok"})");
        f.call(QStringLiteral("users/account_login"));
        QCOMPARE(f.server.requests().size(), 1);
        const RecordedRequest &sent = f.server.requests().first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, QStringLiteral("/1.0/users/account_login"));
        // The anchors make this a check of the entire query: three base64url parts joined by dots
        // in j, then k, and nothing before, between or after them.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^j=[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+&k=app$"))
                .match(QString::fromLatin1(sent.rawQuery))
                .hasMatch(),
            sent.rawQuery.constData());
        QVERIFY(sent.body.isEmpty());
        // Only what the network stack adds by itself; none of the stock-service headers.
        const QList<QByteArray> own = {"host", "connection", "accept-encoding", "accept-language",
                                       "user-agent"};
        // Header names are case-insensitive in HTTP, so they are lowered before the comparison
        // with the list.
        for (const QByteArray &name : sent.headerNames())
            QVERIFY2(own.contains(name.toLower()), name.constData());
        QVERIFY(sent.header("pkgname").isEmpty());
    }

    // The base path ends in a slash and must be extended, not replaced or given a double slash:
    // "/office/" becomes "/office/1.0/rro/shift".
    void apiBaseWithPathKeepsIt() {
        ApiFixture f;
        QUrl base = f.settings.apiBase;
        base.setPath(QStringLiteral("/office/"));
        f.settings.apiBase = base;
        ToviraAPI client(f.settings);
        f.server.enqueueJson(R"({"status":"ok"})");
        QCoro::waitFor(client.api(QStringLiteral("rro/shift"), {}));
        QCOMPARE(f.server.requests().first().path, QStringLiteral("/office/1.0/rro/shift"));
    }

    // Each row gives the key and parameters with the exact JSON text expected for them inside the
    // claims. Exact text is needed because the signature covers bytes, so key order matters even
    // where the JSON means the same.
    void tokenIsSignedWithOrderedClaims_data() {
        QTest::addColumn<std::optional<QString>>("authKey");
        QTest::addColumn<boost::json::value>("params");
        QTest::addColumn<int>("order");
        QTest::addColumn<QByteArray>("keyText");
        QTest::addColumn<QByteArray>("qText");

        const int sorted = int(json::KeyOrder::Sorted), asStored = int(json::KeyOrder::AsStored);
        // boost::json::parse is overloaded, so its name alone cannot be stored in a variable. The
        // lambda picks the overload for text.
        const auto parse = [](const char *text) { return boost::json::parse(text); };
        QTest::newRow("no key, nested map sorted")
            << std::optional<QString>() << parse(R"({"b":"1","a":{"d":"2","c":"3"}})") << sorted
            << QByteArray("null") << QByteArray(R"({"a":{"c":"3","d":"2"},"b":"1"})");
        // An optional that holds an empty string is still a key and is written as "", whereas the
        // empty optional in the row above is written as null.
        QTest::newRow("empty key, empty map") << std::optional<QString>(QString()) << parse("{}") << sorted
                                              << QByteArray(R"("")") << QByteArray("{}");
        // The parameters need not be an object: a bare text, and null in the next row, go into the
        // claims as they are.
        QTest::newRow("sign-out text") << std::optional<QString>(QStringLiteral("K-42")) << parse(R"("")")
                                       << sorted << QByteArray(R"("K-42")") << QByteArray(R"("")");
        QTest::newRow("null parameters") << std::optional<QString>(QStringLiteral("K")) << parse("null")
                                         << sorted << QByteArray(R"("K")") << QByteArray("null");
        // Sorting reaches objects inside arrays, so "y" moves before "z", but the elements of the
        // array stay where they are.
        QTest::newRow("maps inside arrays sorted, array order kept")
            << std::optional<QString>(QStringLiteral("K")) << parse(R"({"p":[{"z":1,"y":true},"x"]})")
            << sorted << QByteArray(R"("K")") << QByteArray(R"({"p":[{"y":true,"z":1},"x"]})");
        QTest::newRow("record keeps its own order")
            << std::optional<QString>(QStringLiteral("K")) << parse(R"({"z":"1","a":{"y":"2","b":"3"}})")
            << asStored << QByteArray(R"("K")") << QByteArray(R"({"z":"1","a":{"y":"2","b":"3"}})");
        QTest::newRow("text outside ASCII")
            << std::optional<QString>(QStringLiteral("ключ")) << parse(R"({"email":"каса@магазин.ua"})")
            << sorted << utf8(u8R"("ключ")") << utf8(u8R"({"email":"каса@магазин.ua"})");
    }
    void tokenIsSignedWithOrderedClaims() {
        QFETCH(std::optional<QString>, authKey);
        QFETCH(boost::json::value, params);
        QFETCH(int, order);
        QFETCH(QByteArray, keyText);
        QFETCH(QByteArray, qText);

        ApiFixture f;
        f.client.authKey = authKey;
        f.server.enqueueJson(R"({"status":"ok"})");
        // The clock may tick during the call, so the issue time is checked against a range read
        // before and after it instead of one value.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        f.call(QStringLiteral("users/get_user_by_token"), params, json::KeyOrder(order));
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        const auto token = verifyHs256(f.server.requests().first().queryValue("j").toLatin1(), testSecret);
        QVERIFY(token);
        QCOMPARE(token->header, QByteArray(R"({"alg":"HS256","typ":"JWT"})"));
        // The two times cannot be known beforehand. They are read out of the claims here and put
        // back into the expected text below.
        const QRegularExpressionMatch times =
            QRegularExpression(QStringLiteral(R"(,"exp":(\d+),"iat":(\d+),)"))
                .match(QString::fromUtf8(token->claims));
        QVERIFY(times.hasMatch());
        const qint64 exp = times.captured(1).toLongLong(), iat = times.captured(2).toLongLong();
        QVERIFY(iat >= before && iat <= after);
        // The token is valid for 300 seconds, five minutes, from its issue time.
        QCOMPARE(exp - iat, 300);
        // The comparison covers the claims to the last byte, which also fixes their order:
        // auth_key, exp, iat, q.
        QCOMPARE(token->claims, R"({"auth_key":)" + keyText + R"(,"exp":)" + QByteArray::number(exp) +
                                    R"(,"iat":)" + QByteArray::number(iat) + R"(,"q":)" + qText + "}");
    }

    // Other tests rely on verifyHs256 to accept a token, which means little unless it also
    // rejects. One good token is changed in three ways here: its claims, the key it is checked
    // with, and its spelling.
    void checkerRejectsTamperedTokens() {
        // A published HS256 example first, so the checker itself is known to be right.
        QVERIFY(verifyHs256(
            "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwi"
            "aWF0IjoxNTE2MjM5MDIyfQ.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c",
            "your-256-bit-secret"));

        ApiFixture f;
        f.client.authKey = QStringLiteral("K");
        f.server.enqueueJson(R"({"status":"ok"})");
        f.call(QStringLiteral("rro/close"), boost::json::object{{"sum", "1.00"}});
        const QByteArray token = f.server.requests().first().queryValue("j").toLatin1();
        QVERIFY(verifyHs256(token, testSecret));

        // The parts are header, claims and signature, so index 1 is the claims.
        QList<QByteArray> parts = token.split('.');
        const QByteArray claims = *fromBase64Url(parts[1]);
        QByteArray forged = claims;
        forged.replace(R"("sum":"1.00")", R"("sum":"9.00")");
        // Proves that the replacement found its text. Without a change the rebuilt token would be
        // the valid one again.
        QVERIFY(forged != claims);
        // Encoded the way a token requires, base64url without padding, so that the old signature
        // is the only thing that no longer fits.
        parts[1] = forged.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        QVERIFY(!verifyHs256(parts.join('.'), testSecret));
        QVERIFY(!verifyHs256(token, "anzkxbo3iirwzh8fb4ccdsvw4dswxk"));
        // Appending a padding character leaves the encoded content alone, yet the token must be
        // rejected, so the checker is strict about the form too.
        QVERIFY(!verifyHs256(token + "=", testSecret));
    }

    void consoleNeverShowsTokenOrSecret() {
        ApiFixture f;
        f.client.authKey = QStringLiteral("device-key-777");
        f.server.enqueueJson(R"({"status":"error","message":"denied"})");
        // The first call is refused with a message and the second loses its link, so what is
        // printed on both paths gets checked.
        f.server.enqueue(ScriptedResponse::hangUp());
        ConsoleCapture console;
        const boost::json::object credentials{{"email", "a@b.ua"}, {"password", "pa55-w0rd"}};
        f.call(QStringLiteral("users/account_login"), credentials);
        const ApiResult lost = f.call(QStringLiteral("users/account_login"), credentials);

        const QString urlLine = QStringLiteral("url: %1/1.0/users/account_login?j=<token>&k=app")
                                    .arg(f.server.baseUrl().toString());
        // The line appears once per request with the token replaced by a placeholder, so the
        // address can still be read in the log.
        QCOMPARE(console.captured().count(urlLine), 2);
        // The middle part of the token is only encoded, not encrypted: anyone who has it can read
        // the key and the password. That is why it is searched for along with the plain values.
        const QString claims = f.server.requests().first().queryValue("j").section(u'.', 1, 1);
        QStringList shown = console.captured();
        // The failure text goes to the caller rather than the console, but it may be shown as
        // well, so it is held to the same rule.
        shown << *lost.transportFailure;
        for (const QString &line : shown) {
            QVERIFY2(!line.contains(claims), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("device-key-777")), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(testSecret)), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("pa55-w0rd")), qPrintable(line));
        }
    }

    // The key in memory and the stored one are separate columns because they can differ after the
    // same answer.
    void authKeyIsFetchedOnlyWhenMissing_data() {
        QTest::addColumn<std::optional<QString>>("keyBefore");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<std::optional<QString>>("keyAfter");
        QTest::addColumn<std::optional<QString>>("stored");

        using Key = std::optional<QString>;
        const auto json = [](const char *body) { return ScriptedResponse::json(body); };
        const Key none;
        QTest::newRow("has a key") << Key(QStringLiteral("K")) << json("{}") << false
                                   << Key(QStringLiteral("K")) << none;
        // An empty key counts as present: the optional holds a value, so nothing is requested.
        QTest::newRow("empty key counts") << Key(QString()) << json("{}") << false << Key(QString()) << none;
        QTest::newRow("issued") << none << json(R"({"status":"ok","data":"NEW-1"})") << true
                                << Key(QStringLiteral("NEW-1")) << Key(QStringLiteral("NEW-1"));
        // An accepted answer without data leaves the client without a key but stores an empty
        // string. A null in the next row does the same, while a number changes neither.
        QTest::newRow("issued without data")
            << none << json(R"({"status":"ok"})") << true << none << Key(QString());
        QTest::newRow("issued null") << none << json(R"({"status":"ok","data":null})") << true << none
                                     << Key(QString());
        QTest::newRow("issued a number")
            << none << json(R"({"status":"ok","data":5})") << true << none << none;
        QTest::newRow("refused") << none << json(R"({"status":"error","message":"x"})") << true << none
                                 << none;
        QTest::newRow("server error") << none << ScriptedResponse::json("{}", 500) << true << none << none;
        QTest::newRow("unreachable") << none << ScriptedResponse::hangUp() << true << none << none;
    }
    void authKeyIsFetchedOnlyWhenMissing() {
        QFETCH(std::optional<QString>, keyBefore);
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, sent);
        QFETCH(std::optional<QString>, keyAfter);
        QFETCH(std::optional<QString>, stored);

        ApiFixture f;
        MemoryPreferences prefs;
        f.client.authKey = keyBefore;
        // Queued for every row, even those that expect no request, so a request sent by mistake
        // would still be answered and then show up in the count.
        f.server.enqueue(response);
        QCoro::waitFor(f.client.getAuthKey(prefs));

        QCOMPARE(f.client.authKey, keyAfter);
        QCOMPARE(prefs.getString(QStringLiteral("authKey")), stored);
        QCOMPARE(f.server.requests().size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(f.server.requests().first().path, QStringLiteral("/1.0/users/incert_users"));
            // There is no key yet when one is being asked for, so the claims carry null in its
            // place and empty parameters.
            QVERIFY(f.sentClaims(0).startsWith(R"({"auth_key":null,)"));
            QVERIFY(f.sentClaims(0).endsWith(R"(,"q":{}})"));
        }
    }

    // Two requests side by side, the first answered last: each result carries its own reason, and
    // err() holds that of the request that finished last.
    void sideBySideRequestsKeepTheirOwnReasons_data() {
        QTest::addColumn<ScriptedResponse>("second");
        QTest::addColumn<QString>("secondReason");
        QTest::newRow("second refused with another message")
            << ScriptedResponse::json(utf8(u8R"({"status":"error","message":"друга"})")) << "api: друга";
        QTest::newRow("second answered 500") << ScriptedResponse::json("{}", 500) << "no response";
        QTest::newRow("second accepted") << ScriptedResponse::json(R"({"status":"ok"})") << "";
    }
    void sideBySideRequestsKeepTheirOwnReasons() {
        QFETCH(ScriptedResponse, second);
        QFETCH(QString, secondReason);
        ApiFixture f;
        ScriptedResponse first = ScriptedResponse::json(utf8(u8R"({"status":"error","message":"перша"})"));
        // The server records a held request but keeps its answer back until releaseHeld, which
        // makes the order of finishing certain without any timing.
        first.held = true;
        f.server.enqueue(first);
        f.server.enqueue(second);

        QCoro::Task<ApiResult> firstCall = f.client.api(QStringLiteral("catalog/catalog"), {});
        // The first request must have arrived before the second is made, since the server gives
        // out its answers in the order they were queued.
        QTRY_COMPARE(f.server.requests().size(), 1);
        const ApiResult secondResult = f.call(QStringLiteral("users/get_user_by_token"));
        // Only the second request has finished at this point, so err() must hold its reason, or be
        // empty if it was accepted.
        QCOMPARE(f.client.err(), secondReason);
        f.server.releaseHeld();
        const ApiResult firstResult = QCoro::waitFor(std::move(firstCall));

        QCOMPARE(f.sentPaths(), (QStringList{QStringLiteral("/1.0/catalog/catalog"),
                                             QStringLiteral("/1.0/users/get_user_by_token")}));
        QVERIFY(!firstResult.accepted());
        QCOMPARE(firstResult.refusal, QStringLiteral("api: перша"));
        QCOMPARE(secondResult.accepted(), secondReason.isEmpty());
        QCOMPARE(secondResult.refusal, secondReason);
        // The first request finished last and replaces what the second left, even where the second
        // was accepted and had cleared the text.
        QCOMPARE(f.client.err(), QStringLiteral("api: перша"));
    }

    // The client closed, or destroyed, with requests still out: every awaiting caller resumes at
    // once (before the client's members go) and runs to its end, with its request unreachable and
    // never accepted (the back office holds its "ok" answers); a request asked for on the way out
    // fails at once without being sent.
    void clientGoingFinishesRequestsInFlight_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("ownNetwork");
        QTest::addColumn<bool>("lookUp");
        QTest::addColumn<bool>("destroyed"); // otherwise closed and kept
        const QStringList read{QStringLiteral("users/get_user_by_token")};
        const QStringList write{QStringLiteral("rro/sale")};
        QStringList many; // more than the network opens connections to one host: some wait in it
        // Eight requests alternate between two paths, so the test does not depend on all of them
        // being alike.
        for (int i = 0; i < 8; ++i)
            many.append(i % 2 ? QStringLiteral("clients/clients") : QStringLiteral("users/account_logout"));
        QTest::newRow("a read, the client's own network, destroyed") << read << true << false << true;
        QTest::newRow("a write, a given network, closed, then a lookup") << write << false << true << false;
        QTest::newRow("a write, a given network, destroyed, then a lookup") << write << false << true << true;
        QTest::newRow("eight side by side, the client's own network, destroyed")
            << many << true << true << true;
        QTest::newRow("eight side by side, a given network, closed") << many << false << false << false;
    }
    void clientGoingFinishesRequestsInFlight() {
        QFETCH(QStringList, paths);
        QFETCH(bool, ownNetwork);
        QFETCH(bool, lookUp);
        QFETCH(bool, destroyed);
        ApiFixture f;
        // Ten minutes, so that the time limit cannot be what ends a request in this test.
        f.settings.requestTimeoutMs = 600000;
        ScriptedResponse ok = ScriptedResponse::json(R"({"status":"ok","data":{}})");
        // Nothing ever releases these answers, so a request can end only because the client goes.
        ok.held = true;
        // Two answers per path leave one for each lookup, should it be sent after all.
        for (qsizetype i = 0; i < 2 * paths.size(); ++i)
            f.server.enqueue(ok);
        // Declared before the client so that it is destroyed after it: a client given a network
        // must not outlive it.
        QNetworkAccessManager network;
        auto client = std::make_unique<ToviraAPI>(f.settings, ownNetwork ? nullptr : &network);
        // Sized once and never grown, because the running coroutines hold references to its
        // elements.
        std::vector<CallerEnd> ends(std::size_t(paths.size()));
        // The returned tasks are dropped on purpose. A QCoro task starts at once and runs on
        // without its handle, so each caller is left waiting for its first answer.
        for (qsizetype i = 0; i < paths.size(); ++i)
            callAndLookUp(*client, paths[i], lookUp, ends[std::size_t(i)]);
        // Qt opens at most six HTTP/1.1 connections to one host, so with eight requests only
        // min(8, 6) = 6 can reach the server and the other two wait inside the network.
        QTRY_VERIFY(f.server.requests().size() >= std::min<qsizetype>(paths.size(), 6));

        if (destroyed)
            client.reset();
        else
            client->close();
        // The event loop does not run between the closing and these checks, so a caller that had
        // not been resumed during reset or close would still have an empty result here.
        for (const CallerEnd &end : ends) {
            QVERIFY(end.first.has_value());
            QCOMPARE(int(endingOf(*end.first)), int(Ending::Unreachable));
            QVERIFY2(end.first->transportFailure->contains(QLatin1String("closed")),
                     qPrintable(*end.first->transportFailure));
            // No first request was accepted, so a lookup must be present exactly where the row
            // asked for one. It also shows that the caller ran to its end.
            QCOMPARE(end.lookup.has_value(), lookUp);
            // Had it been sent, it would still be waiting for its answer.
            if (lookUp)
                QVERIFY(end.lookup->transportFailure->contains(QLatin1String("closed")));
        }
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp. It supplies
// the meta-object through which Qt Test finds the slots.
TOVIRA_TEST_GUILESS_MAIN(TestToviraApi)
#include "tst_toviraApi.moc"
