// tovira-acquiring-host as a child process, spoken to through the till's own channel, with a scripted
// HTTP server standing in for the local back office's control requests.
#include "channel/acquiringHostProcess.h"
#include "platform/terminalAppChannel.h"
#include "support/scriptedHttpServer.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

using namespace tovira;
using tovira::test::ScriptedHttpServer;
using tovira::test::ScriptedResponse;

// Lets a ScriptedResponse be stored in a test data column and fetched again. The macro has to
// stand outside all namespaces.
Q_DECLARE_METATYPE(tovira::test::ScriptedResponse)

namespace {

QString executable() {
    return QStringLiteral(TOVIRA_ACQUIRING_HOST_EXE);
}

// Runs the event loop until the call ends, since the channel's sockets make progress only there.
// After 20 seconds it gives a failed result instead of blocking, so a test reports the message and
// goes on. Once the task is ready, waitFor just hands over its result.
ChannelResult finished(QCoro::Task<ChannelResult> &task) {
    if (!QTest::qWaitFor([&] { return task.isReady(); }, 20000))
        return ChannelResult::failure(QStringLiteral("the call never ended"));
    return QCoro::waitFor(task);
}

// The host's argument as a document, or the text itself when it is not JSON.
boost::json::value decoded(const QString &argument) {
    // With an error code parse() reports bad text through it instead of throwing, so an argument
    // that is not JSON can be turned into a value below.
    boost::system::error_code failure;
    const QByteArray utf8 = argument.toUtf8();
    boost::json::value value =
        boost::json::parse(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())), failure);
    if (!failure)
        return value;
    // The prefix keeps such a text apart from a real JSON string. The "not JSON" row of the
    // monobank test expects this very form, prefix included.
    return boost::json::string(("not JSON: " + utf8).toStdString());
}

// Throws if the text is not JSON, so expected documents must be written correctly.
boost::json::value expectedJson(const char *text) {
    return boost::json::parse(text);
}

// Values are compared as serialized text, which makes a failure readable. Spacing in the expected
// text does not matter, but the order of members does, because serialize() writes them in the
// order in which the object holds them.
QByteArray shown(const boost::json::value &value) {
    return QByteArray::fromStdString(boost::json::serialize(value));
}

// One running host with the till's channel connected to it.
class HostRun {
public:
    // The process is launched here, but it may not be listening yet. A test has to see started()
    // return true before it uses the channel or control().
    HostRun(const QUrl &office, const QStringList &extra)
        : m_process(office, extra, "acq") {}

    bool started() { return m_process.started(); }
    LocalSocketTerminalAppChannel &channel() { return m_channel; }
    QString name() const { return m_process.name(); }
    QByteArray errors() { return m_process.errors(); }

    // The next call back from the host, or an empty method when none came.
    std::pair<QString, boost::json::value> nextCallBack() {
        // Waits only when every recorded call back has been taken. The spy records from the start,
        // so one that arrived while the test was busy elsewhere is returned at once. After 10
        // seconds without one the method is empty and lastInvoice() keeps its old value.
        if (m_spy.size() <= m_taken && !m_spy.wait(10000))
            return {};
        // The signal's arguments are the method, its argument as text and the invoice. The index
        // moves on here, so each call back is returned once and in order of arrival.
        const QList<QVariant> call = m_spy.at(m_taken++);
        m_lastInvoice = call.at(2).toString();
        return {call.at(0).toString(), decoded(call.at(1).toString())};
    }
    // The invoice the last call back named.
    const QString &lastInvoice() const { return m_lastInvoice; }
    // Counts every call back since the start, those already taken by nextCallBack() included.
    qsizetype callBacks() const { return m_spy.size(); }

    // Sends a control line on a connection of its own and gives the host's answer.
    QByteArray control(const QByteArray &settings) {
        // A separate socket leaves the till's channel and its open calls alone. The waits block on
        // this socket, so no event loop is needed here.
        QLocalSocket socket;
        socket.connectToServer(m_process.name());
        if (!socket.waitForConnected(5000))
            return "no connection";
        socket.write("{\"control\":" + settings + "}\n");
        // The answer may come in pieces, so this goes on until a full line is there, and gives up
        // when 5 seconds pass without new data. The caller then gets whatever arrived, perhaps
        // nothing, and its comparison fails.
        while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
        }
        return socket.readLine().trimmed();
    }

