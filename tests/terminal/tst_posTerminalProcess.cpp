// The tovira-posterminal executable as the demo starts it, driven through the real terminal link.
#include "jsonTerminal/terminalClient.h"
#include "support/testMain.h"
#include "text/jsonText.h"

#include <QCoroTask>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <boost/json/object.hpp>

using namespace tovira;
using namespace std::chrono_literals;

namespace {

QString executable() {
    return QStringLiteral(TOVIRA_POSTERMINAL_EXE);
}

// A simulator process on a free loopback port, stopped when the test ends.
struct Simulator {
    // The port stays 0 when the process does not start, prints nothing within 10 s or prints some
    // other first line. A constructor cannot report that to the test, so each test checks the port
    // before it connects.
    explicit Simulator(const QStringList &arguments = {}) {
        // Standard error passes through to the test's own, which leaves standard output to be read
        // for the port line.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(executable(), QStringList{"--port", "0"} + arguments);
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return;
        const QByteArray line = process.readLine().trimmed();
        static const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"));
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(line));
        if (match.hasMatch())
            port = quint16(match.captured(1).toUInt());
    }
    // The wait lasts at most QProcess's default of 30 s; a process still running after that is
    // killed when the member is destroyed.
    ~Simulator() {
        process.terminate();
        process.waitForFinished();
    }

    QProcess process;
    quint16 port = 0;
};

// Amounts travel as strings, so "250.00" keeps its two decimals. A purchase leaves rrn null; a
// refund passes the rrn of the purchase it gives back.
boost::json::object request(const char *method, const char *amount, boost::json::value rrn = nullptr) {
    boost::json::object params{{"amount", amount}, {"discount", "0.0"}, {"rrn", std::move(rrn)}};
    return {{"method", method}, {"step", 0}, {"params", std::move(params)}};
}

// Runs the event loop until the link has an answer. An answer that is no JSON object becomes
// {"unreadable": true}, so later lookups give "<missing>" and the comparison fails with a readable
// value.
boost::json::object ask(TerminalClient &link, boost::json::object message) {
    const QString answer = QCoro::waitFor(link.sendJsonWithResponse(std::move(message)));
    const auto parsed = json::parse(answer.toStdString());
    return parsed && parsed->is_object() ? parsed->get_object() : boost::json::object{{"unreadable", true}};
}

// A string comes back as its contents and any other value as its JSON text, so the boolean false
// compares equal to "false". An absent member gives "<missing>", which keeps it apart from one
// that is present and empty.
QString text(const boost::json::object &object, const char *key) {
    const boost::json::value *value = object.if_contains(key);
    if (!value)
        return QStringLiteral("<missing>");
    return value->is_string() ? QString::fromUtf8(value->get_string().c_str())
                              : QString::fromStdString(json::write(*value, json::KeyOrder::AsStored));
}

QString param(const boost::json::object &answer, const char *key) {
    const boost::json::value *params = answer.if_contains("params");
    return params && params->is_object() ? text(params->get_object(), key) : QStringLiteral("<no params>");
}

// Without params the result is an empty object. Tests that then use at("purchases") or
// at("refunds") get an exception instead of a count of zero.
boost::json::object ledger(TerminalClient &control) {
    const boost::json::object answer = ask(control, {{"method", "Simulator.ledger"}});
    const boost::json::value *params = answer.if_contains("params");
    return params && params->is_object() ? params->get_object() : boost::json::object();
}

// The tests expect 0 or 1 purchases, so 999 for an unreadable ledger can never pass as "nothing
// booked".
std::size_t purchasesBooked(TerminalClient &control) {
    const boost::json::object books = ledger(control);
    const boost::json::value *purchases = books.if_contains("purchases");
    return purchases && purchases->is_array() ? purchases->get_array().size() : 999;
}

// The acquirer members of an approval that the till copies into its card payment.
constexpr std::pair<const char *, const char *> acquirerFormats[] = {
    {"rrn", "^\\d{12}$"},
    {"pan", "^\\d{6}\\*{6}\\d{4}$"},
    {"approvalCode", "^\\d{6}$"},
    {"date", "^\\d\\d\\.\\d\\d\\.\\d{4}$"},
    {"time", "^\\d\\d:\\d\\d:\\d\\d$"},
};

// Waits for the simulator's answer, so the new mode is in force before the caller sends its next
// request.
void setMode(TerminalClient &control, boost::json::object params) {
    const boost::json::object answer =
        ask(control, {{"method", "Simulator.mode"}, {"params", std::move(params)}});
    QCOMPARE(text(answer, "error"), QStringLiteral("false"));
}

} // namespace

