// The bridge to the acquiring apps' host over a local socket, against a scripted host.
#include "channel/scriptedLocalHost.h"
#include "platform/terminalAppChannel.h"
#include "support/consoleCapture.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tovira;
using namespace std::chrono_literals;
using tovira::test::ConsoleCapture;
using tovira::test::ScriptedLocalHost;

using Received = QList<std::pair<QString, QString>>;
// Lets Received be stored in a QVariant, as test columns require. The alias is needed because the
// comma inside std::pair would otherwise split the macro's argument.
Q_DECLARE_METATYPE(Received)

namespace {

// Waits for a call to end; a call that never ends fails the test instead of hanging it.
ChannelResult finished(QCoro::Task<ChannelResult> &task) {
    // qWaitFor keeps the event loop running, so the sockets of both sides are served while the
    // test waits. The 20 seconds are far below the 10 minute reply limits used in some tests, so a
    // call that ends only at such a limit fails here.
    if (!QTest::qWaitFor([&] { return task.isReady(); }, 20000))
        return ChannelResult::failure(QStringLiteral("the call never ended"));
    // The task is already done at this point, so this just takes out its result.
    return QCoro::waitFor(task);
}

// Each call as (method, argument); a call naming an invoice has it after the method: "method @invoice".
Received received(const QSignalSpy &spy) {
    Received calls;
    for (const QList<QVariant> &signal : spy) {
        // The third argument of hostCalled is the invoice; an empty one means that the host named
        // none.
        const QString invoice = signal.at(2).toString();
        // With the invoice "3f9a61c2" the first half becomes "terminalActivityResult @3f9a61c2";
        // without one it stays "terminalActivityResult". One pair can so check all three
        // arguments.
        calls.append(
            {signal.at(0).toString() + (invoice.isEmpty() ? QString() : QStringLiteral(" @") + invoice),
             signal.at(1).toString()});
    }
    return calls;
}

} // namespace

// The socket tests make a host and a channel of their own, so call ids start at 1 and connection
// counts start afresh in each. That is why the expected lines and ids can be written out as fixed
// numbers.
class TestTerminalAppChannel : public QObject {
    Q_OBJECT

private slots:
    void callReachesTheHostAsOneLine_data();
    void callReachesTheHostAsOneLine();
    void hostReplyDecidesTheOutcome_data();
    void hostReplyDecidesTheOutcome();
    void repliesFindTheirCallsByIdInAnyOrder();
    void callsFromTheHostArriveWhateverTheFraming_data();
    void callsFromTheHostArriveWhateverTheFraming();
    void noHostFailsAtOnce_data();
    void noHostFailsAtOnce();
    void hostHangingUpMidCallFailsTheCallAndTheNextCallReconnects();
    void silentHostFailsTheCallAtTheReplyLimit();
    void channelGoingAwayEndsItsWaitingCalls();
    void fakeRecordsCallsAndPlaysHostCalls();
};

// The expected lines are compared byte for byte: the keys inside args stand in alphabetical order,
// an absent connection token is written as null instead of being left out, and one newline ends
// the line.
void TestTerminalAppChannel::callReachesTheHostAsOneLine_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("PrivatBank app")
        << 0
        << QByteArray("{\"id\":1,\"method\":\"startTerminalApp\","
                      "\"args\":{\"invoice\":\"inv-1\",\"terminalToken\":\"eyJhbGciOi.J9-x_y\"}}\n");
    QTest::newRow("TapXPhone check, no connection token")
        << 1
        << QByteArray("{\"id\":1,\"method\":\"checkTapXPhoneApp\",\"args\":{\"connectionToken\":null}}\n");
    // The token holds a real newline, which must go out as the two characters \n; a raw one would
    // end the line in the middle of the call. The Cyrillic letters go out as plain UTF-8, not as
    // escapes.
    QTest::newRow("TapXPhone check, token with quotes and Cyrillic")
        << 2
        << QByteArray("{\"id\":1,\"method\":\"checkTapXPhoneApp\","
                      "\"args\":{\"connectionToken\":\"a\\\"b\\\\c\\n ключ\"}}\n");
    QTest::newRow("TapXPhone payment, no connection token")
        << 3
        << QByteArray(
               "{\"id\":1,\"method\":\"startTapXPhoneApp\","
               "\"args\":{\"connectionToken\":null,\"invoice\":\"inv-3\",\"terminalToken\":\"mono-77\"}}\n");
    QTest::newRow("TapXPhone payment after a bind")
        << 4
        << QByteArray("{\"id\":1,\"method\":\"startTapXPhoneApp\","
                      "\"args\":{\"connectionToken\":\"conn-5\",\"invoice\":\"inv-4\",\"terminalToken\":"
                      "\"mono-78\"}}\n");
}

