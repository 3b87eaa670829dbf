// The WebSocket bridge, reached by real WebSocket and HTTP clients, forwarding to a scripted terminal.
#include "jsonTerminal/terminalBridge.h"
#include "jsonTerminal/terminalClient.h"
#include "support/consoleCapture.h"
#include "support/testMain.h"
#include "terminal/scriptedTerminal.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <memory>

using namespace tovira;
using tovira::test::frame;
using tovira::test::ScriptedTerminal;

namespace {

// A bridge wired to a scripted terminal through a real link. Members are built in the order they
// are declared: the terminal must already listen when the link asks for its port. They are
// destroyed the other way round, so the bridge goes before its link.
struct Rig {
    explicit Rig(QStringList origins = {})
        : bridge(0, std::move(origins)) {
        // Starting goes through the link, which makes it the one that the bridge forwards to.
        QVERIFY(link.startWebSocketServer(bridge));
    }
    // Port 0 was asked for, so the real port is known only once the bridge is listening.
    QUrl address() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(bridge.serverPort())); }

    ScriptedTerminal terminal;
    TerminalClient link{QStringLiteral("127.0.0.1"), terminal.port()};
    TerminalBridge bridge;
};

// A WebSocket client of the bridge that keeps every text it is sent.
struct Client {
    // The spy is attached before the socket opens, so a text that arrives before nextText() is
    // called is kept and not missed.
    explicit Client(const QString &origin = QString())
        : socket(origin)
        , texts(&socket, &QWebSocket::textMessageReceived) {}

    // Waits for either signal, so a refused handshake returns at once instead of after 5 s. The
    // socket's state then decides the result, since a disconnected signal also ends the wait.
    bool open(const QUrl &address) {
        QSignalSpy opened(&socket, &QWebSocket::connected);
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        socket.open(address);
        if (!QTest::qWaitFor([&] { return !opened.isEmpty() || !closed.isEmpty(); }, 5000))
            return false;
        return socket.state() == QAbstractSocket::ConnectedState;
    }
    // Hands out texts in the order they came, each one once. After 5 s without one it gives
    // "<nothing>", which no expected answer equals.
    QString nextText() {
        if (texts.isEmpty() && !texts.wait(5000))
            return QStringLiteral("<nothing>");
        return texts.takeFirst().at(0).toString();
    }

    QWebSocket socket;
    // Declared after the socket because it is built from the socket's address and watches its
    // signal.
    QSignalSpy texts;
};

} // namespace

class TestTerminalBridge : public QObject {
    Q_OBJECT
private slots:
    void listensOnLoopbackOnly() {
        Rig rig;
        QCOMPARE(rig.bridge.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    }

    void forwardsTextsToTheTerminalAndAnswersBack() {
        Rig rig;
        Client client;
        QVERIFY(client.open(rig.address()));
        // Sent on as it came, spaces and number forms included.
        const QByteArray request = R"({"method": "Purchase", "step": 0, "params": {"amount": 250.00}})";
        client.socket.sendTextMessage(QString::fromUtf8(request));
        // The bytes must match exactly: parsing and writing the text again could turn 250.00 into
        // another number form or drop the spaces.
        QCOMPARE(rig.terminal.nextRequest(), request);
        rig.terminal.write(
            frame(R"({"method":"Purchase","error":false,"params":{"rrn":"42","receipt":"ЧЕК"}})"));
        // On the way back only the receipt changes: its text is emptied while the other members
        // keep their values and order.
        QCOMPARE(client.nextText(),
                 QStringLiteral(R"({"method":"Purchase","error":false,"params":{"rrn":"42","receipt":""}})"));
    }

    // Covers text that does not parse, valid JSON of another type, and an empty message, which
    // must get an answer too.
    void refusesWhatIsNotAJsonObject_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "Purchase 250";
        QTest::newRow("an array") << R"([{"method":"Purchase"}])";
        QTest::newRow("a string") << R"("Purchase")";
        QTest::newRow("empty") << "";
        QTest::newRow("cut short") << R"({"method":"Purchase")";
    }
    void refusesWhatIsNotAJsonObject() {
        QFETCH(QString, text);
        Rig rig;
        Client client;
        QVERIFY(client.open(rig.address()));
        client.socket.sendTextMessage(text);
        QCOMPARE(client.nextText(), QStringLiteral(R"({"error":"Invalid JSON format"})"));
        // The bridge has to refuse by itself; a connection here would mean that bad input had
        // reached the terminal.
        QCOMPARE(rig.terminal.connectionsAccepted(), 0);
    }

    // The content would be accepted as a text message, so it is the binary kind alone that is
    // refused.
    void refusesBinaryMessages() {
        Rig rig;
        Client client;
        QVERIFY(client.open(rig.address()));
        client.socket.sendBinaryMessage(R"({"method":"Purchase","step":0,"params":{}})");
        QCOMPARE(client.nextText(), QStringLiteral(R"({"error":"Invalid JSON format"})"));
        QCOMPARE(rig.terminal.connectionsAccepted(), 0);
    }