private:
    // The order of the members matters: the channel needs the process's socket name and the spy
    // needs the channel. Destruction runs backwards, so the channel is gone before the host is
    // stopped.
    test::AcquiringHostProcess m_process;
    LocalSocketTerminalAppChannel m_channel{m_process.name()};
    QSignalSpy m_spy{&m_channel, &TerminalAppChannel::hostCalled};
    qsizetype m_taken = 0;
    QString m_lastInvoice;
};

} // namespace

class TestAcquiringHost : public QObject {
    Q_OBJECT

private slots:
    void paymentMarksTheInvoicePaidThenCallsBack_data();
    void paymentMarksTheInvoicePaidThenCallsBack();
    void declineFlagDeclinesTheInvoice();
    void paymentTheOfficeCannotMarkIsNotReportedPaid_data();
    void paymentTheOfficeCannotMarkIsNotReportedPaid();
    void deviceCheckReportsTheMerchantDeviceId();
    void controlLinesShapeTheMonobankPayment_data();
    void controlLinesShapeTheMonobankPayment();
    void silentAppNeverCallsBack();
    void badControlLineChangesNothing();
    void badArgumentsStopTheHost_data();
    void badArgumentsStopTheHost();
    void takesOverALeftNameButNotALiveHost();
};

// The two banks differ in the method called and in the shape of the answer: PrivatBank gets the
// bare result, monobank also a data object. The device id there is the host's default, as this
// test passes no "--device-id".
void TestAcquiringHost::paymentMarksTheInvoicePaidThenCallsBack_data() {
    QTest::addColumn<bool>("monobank");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("PrivatBank") << false << "terminalActivityResult" << QByteArray("{\"result\":true}");
    QTest::newRow("monobank") << true << "paymentTapXPhoneResult"
                              << QByteArray("{\"result\":true,\"data\":{\"intent_result\":\"INTENT-0\","
                                            "\"server_message\":\"Оплата успішна\","
                                            "\"merchant_device_id\":\"TAPX-DEMO-0001\"}}");
}

void TestAcquiringHost::paymentMarksTheInvoicePaidThenCallsBack() {
    QFETCH(bool, monobank);
    QFETCH(QString, method);
    QFETCH(QByteArray, answer);
    ScriptedHttpServer office;
    // Queued before the host starts, so the office has its answer ready when the host asks.
    office.enqueue(ScriptedResponse::typed("paid", "text/plain"));
    HostRun host(office.baseUrl(), {});
    QVERIFY(host.started());
    // A token with characters that must be escaped in a query.
    const QString token = QStringLiteral("eyJhbGci.eyJpbnYiOjF9+/=&x");

    const QString invoice = QStringLiteral("3f9a61c2d04be718");
    // Both calls carry the same token and invoice, so the checks below hold for either bank. Only
    // the monobank call has a connection id.
    auto call = monobank ? host.channel().startTapXPhoneApp(token, QStringLiteral("conn-1"), invoice)
                         : host.channel().startTerminalApp(token, invoice);
    // This result says only that the host took the call. How the payment ended comes later, as a
    // call back.
    const ChannelResult taken = finished(call);
    QVERIFY2(taken.ok(), qPrintable(taken.message()));
    const auto [calledBack, argument] = host.nextCallBack();
    QCOMPARE(calledBack, method);
    QCOMPARE(host.lastInvoice(), invoice); // the outcome names the payment it belongs to
    QCOMPARE(shown(argument), shown(expectedJson(answer)));

    // The invoice was paid before the till heard of it, so the check it asks for next is ready.
    QCOMPARE(office.requests().size(), 1);
    const test::RecordedRequest &paid = office.requests().first();
    QCOMPARE(paid.path, QStringLiteral("/control/acquiring/paid"));
    // The token arrives whole only if the host escapes it: a bare "&" would end the value before
    // the "x", and a bare "+" can be read as a space.
    QCOMPARE(paid.queryValue(QStringLiteral("token")), token);
    // The token must not appear in what the host writes to its error output.
    QVERIFY(!host.errors().contains(token.toUtf8()));
}

void TestAcquiringHost::declineFlagDeclinesTheInvoice() {
    ScriptedHttpServer office;
    office.enqueue(ScriptedResponse::typed("declined", "text/plain"));
    HostRun host(office.baseUrl(), {"--mode", "decline"});
    QVERIFY(host.started());

    auto call = host.channel().startTerminalApp(QStringLiteral("privat-jwt-2"), QStringLiteral("inv-2"));
    // A declined payment is still a call that the host took, so the call succeeds and the refusal
    // is found only in the call back.
    QVERIFY(finished(call).ok());
    const auto [method, argument] = host.nextCallBack();
    QCOMPARE(method, QStringLiteral("terminalActivityResult"));
    QCOMPARE(shown(argument), shown(expectedJson(R"({"result":false,"error":"Операцію відхилено банком"})")));
    QCOMPARE(office.requests().size(), 1);
    QCOMPARE(office.requests().first().path, QStringLiteral("/control/acquiring/declined"));
    QCOMPARE(office.requests().first().queryValue(QStringLiteral("token")), QStringLiteral("privat-jwt-2"));
}

