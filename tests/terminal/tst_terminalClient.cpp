// The terminal link against a terminal scripted on a loopback socket.
#include "jsonTerminal/terminalAnswer.h"
#include "jsonTerminal/terminalClient.h"
#include "support/consoleCapture.h"
#include "support/testMain.h"
#include "terminal/scriptedTerminal.h"
#include "text/jsonText.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <boost/json/object.hpp>
#include <memory>

using namespace tovira;
using namespace std::chrono_literals;
using tovira::test::frame;
using tovira::test::ScriptedTerminal;

namespace {

// The terminal is declared before the link because the link's initialiser asks for its port, which
// exists only once the terminal listens.
struct Rig {
    explicit Rig(TerminalLimits limits = {})
        : link(QStringLiteral("127.0.0.1"), terminal.port(), limits) {}
    ScriptedTerminal terminal;
    TerminalClient link;
};

// The object keeps its members in the order given here, and requestIsJsonEndedByNul() compares the
// written bytes, so reordering them breaks that test.
boost::json::object purchase(const char *amount) {
    boost::json::object params{{"amount", amount}, {"discount", "0.0"}, {"rrn", nullptr}};
    return {{"method", "Purchase"}, {"step", 0}, {"params", params}};
}

// An unreadable answer becomes an empty object, so every member reads "<missing>" and the
// comparison that follows fails.
boost::json::object answerObject(const QString &answer) {
    const auto parsed = json::parse(answer.toStdString());
    return parsed && parsed->is_object() ? parsed->get_object() : boost::json::object();
}

// Strings come back as their contents and other values as JSON text, so a boolean true compares
// equal to "true". "<missing>" tells an absent member from an empty one.
QString member(const boost::json::object &object, const char *key) {
    const boost::json::value *value = object.if_contains(key);
    if (!value)
        return QStringLiteral("<missing>");
    if (value->is_string())
        return QString::fromUtf8(value->get_string().c_str());
    return QString::fromStdString(json::write(*value, json::KeyOrder::AsStored));
}

// Three outcomes stay apart in a failure report: no params object, params without the key, and a
// key whose value is empty.
QString paramsMember(const QString &answer, const char *key) {
    const boost::json::object object = answerObject(answer);
    const boost::json::value *params = object.if_contains("params");
    return params && params->is_object() ? member(params->get_object(), key) : QStringLiteral("<no params>");
}

// What the link answers by itself when its connection or the link ends before the terminal's
// answer is complete.
const QString closedAnswer = QStringLiteral(
    "{\"error\":true,\"errorDescription\":\"❌ З'єднання з терміналом закрите без відповіді\"}");

} // namespace

// Most tests have the same shape: start a request without waiting, let the terminal read it, write
// the answer, then wait for the task. Link and terminal share one thread, so each moves on only
// while a wait runs the event loop.
class TestTerminalClient : public QObject {
    Q_OBJECT
private slots:
    void requestIsJsonEndedByNul() {
        Rig rig;
        // The task is kept and not waited for yet: waiting here would block until the time limit,
        // because the answer is written further down on the same thread.
        auto pending = rig.link.sendJsonWithResponse(purchase("250.00"));
        // nextRequest() returns only what stood before a NUL, so getting the text at all shows
        // that the request was ended by one.
        QCOMPARE(
            rig.terminal.nextRequest(),
            QByteArray(
                R"({"method":"Purchase","step":0,"params":{"amount":"250.00","discount":"0.0","rrn":null}})"));
        rig.terminal.write(frame(R"({"method":"Purchase","error":false,"params":{"rrn":"7"}})"));
        // The terminal sent no receipt, yet the result has an empty one: the link adds the member
        // as well as emptying it.
        QCOMPARE(QCoro::waitFor(pending),
                 QStringLiteral(R"({"method":"Purchase","error":false,"params":{"rrn":"7","receipt":""}})"));
    }