// The number in the call column picks the case of the switch below, because the calls differ in
// method and arguments. The values there must match those in the row's expected line.
void TestTerminalAppChannel::callReachesTheHostAsOneLine() {
    QFETCH(int, call);
    QFETCH(QByteArray, line);
    ScriptedLocalHost host("line");
    QVERIFY(host.isListening());
    LocalSocketTerminalAppChannel channel(host.name());

    // The lambda is called on the spot, so that a switch can initialise the task. Its branches
    // must all return the same task type, since the return type is deduced from them.
    auto task = [&] {
        switch (call) {
        case 0:
            return channel.startTerminalApp(QStringLiteral("eyJhbGciOi.J9-x_y"), QStringLiteral("inv-1"));
        case 1:
            return channel.checkTapXPhoneApp(std::nullopt);
        case 2:
            return channel.checkTapXPhoneApp(QStringLiteral("a\"b\\c\n ключ"));
        case 3:
            return channel.startTapXPhoneApp(QStringLiteral("mono-77"), std::nullopt,
                                             QStringLiteral("inv-3"));
        default:
            return channel.startTapXPhoneApp(QStringLiteral("mono-78"), QStringLiteral("conn-5"),
                                             QStringLiteral("inv-4"));
        }
    }();
    const ChannelResult result = finished(task);
    QVERIFY2(result.ok(), qPrintable(result.message()));
    // Comparing the whole list also proves that the host got nothing besides this one line.
    QCOMPARE(host.lines(), QList<QByteArray>{line});
}

void TestTerminalAppChannel::hostReplyDecidesTheOutcome_data() {
    QTest::addColumn<QByteArray>("error"); // JSON of the reply's "error"; empty for none
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("taken") << QByteArray() << true << QString();
    QTest::newRow("refused with a reason") << QByteArray("\"Застосунок ПриватБанку не встановлено\"") << false
                                           << QStringLiteral("Застосунок ПриватБанку не встановлено");
    // The error here is an empty JSON text, not a missing one, so it is still a refusal and gets
    // the channel's stock message. The row "taken" has no JSON at all in this column and leads to
    // a plain reply.
    QTest::newRow("refused without a reason")
        << QByteArray("\"\"") << false << QStringLiteral("Сервіс еквайрингу відхилив виклик");
}

void TestTerminalAppChannel::hostReplyDecidesTheOutcome() {
    QFETCH(QByteArray, error);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    ScriptedLocalHost host("reply");
    // The error is captured by value because the host keeps the script and runs it later, when the
    // line arrives.
    host.setScript([error](ScriptedLocalHost &h, const QByteArray &line) {
        if (error.isEmpty())
            h.reply(ScriptedLocalHost::idOf(line));
        else
            h.refuse(ScriptedLocalHost::idOf(line), error);
    });
    LocalSocketTerminalAppChannel channel(host.name());

    auto task = channel.startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    const ChannelResult result = finished(task);
    QCOMPARE(result.ok(), ok);
    QCOMPARE(result.message(), message);
    QVERIFY(!result.mayHaveStarted()); // a refusal is the host's word: no app runs
}