// A 404 means that the office does not know the token, and the cashier reads that the invoice was
// not found. A 500 or a dropped connection says nothing about the invoice, so both give the
// message about no link to the bank.
void TestAcquiringHost::paymentTheOfficeCannotMarkIsNotReportedPaid_data() {
    QTest::addColumn<ScriptedResponse>("officeAnswer");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown token") << ScriptedResponse::typed("unknown", "text/plain", 404)
                                   << QStringLiteral("Рахунок для оплати не знайдено");
    QTest::newRow("office failing") << ScriptedResponse::typed("oops", "text/plain", 500)
                                    << QStringLiteral("Немає зв’язку з банком");
    QTest::newRow("office hanging up")
        << ScriptedResponse::hangUp() << QStringLiteral("Немає зв’язку з банком");
}

void TestAcquiringHost::paymentTheOfficeCannotMarkIsNotReportedPaid() {
    QFETCH(ScriptedResponse, officeAnswer);
    QFETCH(QString, error);
    ScriptedHttpServer office;
    office.enqueue(officeAnswer);
    HostRun host(office.baseUrl(), {});
    QVERIFY(host.started());

    auto call =
        host.channel().startTapXPhoneApp(QStringLiteral("mono-9"), std::nullopt, QStringLiteral("inv-9"));
    // The call is accepted before the office has answered for the payment, so even these rows
    // start with a successful call.
    QVERIFY(finished(call).ok());
    const auto [method, argument] = host.nextCallBack();
    QCOMPARE(method, QStringLiteral("paymentTapXPhoneResult"));
    // Built from the row's text instead of parsed. "result" has to stay before "error", because
    // the comparison is on serialized text.
    boost::json::object refused{{"result", false}, {"error", error.toStdString()}};
    QCOMPARE(shown(argument), shown(refused));
}

void TestAcquiringHost::deviceCheckReportsTheMerchantDeviceId() {
    ScriptedHttpServer office;
    // The id holds Cyrillic letters, so it also checks that the command line and the socket carry
    // text outside ASCII unchanged.
    HostRun host(office.baseUrl(), {"--device-id", "TAPX-КАСА-7"});
    QVERIFY(host.started());

    auto call = host.channel().checkTapXPhoneApp(std::nullopt);
    QVERIFY(finished(call).ok());
    const auto [method, argument] = host.nextCallBack();
    QCOMPARE(method, QStringLiteral("checkTapXPhoneResult"));
    QCOMPARE(shown(argument),
             shown(expectedJson(R"({"result":true,"data":{"merchant_device_id":"TAPX-КАСА-7"}})")));
    // A device check is not a payment, so the office must not hear of it; no answer is queued for
    // one either.
    QVERIFY(office.requests().isEmpty());
}