    // Each element of pieces reaches the link as a read of its own, and only the last one holds
    // the NUL. However the text is cut, the result must be the same.
    void answerArrivesInPieces_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("answer");
        const QByteArray whole =
            R"({"method":"Purchase","error":false,"params":{"bankAcquirer":"ПриватБанк","receipt":"ЧЕК №1"}})";
        const QString resolved = QStringLiteral(
            R"({"method":"Purchase","error":false,"params":{"bankAcquirer":"ПриватБанк","receipt":""}})");
        QTest::newRow("one read") << QList<QByteArray>{frame(whole)} << resolved;
        // Ten bytes, then thirty, then the rest with the NUL; neither cut falls on a member's
        // boundary.
        QTest::newRow("three reads") << QList<QByteArray>{whole.first(10), whole.mid(10, 30),
                                                          frame(whole.mid(40))}
                                     << resolved;
        // The length of 5 is given because the text contains a NUL, at which the constructor would
        // otherwise stop. The white space before the NUL is stripped, and the space after it is
        // dropped with the frame.
        QTest::newRow("NUL alone with white space")
            << QList<QByteArray>{whole, QByteArray(" \r\n\0 ", 5)} << resolved;
        // "П" is two bytes; the first read ends between them.
        const qsizetype letter = whole.indexOf("ПриватБанк");
        // Cutting at letter + 1 leaves the first byte of "П" in one read and the second in the
        // next. A link that decoded each read separately would put replacement characters there.
        QTest::newRow("a letter split between reads")
            << QList<QByteArray>{whole.first(letter + 1), frame(whole.mid(letter + 1))} << resolved;
        // Here the terminal leaves receipt out, and the same expected text shows that it is added.
        // The last piece is a lone NUL, again with its length given.
        QTest::newRow("line breaks and tabs between members")
            << QList<QByteArray>{"\n{\"method\":\"Purchase\",\r\n\t\"error\":false,\n",
                                 "\"params\":{\"bankAcquirer\":\"ПриватБанк\"}}\n", QByteArray("\0", 1)}
            << resolved;
    }
    void answerArrivesInPieces() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, answer);
        Rig rig;
        auto pending = rig.link.sendJsonWithResponse(purchase("1.00"));
        // Besides checking the request, this makes sure that the terminal has a connection;
        // writing without one aborts the program.
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        for (const QByteArray &piece : pieces) {
            // Checked before each piece, the last included: text that is already complete JSON
            // must still wait for its NUL.
            QVERIFY(!pending.isReady());
            // Plain writes could be merged into one read, and then the row would not test the cut
            // it describes.
            rig.terminal.writeSeparately(piece, rig.link);
        }
        QCOMPARE(QCoro::waitFor(pending), answer);
    }

    // For a failed payment, codes 1001 to 1008 replace the terminal's description with a fixed
    // text. 1000, an unknown code and a missing one leave the terminal's own words.
    void resultCodes_data() {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("description");
        const char *ownText = "Terminal's own text";
        QTest::newRow("1001") << QByteArray(R"({"responseCode":"1001"})") << "Транзакція скасована";
        QTest::newRow("1002") << QByteArray(R"({"responseCode":"1002"})") << "EMV-відмова";
        QTest::newRow("1003") << QByteArray(R"({"responseCode":"1003"})")
                              << "Лог транзакцій заповнений. Потрібно закрити зміну";
        QTest::newRow("1004") << QByteArray(R"({"responseCode":"1004"})") << "Немає з'єднання з хостом";
        QTest::newRow("1005") << QByteArray(R"({"responseCode":"1005"})") << "Немає паперу в принтері";
        QTest::newRow("1006") << QByteArray(R"({"responseCode":"1006"})") << "Помилка криптографічних ключів";
        QTest::newRow("1007") << QByteArray(R"({"responseCode":"1007"})") << "Зчитувач картки не підключений";
        QTest::newRow("1008") << QByteArray(R"({"responseCode":"1008"})") << "Транзакція вже завершена";
        QTest::newRow("1000 keeps the terminal's text")
            << QByteArray(R"({"responseCode":"1000"})") << ownText;
        QTest::newRow("unknown code keeps it") << QByteArray(R"({"responseCode":"4242"})") << ownText;
        QTest::newRow("no code keeps it") << QByteArray(R"({"msgType":""})") << ownText;
    }
    void resultCodes() {
        QFETCH(QByteArray, params);
        QFETCH(QString, description);
        Rig rig;
        auto pending = rig.link.sendJsonWithResponse(purchase("9.99"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        // The answer says "error":true because the code is looked at only then;
        // codesCountOnlyForFailures() covers the other case.
        rig.terminal.write(frame("{\"method\":\"Purchase\",\"error\":true,\"errorDescription\":\"Terminal's "
                                 "own text\",\"params\":" +
                                 params + "}"));
        const boost::json::object answer = answerObject(QCoro::waitFor(pending));
        QCOMPARE(member(answer, "error"), QStringLiteral("true"));
        QCOMPARE(member(answer, "errorDescription"), description);
    }

    // Code 1004 has a text of its own, but with "error":false it must not be put in: the
    // description stays empty and the approval stays an approval.
    void codesCountOnlyForFailures() {
        Rig rig;
        auto pending = rig.link.sendJsonWithResponse(purchase("9.99"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        rig.terminal.write(
            frame(R"({"error":false,"errorDescription":"","params":{"responseCode":"1004"}})"));
        QCOMPARE(
            QCoro::waitFor(pending),
            QStringLiteral(
                R"({"error":false,"errorDescription":"","params":{"responseCode":"1004","receipt":""}})"));
    }

    // The terminal reports a busy device with "error":false, so the link must turn it into a
    // failure on the strength of msgType, or the till would take it for an approval.
    void busyTerminalIsAFailure() {
        Rig rig;
        auto pending = rig.link.sendJsonWithResponse(purchase("5.00"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        rig.terminal.write(
            frame(R"({"method":"Purchase","error":false,"params":{"msgType":"deviceBusy","receipt":"x"}})"));
        const QString answer = QCoro::waitFor(pending);
        const boost::json::object object = answerObject(answer);
        QCOMPARE(member(object, "error"), QStringLiteral("true"));
        const QString busy = member(object, "errorDescription");
        QCOMPARE(busy,
                 QStringLiteral("⚠️ Пристрій зайнято. Cпробуйте пізніше"));
        // The two letters look the same on screen. Looking at the character before "пробуйте"
        // makes the test fail if someone retypes both texts with the Cyrillic one.
        QCOMPARE(busy.at(busy.indexOf(QStringLiteral("пробуйте")) - 1), QChar(u'C')); // Latin, not Cyrillic
        QCOMPARE(paramsMember(answer, "receipt"), QString());
    }

    // The time-out closes the connection, and the next request opens another. An answer to the
    // first request can then arrive only on the abandoned connection, where it cannot be mistaken
    // for the answer to the second.
    void silentTerminalTimesOutAndLateAnswerIsNotTakenByNextRequest() {
        Rig rig(TerminalLimits{5s, 200ms});
        auto first = rig.link.sendJsonWithResponse(purchase("1.00"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        QCOMPARE(QCoro::waitFor(first),
                 QStringLiteral(
                     R"({"error":true,"errorDescription":"❌ Тайм-аут: Відсутня відповідь від терміналу"})"));
        QVERIFY(!rig.link.isConnected());

        // Taken before the second request, which replaces the terminal's peer. The guarded pointer
        // turns null if the socket is deleted in the meantime.
        QPointer<QTcpSocket> stale = rig.terminal.peer();
        auto second = rig.link.sendJsonWithResponse(purchase("2.00"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        // Two accepted connections show that the second request did not reuse the first one.
        QCOMPARE(rig.terminal.connectionsAccepted(), 2);
        if (stale)
            stale->write(frame(R"({"params":{"rrn":"late"}})"));
        // Written after the late answer, so a link that mixed the two up would report the rrn
        // "late".
        rig.terminal.write(frame(R"({"params":{"rrn":"second"}})"));
        QCOMPARE(paramsMember(QCoro::waitFor(second), "rrn"), QStringLiteral("second"));
    }

    void terminalClosesMidAnswer() {
        Rig rig;
        auto pending = rig.link.sendJsonWithResponse(purchase("1.00"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        // Returning only after the link has read the fragment makes sure that the close comes in
        // the middle of an answer and not before it.
        rig.terminal.writeSeparately(R"({"method":"Purchase","error":fal)", rig.link);
        rig.terminal.closePeer();
        QCOMPARE(QCoro::waitFor(pending), closedAnswer);
        QVERIFY(!rig.link.isConnected());
    }

    void refusedConnectionNamesTheHost() {
        // The system picks a free port for the probe, which gives it up at the end of the block,
        // so nothing listens there when the link dials it.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        TerminalClient link(QStringLiteral("127.0.0.1"), closedPort);
        // In place before the request, since the console line is written while the connection
        // fails.
        test::ConsoleCapture console;
        QCOMPARE(
            QCoro::waitFor(link.sendJsonWithResponse(purchase("1.00"))),
            QStringLiteral("{\"error\":true,\"errorDescription\":\"❌ Переконайтесь, що термінал у режимі "
                           "'Касове суміщення', підключений до мережі і його IP: 127.0.0.1\"}"));
        QVERIFY(console.anyContains(QStringLiteral("Connection failed")));
        QVERIFY(!link.isConnected());
    }

    // Two descriptions are told apart: text that is no JSON object, and an object whose params is
    // missing or not an object. The last row shows that "error":true does not excuse bad params,
    // even when they hold a known code.
    void unreadableAnswerEndsAtOnce_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("description");
        const QString failure = QStringLiteral("⚠️ Помилка отримання даних: ");
        const QString notAnObject = failure + QStringLiteral("відповідь терміналу не є об'єктом JSON");
        const QString noParams = failure + QStringLiteral("у відповіді терміналу немає \"params\"");
        QTest::newRow("not JSON") << QByteArray("OK APPROVED") << notAnObject;
        QTest::newRow("an array") << QByteArray(R"([{"params":{}}])") << notAnObject;
        QTest::newRow("no params") << QByteArray(R"({"method":"Purchase","error":false})") << noParams;
        QTest::newRow("params not an object") << QByteArray(R"({"error":true,"params":"1004"})") << noParams;
    }
    void unreadableAnswerEndsAtOnce() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, description);
        // Waiting out the time limit would give the time-out text instead.
        Rig rig(TerminalLimits{5s, 60s});
        auto pending = rig.link.sendJsonWithResponse(purchase("1.00"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        rig.terminal.write(frame(answer));
        const boost::json::object object = answerObject(QCoro::waitFor(pending));
        // Only error and errorDescription may be there; nothing of the unreadable answer is passed
        // on.
        QCOMPARE(object.size(), std::size_t(2));
        QCOMPARE(member(object, "error"), QStringLiteral("true"));
        QCOMPARE(member(object, "errorDescription"), description);
    }

    // Whether the terminal may have acted on a request whose answer is the link's own is read from the
    // failure's kind, never from its text: a terminal's refusal that happens to use the same words is
    // still an answer.
    void linkFailureKinds_data() {
        QTest::addColumn<QString>("peer"); // what the terminal does after reading the request
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("mayHaveActed");
        // None means that the terminal itself answered, approval or not. The till then knows the
        // outcome, so mayHaveActed is false.
        QTest::newRow("approves") << "approve" << int(LinkFailure::None) << false;
        QTest::newRow("declines") << "decline" << int(LinkFailure::None) << false;
        QTest::newRow("refuses in the link's own words")
            << "timeout words" << int(LinkFailure::None) << false;
        QTest::newRow("busy") << "busy" << int(LinkFailure::None) << false;
        // From here the request was delivered but no usable answer came back, so the terminal may
        // have charged the card.
        QTest::newRow("silent") << "silent" << int(LinkFailure::Timeout) << true;
        QTest::newRow("closes mid-answer") << "close" << int(LinkFailure::Closed) << true;
        QTest::newRow("garbage") << "garbage" << int(LinkFailure::Unreadable) << true;
        // The connection was never made, so no request was sent and the terminal cannot have
        // acted.
        QTest::newRow("not listening") << "absent" << int(LinkFailure::Unreachable) << false;
    }
    void linkFailureKinds() {
        QFETCH(QString, peer);
        QFETCH(int, failure);
        QFETCH(bool, mayHaveActed);
        // The 300 ms limit is waited out only in the silent row; the others end earlier through an
        // answer, a close or a refused connection.
        Rig rig(TerminalLimits{2s, 300ms});
        std::unique_ptr<TerminalClient> absent;
        if (peer == u"absent") {
            // The probe is destroyed with this block, which frees its port, so the link made here
            // dials a port without a listener.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            absent = std::make_unique<TerminalClient>(QStringLiteral("127.0.0.1"), probe.serverPort());
        }
        // The absent row uses its own link, and the rig's terminal then gets no request to read.
        TerminalClient &link = absent ? *absent : rig.link;
        auto pending = link.exchangeJson(purchase("1.00"));
        if (!absent)
            QVERIFY(!rig.terminal.nextRequest().isEmpty());
        // The description equals the link's time-out text, and code 9999 has no text to replace
        // it. Anything that judged by the words would take this refusal for a time-out.
        const QByteArray ownWords =
            R"({"method":"Purchase","error":true,"errorDescription":"❌ Тайм-аут: Відсутня відповідь від терміналу","params":{"responseCode":"9999"}})";
        // "silent" and "absent" match no branch: nothing is written, and the time limit or the
        // refused connection ends the exchange.
        if (peer == u"approve")
            rig.terminal.write(frame(R"({"method":"Purchase","error":false,"params":{"rrn":"1"}})"));
        else if (peer == u"decline")
            rig.terminal.write(
                frame(R"({"method":"Purchase","error":true,"params":{"responseCode":"1001"}})"));
        else if (peer == u"timeout words")
            rig.terminal.write(frame(ownWords));
        else if (peer == u"busy")
            rig.terminal.write(
                frame(R"({"method":"Purchase","error":false,"params":{"msgType":"deviceBusy"}})"));
        else if (peer == u"close")
            rig.terminal.closePeer();
        else if (peer == u"garbage")
            rig.terminal.write(frame("OK APPROVED"));
        const ResolvedAnswer answer = QCoro::waitFor(pending);
        QCOMPARE(int(answer.failure), failure);
        QCOMPARE(terminal::mayHaveActed(answer.failure), mayHaveActed);
        // A kind of None does not mean success: a decline also has it, so approval is read from
        // the answer's error member.
        QCOMPARE(member(answerObject(answer.text), "error"),
                 peer == u"approve" ? QStringLiteral("false") : QStringLiteral("true"));
    }

    // Both requests are started at once, but the second must not be sent until the first has its
    // answer. Otherwise the terminal's answers, which carry no request number here, could not be
    // matched.
    void requestsOnOneLinkTakeTurns() {
        Rig rig;
        auto first = rig.link.sendJsonWithResponse(purchase("1.00"));
        auto second = rig.link.sendJsonWithResponse(purchase("2.00"));
        QVERIFY(rig.terminal.nextRequest().contains("\"1.00\""));
        // The first request has been taken, so a second one sent too early could be waiting here.
        QVERIFY(rig.terminal.noRequestWaiting());
        rig.terminal.write(frame(R"({"params":{"rrn":"one"}})"));
        QVERIFY(rig.terminal.nextRequest().contains("\"2.00\""));
        // The second request is sent only after the first exchange has ended, so by now the first
        // task is done while the second still waits.
        QVERIFY(first.isReady());
        QVERIFY(!second.isReady());
        rig.terminal.write(frame(R"({"params":{"rrn":"two"}})"));
        QCOMPARE(paramsMember(QCoro::waitFor(first), "rrn"), QStringLiteral("one"));
        QCOMPARE(paramsMember(QCoro::waitFor(second), "rrn"), QStringLiteral("two"));
        // The link stays open between exchanges, so both requests used the same connection.
        QCOMPARE(rig.terminal.connectionsAccepted(), 1);
    }

    void linkCanCloseWhenTheExchangeEnds() {
        Rig rig;
        // The close is tied to this one exchange; by default the connection is kept for the next
        // request.
        auto pending = rig.link.sendJsonWithResponse(purchase("1.00"), TerminalClient::AfterAnswer::Close);
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        QPointer<QTcpSocket> peer = rig.terminal.peer();
        rig.terminal.write(frame(R"({"params":{"rrn":"1"}})"));
        QCOMPARE(paramsMember(QCoro::waitFor(pending), "rrn"), QStringLiteral("1"));
        QVERIFY(!rig.link.isConnected());
        // The terminal learns of the close through the event loop, so the check is repeated. A
        // null pointer counts too, as the socket may already be deleted.
        QTRY_VERIFY(!peer || peer->state() == QAbstractSocket::UnconnectedState);
    }

    void connectOpensOneConnectionAndDisconnectClosesIt() {
        Rig rig;
        QCoro::waitFor(rig.link.connect());
        QVERIFY(rig.link.isConnected());
        // Connecting while connected must finish without opening another connection.
        QCoro::waitFor(rig.link.connect());
        // The link can be connected before the server's newConnection handler has run, so the
        // count is waited for.
        QTRY_COMPARE(rig.terminal.connectionsAccepted(), 1);
        QPointer<QTcpSocket> peer = rig.terminal.peer();
        test::ConsoleCapture console;
        rig.link.disconnect();
        QVERIFY(!rig.link.isConnected());
        QVERIFY(console.anyContains(QStringLiteral("Terminal disconnected")));
        QTRY_VERIFY(!peer || peer->state() == QAbstractSocket::UnconnectedState);
    }

    // One request is under way and the other is queued when the link is destroyed. Both tasks must
    // still end with the closed answer, or whatever awaits them would never go on.
    void destroyedLinkEndsItsRequests() {
        ScriptedTerminal terminal;
        auto link = std::make_unique<TerminalClient>(QStringLiteral("127.0.0.1"), terminal.port());
        auto answering = link->sendJsonWithResponse(purchase("1.00"));
        auto waiting = link->sendJsonWithResponse(purchase("2.00"));
        // Makes sure that the first request has been sent, so the two tasks are in different
        // states when the link goes.
        QVERIFY(!terminal.nextRequest().isEmpty());
        link.reset();
        QCOMPARE(QCoro::waitFor(answering), closedAnswer);
        QCOMPARE(QCoro::waitFor(waiting), closedAnswer);
    }

    // Reads are added up until one holds a NUL; what follows the NUL is dropped with the frame.
    void framesEndAtTheFirstNul_data() {
        // The columns are the reads in order, whether a frame results, its bytes, and what stays
        // in the buffer afterwards.
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("left");
        using namespace Qt::StringLiterals;
        // The _ba literals keep an embedded NUL, where a QByteArray built from a plain string
        // would end at it.
        QTest::newRow("NUL in the only read") << QList<QByteArray>{"{}\0tail"_ba} << true << "{}"_ba
                                              << ""_ba;
        // The second read completes one frame and holds another whole one. That one is dropped
        // too, so it cannot be taken for the answer to a later request.
        QTest::newRow("NUL in a later read")
            << QList<QByteArray>{"{\"a\""_ba, ":1}\0{\"b\":2}\0"_ba} << true << "{\"a\":1}"_ba
            << ""_ba;
        QTest::newRow("NUL opens a read") << QList<QByteArray>{"{}"_ba, "\0"_ba} << true << "{}"_ba
                                          << ""_ba;
        // A NUL with nothing before it still ends a frame: the result holds a value, and that
        // value is empty.
        QTest::newRow("an empty answer") << QList<QByteArray>{"\0{}"_ba} << true << ""_ba
                                         << ""_ba;
        // Without a NUL there is no frame, and both reads stay joined in the buffer: four bytes
        // and three make the seven of {"a":1}.
        QTest::newRow("no NUL yet") << QList<QByteArray>{"{\"a\""_ba, ":1}"_ba} << false << QByteArray()
                                    << "{\"a\":1}"_ba;
    }
    void framesEndAtTheFirstNul() {
        QFETCH(QList<QByteArray>, reads);
        QByteArray received;
        std::optional<QByteArray> frame;
        for (qsizetype i = 0; i < reads.size(); ++i) {
            // Checked before each read, so a frame may appear only with the last one of the row.
            QVERIFY2(!frame, "a frame before the read that ends it");
            // The buffer is carried from call to call: each call adds its read, and the one that
            // finds the NUL leaves it empty.
            frame = terminal::takeAnswerFrame(received, reads[i]);
        }
        QTEST(frame.has_value(), "framed");
        // In the row without a frame this compares two empty arrays; the check of has_value()
        // above is what tells no frame from an empty one.
        QTEST(frame.value_or(QByteArray()), "frame");
        QTEST(received, "left");
    }

    void stringifyResult_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clean");
        // Line breaks and tabs are removed wherever they stand between the members, not only at
        // the ends.
        QTest::newRow("control characters")
            << QStringLiteral("{\"a\":\r\n\t1}") << QStringLiteral("{\"a\":1}");
        // The length counts two spaces, the eight characters of the object, the NUL and the last
        // space, 12 in all. Without it the conversion would stop at the NUL.
        QTest::newRow("NUL and outer spaces")
            << QString::fromUtf16(u"  {\"a\": 1}\0 ", 12) << QStringLiteral("{\"a\": 1}");
        // Ordinary spaces inside the text are kept, since removing them would also change keys
        // such as "a b".
        QTest::newRow("inner spaces stay")
            << QStringLiteral("{ \"a b\" : 1 }") << QStringLiteral("{ \"a b\" : 1 }");
    }
    void stringifyResult() {
        QFETCH(QString, raw);
        QFETCH(QString, clean);
        QCOMPARE(TerminalClient::stringifyResult(raw), clean);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestTerminalClient)
#include "tst_terminalClient.moc"