    void plainHttpGets400() {
        Rig rig;
        QNetworkAccessManager http;
        // Declared after the manager so that it is destroyed first; a reply left to the manager
        // would be deleted twice.
        std::unique_ptr<QNetworkReply> reply(http.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(rig.bridge.serverPort())))));
        // The reply finishes from the event loop, which has not run since get(), so a spy attached
        // here still sees the signal.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QCOMPARE(reply->readAll(), QByteArray("WebSocket connections only"));
    }

    // Origins are compared without regard to letter case or a closing slash, but scheme, host and
    // port all count: 8081 is refused where 8080 is listed.
    void browserPagesNeedAListedOrigin_data() {
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("admitted");
        const QStringList till{QStringLiteral("http://127.0.0.1:8080")};
        // An empty list shuts out browser pages, not programs, which connect without an Origin
        // header.
        QTest::newRow("a local program sends no origin") << QStringList() << QString() << true;
        QTest::newRow("a page with no origins allowed") << QStringList() << "http://127.0.0.1:8080" << false;
        QTest::newRow("a listed page") << till << "http://127.0.0.1:8080" << true;
        QTest::newRow("listed, other letter case and a slash") << till << "HTTP://127.0.0.1:8080/" << true;
        QTest::newRow("another port") << till << "http://127.0.0.1:8081" << false;
        QTest::newRow("another site") << till << "https://shop.example" << false;
        // Browsers send the word "null" for pages without an origin of their own, such as
        // sandboxed ones.
        QTest::newRow("an opaque origin") << till << "null" << false;
    }
    void browserPagesNeedAListedOrigin() {
        QFETCH(QStringList, allowed);
        QFETCH(QString, origin);
        QFETCH(bool, admitted);
        Rig rig(allowed);
        Client client(origin);
        QCOMPARE(client.open(rig.address()), admitted);
        if (!admitted)
            return;
        // A completed handshake is not enough; an admitted client must also get a request through
        // and its answer back.
        client.socket.sendTextMessage(QStringLiteral(R"({"method":"Purchase","step":0,"params":{}})"));
        QVERIFY(!rig.terminal.nextRequest().isEmpty());
        rig.terminal.write(frame(R"({"params":{"rrn":"9"}})"));
        QCOMPARE(client.nextText(), QStringLiteral(R"({"params":{"rrn":"9","receipt":""}})"));
    }

    void twoClientsEachGetTheirOwnAnswer() {
        Rig rig;
        Client first;
        Client second;
        QVERIFY(first.open(rig.address()));
        QVERIFY(second.open(rig.address()));
        first.socket.sendTextMessage(
            QStringLiteral(R"({"method":"Purchase","step":0,"params":{"amount":"1.00"}})"));
        second.socket.sendTextMessage(
            QStringLiteral(R"({"method":"Purchase","step":0,"params":{"amount":"2.00"}})"));
        // The two clients' messages may arrive in either order, so each answer is chosen by the
        // amount in the request: "1.00" gets "first". Each is answered before the next is taken,
        // because requests on one link take turns.
        for (int i = 0; i < 2; ++i) {
            const QByteArray request = rig.terminal.nextRequest();
            const QByteArray rrn = request.contains("\"1.00\"") ? "first" : "second";
            rig.terminal.write(frame(R"({"params":{"rrn":")" + rrn + R"("}})"));
        }
        // Swapped answers would show here, as each client knows the rrn that belongs to its own
        // amount.
        QCOMPARE(first.nextText(), QStringLiteral(R"({"params":{"rrn":"first","receipt":""}})"));
        QCOMPARE(second.nextText(), QStringLiteral(R"({"params":{"rrn":"second","receipt":""}})"));
    }

    // Starting a bridge that already listens must succeed, keep its port and switch forwarding to
    // the newer link. The old terminal's connection count of 0 shows that nothing still goes
    // there.
    void startingAgainReusesTheRunningBridge() {
        Rig rig;
        const quint16 port = rig.bridge.serverPort();
        ScriptedTerminal newerTerminal;
        TerminalClient newerLink(QStringLiteral("127.0.0.1"), newerTerminal.port());
        QVERIFY(newerLink.startWebSocketServer(rig.bridge));
        QCOMPARE(rig.bridge.serverPort(), port);

        Client client;
        QVERIFY(client.open(rig.address()));
        client.socket.sendTextMessage(QStringLiteral(R"({"method":"Purchase","step":0,"params":{}})"));
        QVERIFY(!newerTerminal.nextRequest().isEmpty());
        newerTerminal.write(frame(R"({"params":{"rrn":"newer"}})"));
        QCOMPARE(client.nextText(), QStringLiteral(R"({"params":{"rrn":"newer","receipt":""}})"));
        QCOMPARE(rig.terminal.connectionsAccepted(), 0);
    }

    void anotherBridgeOnTheSamePortFailsAndSaysSo() {
        Rig rig;
        TerminalBridge second(rig.bridge.serverPort(), {});
        // In place before the start is tried, so the error line is caught.
        test::ConsoleCapture console;
        QVERIFY(!rig.link.startWebSocketServer(second));
        QVERIFY(console.anyContains(QStringLiteral("❌ WebSocket Server Error")));
        // The failed start used the first rig's link, and it must leave the bridge already running
        // untouched.
        QVERIFY(rig.bridge.isListening());
    }

    // The link is destroyed before any message is sent, so no terminal takes part. The bridge must
    // notice that and answer with the closed-connection error, as a client left without an answer
    // would wait on.
    void answersWhenItsLinkIsGone() {
        auto link = std::make_unique<TerminalClient>(QStringLiteral("127.0.0.1"), quint16(9));
        TerminalBridge bridge(0, {});
        QVERIFY(link->startWebSocketServer(bridge));
        link.reset();
        Client client;
        QVERIFY(client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(bridge.serverPort()))));
        client.socket.sendTextMessage(QStringLiteral(R"({"method":"Purchase","step":0,"params":{}})"));
        QCOMPARE(
            client.nextText(),
            QStringLiteral(
                "{\"error\":true,\"errorDescription\":\"❌ З'єднання з терміналом закрите без відповіді\"}"));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestTerminalBridge)
#include "tst_terminalBridge.moc"