// Each test starts its own simulator, so the ledger begins empty and a mode set by one test cannot
// reach the next.
class TestPosTerminalProcess : public QObject {
    Q_OBJECT
private slots:
    // Follows one payment through its life: approved, refunded in full by its rrn, then refused a
    // further refund, with the ledger checked last.
    void purchaseThenRefundByRrn() {
        Simulator simulator;
        QVERIFY(simulator.port != 0);
        TerminalClient link(QStringLiteral("127.0.0.1"), simulator.port);

        const boost::json::object purchase = ask(link, request("Purchase", "250.00"));
        QCOMPARE(text(purchase, "error"), QStringLiteral("false"));
        QCOMPARE(text(purchase, "method"), QStringLiteral("Purchase"));
        QCOMPARE(param(purchase, "bankAcquirer"), QStringLiteral("ПриватБанк"));
        QCOMPARE(param(purchase, "terminalId"), QStringLiteral("S1A00001"));
        // An absent receipt would read "<missing>", so this asks for a member that is there and
        // empty.
        QCOMPARE(param(purchase, "receipt"), QString());
        QVERIFY(!param(purchase, "paymentSystem").isEmpty());
        // The key is the failure message, so a mismatch names the member that has the wrong form.
        for (const auto &[key, pattern] : acquirerFormats)
            QVERIFY2(QRegularExpression(QLatin1String(pattern)).match(param(purchase, key)).hasMatch(), key);
        const QString rrn = param(purchase, "rrn");

        const boost::json::object refund =
            ask(link, request("Refund", "250.00", boost::json::string(rrn.toStdString())));
        QCOMPARE(text(refund, "error"), QStringLiteral("false"));
        QCOMPARE(text(refund, "method"), QStringLiteral("Refund"));
        QCOMPARE(param(refund, "pan"), param(purchase, "pan"));
        // The refund is a transaction with its own rrn; the ledger ties it to the purchase through
        // purchaseRrn.
        QVERIFY(param(refund, "rrn") != rrn);

        // Nothing is left to give back.
        const boost::json::object again =
            ask(link, request("Refund", "1.00", boost::json::string(rrn.toStdString())));
        // All 250.00 of the purchase has been returned, so even 1.00 is more than the remainder.
        QCOMPARE(text(again, "error"), QStringLiteral("true"));

        // The refused attempt must leave no trace: still one purchase with 250.00 refunded, and
        // one refund.
        const boost::json::object books = ledger(link);
        const auto &purchases = books.at("purchases").as_array();
        const auto &refunds = books.at("refunds").as_array();
        QCOMPARE(purchases.size(), std::size_t(1));
        QCOMPARE(text(purchases[0].as_object(), "rrn"), rrn);
        QCOMPARE(text(purchases[0].as_object(), "amount"), QStringLiteral("250.00"));
        QCOMPARE(text(purchases[0].as_object(), "refunded"), QStringLiteral("250.00"));
        QCOMPARE(refunds.size(), std::size_t(1));
        QCOMPARE(text(refunds[0].as_object(), "purchaseRrn"), rrn);
    }

    // The number has the twelve digits of a normal rrn but belongs to no purchase of this fresh
    // process. The refusal must also leave the list of refunds empty.
    void refundOfAnUnknownPurchaseIsRefused() {
        Simulator simulator;
        QVERIFY(simulator.port != 0);
        TerminalClient link(QStringLiteral("127.0.0.1"), simulator.port);
        const boost::json::object refund = ask(link, request("Refund", "10.00", "999999999999"));
        QCOMPARE(text(refund, "error"), QStringLiteral("true"));
        QCOMPARE(ledger(link).at("refunds").as_array().size(), std::size_t(0));
    }

    void declineChargesNothing() {
        Simulator simulator;
        QVERIFY(simulator.port != 0);
        TerminalClient link(QStringLiteral("127.0.0.1"), simulator.port);
        // With times at 1 the first purchase is declined and the second one, for the same amount,
        // is approved, so the booked count goes from 0 to 1.
        setMode(link, {{"mode", "decline"}, {"code", "1005"}, {"times", 1}});
        const boost::json::object declined = ask(link, request("Purchase", "99.90"));
        QCOMPARE(text(declined, "error"), QStringLiteral("true"));
        QCOMPARE(text(declined, "errorDescription"), QStringLiteral("Немає паперу в принтері"));
        QCOMPARE(purchasesBooked(link), std::size_t(0));
        // The counted refusal is spent; the next card goes through.
        QCOMPARE(text(ask(link, request("Purchase", "99.90")), "error"), QStringLiteral("false"));
        QCOMPARE(purchasesBooked(link), std::size_t(1));
    }