void TestAcquiringHost::controlLinesShapeTheMonobankPayment_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("officeAsked"); // "" when the office is not asked
    QTest::addColumn<QByteArray>("answer");   // the call-back's argument; empty when the call is refused
    QTest::addColumn<QString>("refusal");

    // Completes an expected answer: the caller gives the first members of "data" and the default
    // device id is added after them, in the order in which the host writes them.
    const auto ended = [](const char *data) {
        return QByteArray("{\"result\":true,\"data\":{") + data +
               ",\"merchant_device_id\":\"TAPX-DEMO-0001\"}}";
    };
    QTest::newRow("INTENT-0") << QByteArray(R"({"intent":"INTENT-0"})") << "paid"
                              << ended(R"("intent_result":"INTENT-0","server_message":"Оплата успішна")")
                              << "";
    // Any intent other than INTENT-0 marks the invoice as declined, yet "result" stays true,
    // because the app did return an outcome. For INTENT-900 the message is "Платіж відхилено
    // (INTENT-900)". INTENT-777 gets the same treatment as the others.
    for (const char *intent :
         {"INTENT-900", "INTENT-999", "INTENT-920", "INTENT-910", "INTENT-911", "INTENT-904", "INTENT-777"}) {
        QTest::newRow(intent) << QByteArray(R"({"intent":")") + intent + "\"}"
                              << "declined"
                              << ended(QByteArray(R"("intent_result":")") + intent +
                                       "\",\"server_message\":\"Платіж відхилено (" + intent + ")\"")
                              << "";
    }
    // The app ended without an outcome: "result" is still true, but "intent_result" is left out
    // altogether, and the invoice counts as declined.
    QTest::newRow("no intent result")
        << QByteArray(R"({"mode":"no-intent"})") << "declined"
        << ended(R"("server_message":"Застосунок завершився без результату")") << "";
    // Cancelling gives "result" false with an error and no data, unlike a payment that ended with
    // a declining intent. The office is told "declined" in both cases.
    QTest::newRow("cancel") << QByteArray(R"({"mode":"cancel"})") << "declined"
                            << QByteArray(R"({"result":false,"error":"Операцію скасовано"})") << "";
    // The host sends a web page as the argument and leaves the invoice alone. The expected value
    // is a JSON string because decoded() wraps such a text.
    QTest::newRow("not JSON") << QByteArray(R"({"mode":"not-json"})") << ""
                              << QByteArray("\"not JSON: <html><body>Помилка застосунку</body></html>\"")
                              << "";
    // Here the call itself is refused, so there is no call back to compare and the answer stays
    // empty.
    QTest::newRow("app not installed") << QByteArray(R"({"mode":"unavailable"})") << "" << QByteArray()
                                       << "Застосунок TapXPhone не встановлено на пристрої";
}

void TestAcquiringHost::controlLinesShapeTheMonobankPayment() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, officeAsked);
    QFETCH(QByteArray, answer);
    QFETCH(QString, refusal);
    ScriptedHttpServer office;
    // One answer serves whichever request the row leads to. Rows that never ask the office leave
    // it unused.
    office.enqueue(ScriptedResponse::typed("ok", "text/plain"));
    HostRun host(office.baseUrl(), {});
    QVERIFY(host.started());
    // Waiting for the confirmation makes sure that the settings are in force before the payment
    // starts, as they travel on a different connection.
    QCOMPARE(host.control(settings), QByteArray(R"({"control":"ok"})"));

    auto call = host.channel().startTapXPhoneApp(QStringLiteral("mono-token"), QStringLiteral("conn"),
                                                 QStringLiteral("inv"));
    const ChannelResult taken = finished(call);
    // A refused call ends here: its message goes straight to the till, with no call back and no
    // request to the office.
    if (!refusal.isEmpty()) {
        QCOMPARE(taken.message(), refusal);
        QCOMPARE(host.callBacks(), 0);
        QVERIFY(office.requests().isEmpty());
        return;
    }
    QVERIFY2(taken.ok(), qPrintable(taken.message()));
    const auto [method, argument] = host.nextCallBack();
    QCOMPARE(method, QStringLiteral("paymentTapXPhoneResult"));
    QCOMPARE(shown(argument), shown(expectedJson(answer)));
    if (officeAsked.isEmpty()) {
        QVERIFY(office.requests().isEmpty());
    } else {
        QCOMPARE(office.requests().size(), 1);
        // The last part of the path is the verdict, so the column's "paid" or "declined" completes
        // it.
        QCOMPARE(office.requests().first().path, "/control/acquiring/" + officeAsked);
    }
}

void TestAcquiringHost::silentAppNeverCallsBack() {
    ScriptedHttpServer office;
    HostRun host(office.baseUrl(), {"--mode", "silent"});
    QVERIFY(host.started());

    auto unanswered = host.channel().checkTapXPhoneApp(std::nullopt);
    // Silence concerns only the call back. The host still accepts the call, so this succeeds.
    QVERIFY(finished(unanswered).ok());
    // Changes the running host from silent to approving. The new device id marks the second check,
    // so an answer to the first, made under the old settings, could not be mistaken for it.
    QCOMPARE(host.control(R"({"mode":"approve","device-id":"after"})"), QByteArray(R"({"control":"ok"})"));
    auto answered = host.channel().checkTapXPhoneApp(std::nullopt);
    QVERIFY(finished(answered).ok());

    // The host answers in order, so a call-back for the first check would have come first.
    const auto [method, argument] = host.nextCallBack();
    QCOMPARE(shown(argument),
             shown(expectedJson(R"({"result":true,"data":{"merchant_device_id":"after"}})")));
    // With the second check's answer already in, a total of one shows that the first check brought
    // none.
    QCOMPARE(host.callBacks(), 1);
}