void TestTerminalAppChannel::repliesFindTheirCallsByIdInAnyOrder() {
    ScriptedLocalHost host("order");
    // Holds the first call's reply until the second call came, then answers both, newest first.
    host.setScript([](ScriptedLocalHost &h, const QByteArray &) {
        // After the first line the size is 1 and nothing is answered; after the second it is 2 and
        // both answers go out.
        if (h.lines().size() < 2)
            return;
        // Refusals serve here because their texts differ: two plain successes would look alike
        // even if the replies had been swapped.
        h.refuse(ScriptedLocalHost::idOf(h.lines().at(1)), "\"second\"");
        h.refuse(ScriptedLocalHost::idOf(h.lines().at(0)), "\"first\"");
    });
    LocalSocketTerminalAppChannel channel(host.name());

    // Both calls are started before either is waited for. Waiting for the first one here would
    // time out, since the host answers it only after the second has come.
    auto first = channel.checkTapXPhoneApp(std::nullopt);
    auto second = channel.startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    QCOMPARE(finished(second).message(), QStringLiteral("second"));
    QCOMPARE(finished(first).message(), QStringLiteral("first"));
    // Calls that wait at the same time share one connection.
    QCOMPARE(host.connections(), 1);
}

void TestTerminalAppChannel::callsFromTheHostArriveWhateverTheFraming_data() {
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<Received>("expected");
    QTest::addColumn<bool>("dropsALine");

    // The argument is a text that itself holds JSON, so its quotes are escaped once more. The
    // channel undoes the outer layer only, and paidCall holds the inner JSON as text.
    const QByteArray paid = "{\"method\":\"terminalActivityResult\",\"arg\":\"{\\\"result\\\":true}\"}\n";
    const Received paidCall{{"terminalActivityResult", "{\"result\":true}"}};
    const QByteArray check =
        "{\"method\":\"checkTapXPhoneResult\",\"arg\":"
        "\"{\\\"result\\\":true,\\\"data\\\":{\\\"merchant_device_id\\\":\\\"ПРИСТРІЙ-1\\\"}}\"}\n";
    const std::pair<QString, QString> checkCall{
        "checkTapXPhoneResult",
        QStringLiteral("{\"result\":true,\"data\":{\"merchant_device_id\":\"ПРИСТРІЙ-1\"}}")};

    QTest::newRow("one write") << QList<QByteArray>{paid} << paidCall << false;
    // Chopping two bytes takes off the closing brace and the newline, so that the invoice can be
    // added as a further member before both are put back.
    QTest::newRow("naming its invoice")
        << QList<QByteArray>{paid.chopped(2) + ",\"invoice\":\"3f9a61c2\"}\n"}
        << Received{{"terminalActivityResult @3f9a61c2", "{\"result\":true}"}} << false;
    // The invoice 17 is ignored, but the call still arrives: a wrong invoice does not cost the
    // result.
    QTest::newRow("an invoice that is not a text names none")
        << QList<QByteArray>{paid.chopped(2) + ",\"invoice\":17}\n"} << paidCall << false;
    QList<QByteArray> bytes;
    for (char c : check)
        bytes.append(QByteArray(1, c));
    // Cut inside a multi-byte letter as well: one byte at a time.
    QTest::newRow("split byte by byte") << bytes << Received{checkCall} << false;
    QTest::newRow("two lines in one write")
        << QList<QByteArray>{paid + check} << (paidCall + Received{checkCall}) << false;
    // Chopping one byte takes off just the newline. The carriage return must not spoil the line or
    // show up in the argument.
    QTest::newRow("line ended by CRLF") << QList<QByteArray>{paid.chopped(1) + "\r\n"} << paidCall << false;
    QTest::newRow("argument that is not JSON is passed on as it is")
        << QList<QByteArray>{"{\"method\":\"paymentTapXPhoneResult\",\"arg\":\"<html>збій</html>\"}\n"}
        << Received{{"paymentTapXPhoneResult", QStringLiteral("<html>збій</html>")}} << false;
    QTest::newRow("line that is not JSON, then a good one")
        << QList<QByteArray>{"<html>oops</html>\n", paid} << paidCall << true;
    QTest::newRow("JSON that is not an object") << QList<QByteArray>{"[1,2]\n" + paid} << paidCall << true;
    // Handed on with an empty text, which the result handler answers as unreadable.
    const Received unreadable{{"terminalActivityResult", ""}};
    QTest::newRow("call without its argument")
        << QList<QByteArray>{"{\"method\":\"terminalActivityResult\"}\n" + paid} << (unreadable + paidCall)
        << false;
    QTest::newRow("argument that is not a text")
        << QList<QByteArray>{"{\"method\":\"terminalActivityResult\",\"arg\":{\"result\":true}}\n" + paid}
        << (unreadable + paidCall) << false;
    // A line with an id and no method is a reply. No call with id 99 is waiting, so it is dropped
    // with a message and must not surface as a host call.
    QTest::newRow("reply to no call") << QList<QByteArray>{"{\"id\":99}\n" + paid} << paidCall << true;
    // The byte C3 opens a two-byte letter, but 28 cannot continue one, so the line is not valid
    // UTF-8 and is dropped whole.
    QTest::newRow("invalid UTF-8") << QList<QByteArray>{"{\"method\":\"x\",\"arg\":\"\xC3\x28\"}\n" + paid}
                                   << paidCall << true;
    // A well-formed call, but longer than any side may make the other hold.
    const QByteArray huge = "{\"method\":\"terminalActivityResult\",\"arg\":\"" +
                            QByteArray(terminalAppLines::longestLine, 'x') + "\"}";
    // The first write carries half of the line and no newline, so the length has to be tracked
    // across writes. The rest is skipped up to its newline, and the good line right behind it must
    // survive.
    QTest::newRow("over-long line, then a good one")
        << QList<QByteArray>{huge.first(huge.size() / 2), huge.sliced(huge.size() / 2) + "\n" + paid}
        << paidCall << true;
    QTest::newRow("over-long line in one write, then a good one")
        << QList<QByteArray>{huge + "\n" + paid} << paidCall << true;
}