    // The same refusal as through Simulator.mode, but set by start arguments, so it holds from the
    // first request without any control message.
    void declineFromTheCommandLine() {
        Simulator simulator({"--mode", "decline", "--code", "1003"});
        QVERIFY(simulator.port != 0);
        TerminalClient link(QStringLiteral("127.0.0.1"), simulator.port);
        QCOMPARE(text(ask(link, request("Purchase", "5.00")), "errorDescription"),
                 QStringLiteral("Лог транзакцій заповнений. Потрібно закрити зміну"));
    }

    // Each row gives the simulator's mode, whether it books the purchase all the same, the error
    // text the till gets and the number of purchases in the ledger afterwards.
    void faultyAnswers_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("charge");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("booked");
        const QString busy =
            QStringLiteral("⚠️ Пристрій зайнято. Cпробуйте пізніше");
        const QString timeout = QStringLiteral("❌ Тайм-аут: Відсутня відповідь від терміналу");
        const QString closed = QStringLiteral("❌ З'єднання з терміналом закрите без відповіді");
        const QString notJson = QStringLiteral("⚠️ Помилка отримання даних: ") +
                                QStringLiteral("відповідь терміналу не є об'єктом JSON");
        QTest::newRow("busy") << "busy" << false << busy << 0;
        QTest::newRow("silent") << "silent" << false << timeout << 0;
        // The till sees the same time-out text as in the row above, yet one purchase is booked: a
        // time-out alone does not tell whether the card was charged.
        QTest::newRow("silent, charged") << "silent" << true << timeout << 1;
        QTest::newRow("closes mid-answer") << "close" << false << closed << 0;
        QTest::newRow("not JSON") << "garbage" << false << notJson << 0;
        // A split answer is still an approval, so its errorDescription must be present and empty.
        QTest::newRow("split, approved") << "split" << false << QString() << 1;
    }
    void faultyAnswers() {
        QFETCH(QString, mode);
        QFETCH(bool, charge);
        QFETCH(QString, description);
        QFETCH(int, booked);
        Simulator simulator;
        QVERIFY(simulator.port != 0);
        // A connection of its own for control messages, because several rows end with the
        // purchase's link being closed.
        TerminalClient control(QStringLiteral("127.0.0.1"), simulator.port);
        setMode(control,
                {{"mode", boost::json::string(mode.toStdString())}, {"charge", charge}, {"times", 1}});

        // The second limit bounds the wait for an answer; 500 ms keeps the silent rows short.
        TerminalClient link(QStringLiteral("127.0.0.1"), simulator.port, TerminalLimits{5s, 500ms});
        const boost::json::object answer = ask(link, request("Purchase", "12.34"));
        QCOMPARE(text(answer, "errorDescription"), description);
        if (mode == QLatin1String("split"))
            QCOMPARE(param(answer, "bankAcquirer"), QStringLiteral("ПриватБанк"));
        // Read over the control link, so the count is available even after the purchase failed.
        QCOMPARE(purchasesBooked(control), std::size_t(booked));
    }

    // Each row spoils one option and names the option that the error message has to mention.
    void rejectsBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("unknown mode") << QStringList{"--mode", "explode"} << QByteArray("--mode");
        QTest::newRow("short code") << QStringList{"--code", "12"} << QByteArray("--code");
        QTest::newRow("port not a number") << QStringList{"--port", "two"} << QByteArray("--port");
        QTest::newRow("not an address")
            << QStringList{"--address", "terminal.local"} << QByteArray("--address");
    }
    void rejectsBadArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, named);
        QProcess simulator;
        simulator.start(executable(), arguments);
        QVERIFY(simulator.waitForFinished());
        // The process must end by itself with code 2; one that accepted the argument would go on
        // listening and fail the wait above.
        QCOMPARE(simulator.exitCode(), 2);
        QVERIFY(simulator.readAllStandardError().contains(named));
    }
};

// Defines runTest() with a QCoreApplication and registers it during static initialisation, before
// main() looks up the name. The .moc include below is needed because the Q_OBJECT class is
// declared in a .cpp file.
TOVIRA_TEST_GUILESS_MAIN(TestPosTerminalProcess)
#include "tst_posTerminalProcess.moc"