void TestAcquiringHost::badControlLineChangesNothing() {
    ScriptedHttpServer office;
    HostRun host(office.baseUrl(), {"--device-id", "kept"});
    QVERIFY(host.started());

    // One bad member refuses the whole line, the good member before it included.
    const QByteArray answer = host.control(R"({"device-id":"lost","mode":"bogus"})");
    const QByteArray refused = "{\"control\":\"error\",\"message\":\"mode must be one of: ";
    QVERIFY2(answer.startsWith(refused), answer.constData());
    // A delay given as a bare number is refused too, whatever its value.
    QVERIFY(host.control(R"({"delay":5})").startsWith(R"({"control":"error")"));

    auto call = host.channel().checkTapXPhoneApp(std::nullopt);
    QVERIFY(finished(call).ok());
    const auto [method, argument] = host.nextCallBack();
    // The check reports the id from the command line, which shows that neither refused line left a
    // trace.
    QCOMPARE(shown(argument), shown(expectedJson(R"({"result":true,"data":{"merchant_device_id":"kept"}})")));
}

// The second column is a part of the message that the host must print, so a row cannot pass
// because the host stopped for some other reason.
void TestAcquiringHost::badArgumentsStopTheHost_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("named");
    // None of these addresses is ever dialled: the host refuses them before it does anything.
    QTest::newRow("LAN back office") << QStringList{"--backoffice", "http://192.168.0.222:8765"}
                                     << QByteArray("loopback");
    QTest::newRow("public back office")
        << QStringList{"--backoffice", "https://api.example.com"} << QByteArray("loopback");
    // The address is a loopback one, but the scheme is not a web scheme, and the host refuses it
    // with the same message.
    QTest::newRow("not a web address")
        << QStringList{"--backoffice", "ftp://127.0.0.1"} << QByteArray("loopback");
    QTest::newRow("unknown mode") << QStringList{"--mode", "maybe"} << QByteArray("mode must be one of");
    QTest::newRow("negative delay") << QStringList{"--delay", "-1"} << QByteArray("delay takes milliseconds");
    QTest::newRow("empty intent") << QStringList{"--intent", ""} << QByteArray("intent must not be empty");
}

void TestAcquiringHost::badArgumentsStopTheHost() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, named);
    QProcess host;
    host.start(executable(), QStringList{"--socket", test::uniqueSocketName("bad")} + arguments);
    // Fails if the host accepts the arguments and goes on running, since it would then not end
    // within the wait.
    QVERIFY(host.waitForFinished());
    // Bad arguments give 2, while a socket name already in use gives 1, so a caller can tell the
    // two apart.
    QCOMPARE(host.exitCode(), 2);
    const QByteArray errors = host.readAllStandardError();
    QVERIFY2(errors.contains(named), errors.constData());
}

void TestAcquiringHost::takesOverALeftNameButNotALiveHost() {
    ScriptedHttpServer office;
    // Holds its name from within the test, so the second process finds a server that really
    // listens.
    test::ScriptedLocalHost live("live");
    QVERIFY(live.isListening());
    QProcess second;
    second.start(executable(), {"--socket", live.name(), "--backoffice", office.baseUrl().toString()});
    QVERIFY(second.waitForFinished());
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardError().contains("another acquiring host already listens"));

    // A socket file whose host is gone (as after a crash) is taken over.
    const QString left = test::uniqueSocketName("left");
    // On Unix a QLocalServer name without a slash becomes a file in the temporary directory. A
    // plain file put there takes the name just as a socket file left by a dead host would.
    QFile leftover(QDir(QDir::tempPath()).filePath(left));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    QProcess host;
    // Started directly and not through HostRun, because that makes up a fresh name, while this
    // test needs the host to use the name that is already taken.
    host.start(executable(), {"--socket", left, "--backoffice", office.baseUrl().toString()});
    QVERIFY(host.waitForReadyRead(10000));
    // The line is printed once the host listens, so the channel below can connect without trying
    // again.
    QVERIFY(host.readLine().startsWith("listening on "));
    LocalSocketTerminalAppChannel channel(left);
    // A full call through the channel shows that the host really serves the name it took over,
    // beyond saying so.
    auto call = channel.checkTapXPhoneApp(std::nullopt);
    QVERIFY(finished(call).ok());
    // Ends the host and waits for it, so that the QProcess is not destroyed while its process
    // still runs.
    host.terminate();
    QVERIFY(host.waitForFinished());
}

TOVIRA_TEST_GUILESS_MAIN(TestAcquiringHost)
#include "tst_acquiringHost.moc"