// An opening call comes first because the channel connects when it makes a call, and the host
// needs that connection to write to. The spy and the console capture start afterwards, so they see
// just what the row's writes cause.
void TestTerminalAppChannel::callsFromTheHostArriveWhateverTheFraming() {
    QFETCH(QList<QByteArray>, writes);
    QFETCH(Received, expected);
    QFETCH(bool, dropsALine);
    ScriptedLocalHost host("framing");
    LocalSocketTerminalAppChannel channel(host.name());
    auto opening = channel.startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    QVERIFY(finished(opening).ok());
    QSignalSpy spy(&channel, &TerminalAppChannel::hostCalled);
    const ConsoleCapture console;

    for (const QByteArray &write : writes) {
        host.write(write);
        // Gives the channel a chance to read this piece before the next one is written; otherwise
        // the pieces could pile up and be read as one.
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(spy.size(), expected.size());
    QCOMPARE(received(spy), expected);
    // In the rows that drop a line, the bad line comes before the good one. Once the good call has
    // arrived, the bad line has been dealt with, so no further wait is needed here.
    QCOMPARE(console.anyContains(QStringLiteral("Dropped")), dropsALine);

    // The link is still good for the next call.
    auto next = channel.checkTapXPhoneApp(std::nullopt);
    QVERIFY(finished(next).ok());
    // Still one connection: a bad or over-long line is skipped without breaking the link.
    QCOMPARE(host.connections(), 1);
}

void TestTerminalAppChannel::noHostFailsAtOnce_data() {
    QTest::addColumn<bool>("leftoverFile");
    QTest::newRow("nothing at the name") << false;
    QTest::newRow("a file left at the name") << true;
}

void TestTerminalAppChannel::noHostFailsAtOnce() {
    QFETCH(bool, leftoverFile);
    const QString name = test::uniqueSocketName("absent");
    // On Unix, Qt places a local socket with a plain name in the temporary directory, so this file
    // sits just where the channel would look for the host.
    QFile leftover(QDir(QDir::tempPath()).filePath(name));
    if (leftoverFile)
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    LocalSocketTerminalAppChannel channel(name, 10min);

    auto task = channel.startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    // Decided before any event is handled: the cashier is not kept waiting for a host that is not there.
    QVERIFY(task.isReady());
    const ChannelResult result = QCoro::waitFor(task);
    QVERIFY(!result.ok());
    // No line was sent, so no app can be running and the caller may safely be told so. This is
    // what sets the case apart from a link broken in the middle of a call.
    QVERIFY(!result.mayHaveStarted());
    QCOMPARE(result.message(), channel.hostNotRunningMessage());
    QVERIFY(result.message().contains(QStringLiteral("не запущено")));
    // The message has to hold the socket name, so that it shows where a host was expected.
    QVERIFY(result.message().contains(name));
    if (leftoverFile)
        leftover.remove();
}

void TestTerminalAppChannel::hostHangingUpMidCallFailsTheCallAndTheNextCallReconnects() {
    ScriptedLocalHost host("hangup");
    host.setScript([](ScriptedLocalHost &h, const QByteArray &line) {
        // The first connection is cut as soon as a line arrives on it. The count is 2 after the
        // reconnect, so the second call gets its reply.
        if (h.connections() == 1)
            h.hangUp();
        else
            h.reply(ScriptedLocalHost::idOf(line));
    });
    // A limit far beyond the test's patience: the failure must come from the hang-up itself.
    LocalSocketTerminalAppChannel channel(host.name(), 10min);

    auto dropped = channel.startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    const ChannelResult failed = finished(dropped);
    QVERIFY(!failed.ok());
    // The call was written before the link broke: the host may have started the app.
    QVERIFY(failed.mayHaveStarted());
    QCOMPARE(failed.message(), LocalSocketTerminalAppChannel::linkBrokenMessage());

    auto again = channel.startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    const ChannelResult retried = finished(again);
    QVERIFY2(retried.ok(), qPrintable(retried.message()));
    // The second connection was opened by the second call itself; the test does nothing in between
    // to restore the link.
    QCOMPARE(host.connections(), 2);
    // The id goes on from 1 to 2 across the reconnect: ids are counted per channel, not per
    // connection.
    QCOMPARE(ScriptedLocalHost::idOf(host.lines().last()), 2);
}

void TestTerminalAppChannel::silentHostFailsTheCallAtTheReplyLimit() {
    ScriptedLocalHost host("silent");
    bool answering = false;
    // The flag is captured by reference, so that the test can switch the same script from silence
    // to answering further down.
    host.setScript([&answering](ScriptedLocalHost &h, const QByteArray &line) {
        if (answering)
            h.reply(ScriptedLocalHost::idOf(line));
    });
    // Long enough for the answered call below on a loaded machine: the silent one fails whatever the limit.
    LocalSocketTerminalAppChannel channel(host.name(), 1s);

    auto unanswered = channel.startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    const ChannelResult failed = finished(unanswered);
    QCOMPARE(failed.message(), LocalSocketTerminalAppChannel::noReplyMessage());
    // The line did reach the host, so silence leaves open whether an app was started, unlike a
    // refusal, which rules it out.
    QVERIFY(failed.mayHaveStarted());

    // The late reply to the given-up call is dropped; it does not answer the next call.
    answering = true;
    const ConsoleCapture console;
    // Id 1 belongs to the call just given up. The host sends this reply from outside the script,
    // with no new line from the channel.
    host.reply(1);
    // Waiting for the message makes sure that the late reply has been handled while no call was
    // waiting. Without this, the next call could start first and the drop would not be tested on
    // its own.
    QTRY_VERIFY(console.anyContains(QStringLiteral("no waiting call")));
    auto next = channel.checkTapXPhoneApp(std::nullopt);
    QVERIFY(finished(next).ok());
    // The new call has id 2, so a late reply with id 1 could not be taken for its answer.
    QCOMPARE(ScriptedLocalHost::idOf(host.lines().last()), 2);
}

void TestTerminalAppChannel::channelGoingAwayEndsItsWaitingCalls() {
    ScriptedLocalHost host("gone");
    // An empty script replaces the host's default of answering, so the call stays open until the
    // channel goes away.
    host.setScript([](ScriptedLocalHost &, const QByteArray &) {});
    // Held by pointer so that the test can destroy the channel while the task lives on. The 10
    // minute limit rules out a timeout as the cause of the ending.
    auto channel = std::make_unique<LocalSocketTerminalAppChannel>(host.name(), 10min);

    auto waiting = channel->startTerminalApp(QStringLiteral("token"), QStringLiteral("inv"));
    // Waits until the line has reached the host, so that the call is known to be under way when
    // the channel is destroyed.
    QTRY_COMPARE(host.lines().size(), 1);
    channel.reset();
    // The waiting call must end with a result of its own instead of hanging or being lost with the
    // channel, and it reports the same message as a link broken by the host.
    const ChannelResult ended = finished(waiting);
    QCOMPARE(ended.message(), LocalSocketTerminalAppChannel::linkBrokenMessage());
    QVERIFY(ended.mayHaveStarted());
}

void TestTerminalAppChannel::fakeRecordsCallsAndPlaysHostCalls() {
    FakeTerminalAppChannel fake;
    QSignalSpy spy(&fake, &TerminalAppChannel::hostCalled);

    QVERIFY(QCoro::waitFor(
                fake.startTapXPhoneApp(QStringLiteral("mono-1"), std::nullopt, QStringLiteral("inv-1")))
                .ok());
    // From here on the fake fails its calls with this text, while still recording them: the
    // refused check also appears in the expected calls.
    fake.failure = QStringLiteral("Застосунок не встановлено");
    const ChannelResult refused = QCoro::waitFor(fake.checkTapXPhoneApp(QStringLiteral("conn")));
    QCOMPARE(refused.message(), QStringLiteral("Застосунок не встановлено"));
    // No invoice is passed, so the fake fills in inv-1 from the payment call above. The check made
    // in between names no invoice and does not clear it.
    fake.playHostCall(QStringLiteral("checkTapXPhoneResult"), QStringLiteral("{\"result\":false}"));

    // The calls are listed in the order made, with the arguments by name; an absent connection
    // token is recorded as nullopt and not left out.
    const QList<FakeTerminalAppChannel::Call> expected{
        {"startTapXPhoneApp",
         {{"terminalToken", QStringLiteral("mono-1")},
          {"connectionToken", std::nullopt},
          {"invoice", QStringLiteral("inv-1")}}},
        {"checkTapXPhoneApp", {{"connectionToken", QStringLiteral("conn")}}},
    };
    QVERIFY(fake.calls == expected);
    // The host's outcome names the invoice of the last app started unless told otherwise.
    fake.playHostCall(QStringLiteral("paymentTapXPhoneResult"), QStringLiteral("{}"), QString());
    // The first pair carries the invoice that was filled in. The second has none, because the
    // empty text passed above overrides the default.
    QCOMPARE(received(spy), (Received{{"checkTapXPhoneResult @inv-1", "{\"result\":false}"},
                                      {"paymentTapXPhoneResult", "{}"}}));
}

TOVIRA_TEST_GUILESS_MAIN(TestTerminalAppChannel)
#include "tst_terminalAppChannel.moc"
