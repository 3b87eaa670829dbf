// The card payment on the POS terminal from the payment screen's pay button to the check: a real
// simulated terminal and a real local back office, both in-process on free loopback ports.
#include "fixtures/cartFixture.h"
#include "fixtures/journalClock.h"
#include "fixtures/tillFixture.h"
#include "jsonTerminal/terminalBridge.h"
#include "openPayments/openPaymentsActivityState.h"
#include "payment/paymentActivityState.h"
#include "payment/posTerminalPrivat/posTerminalPrivat.h"
#include "posterminal/simulatedTerminal.h"
#include "road/tillSecrets.h"
#include "sales/cardLedger.h"
#include "sales/saleJournal.h"
#include "sales/salesOperations.h"
#include "support/testMain.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <boost/json/array.hpp>
#include <memory>

using namespace tovira;
using backoffice::Failure;

namespace {

using Kind = Failure::Kind;

const QString cardKey = QStringLiteral("2"); // "Картка (POS-термінал)" of the demo shop
const QString cashKey = QStringLiteral("1");

// A card payment entry's acquirer keys, each with the member of the terminal's approval it carries.
const QList<std::pair<QString, QString>> acquirerEntryKeys{
    {"name", "paymentSystem"},  {"acquirenm", "bankAcquirer"},
    {"acquiretransid", "rrn"},  {"epzdetails", "pan"},
    {"authcd", "approvalCode"}, {"deviceid", "terminalId"},
    {"date", "date"},           {"time", "time"},
};

bool isLoopback(const QString &host) {
    return QHostAddress(host).isLoopback();
}

// The "q" the last request to `operation` carried, read back from its signed token.
QJsonObject lastSent(const RequestLog &log, const QString &operation) {
    QJsonObject found;
    for (const QUrl &url : log.urls) {
        if (!url.path().endsWith(operation))
            continue;
        const QString token = QUrlQuery(url).queryItemValue("j");
        const QByteArray claims =
            QByteArray::fromBase64(token.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
        found = QJsonDocument::fromJson(claims).object().value("q").toObject();
    }
    return found;
}

int sentCount(const RequestLog &log, const QString &operation) {
    return int(log.operations.count(operation));
}

// The day's checks of that kind at the back office, read as the till's history does.
int checksOfToday(ToviraAPI &api, const QString &kind) {
    const auto sales = QCoro::waitFor(getSales(api, {{"limit", "1"}, {"offset", "1"}}));
    if (!sales)
        return -1;
    return int(std::count_if(sales->data.begin(), sales->data.end(),
                             [&](const Sale &sale) { return sale.operation_type == kind; }));
}

QJsonArray ledgerList(const posterminal::SimulatedTerminal &terminal, const char *which) {
    const std::string text = json::write(terminal.ledger().toJson(), json::KeyOrder::AsStored);
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object().value(which).toArray();
}

// A member of the first transaction of the ledger's list `which`.
QString firstBooked(const posterminal::SimulatedTerminal &terminal, const char *which, const char *key) {
    return ledgerList(terminal, which).at(0).toObject().value(QLatin1String(key)).toString();
}

// Stands between the till and the terminal on a loopback port of its own and keeps every frame the
// terminal answered, as it went on the wire.
class TerminalTap {
public:
    explicit TerminalTap(quint16 terminalPort)
        : m_terminalPort(terminalPort) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { relayWaiting(); });
    }
    quint16 port() const { return m_server.serverPort(); }

    // The "params" of every answer the terminal gave to `method`.
    QList<QJsonObject> answersTo(const QString &method) const {
        QList<QJsonObject> answers;
        for (const QByteArray &frame : m_frames) {
            const QJsonObject answer = QJsonDocument::fromJson(frame).object();
            if (answer.value("method").toString() == method)
                answers.append(answer.value("params").toObject());
        }
        return answers;
    }

private:
    void relayWaiting() {
        while (QTcpSocket *till = m_server.nextPendingConnection()) {
            auto *terminal = new QTcpSocket(till);
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(till, &QTcpSocket::readyRead, terminal,
                             [till, terminal] { terminal->write(till->readAll()); });
            QObject::connect(terminal, &QTcpSocket::readyRead, till, [this, till, terminal, pending] {
                const QByteArray bytes = terminal->readAll();
                till->write(bytes);
                keepFrames(*pending, bytes);
            });
            QObject::connect(terminal, &QTcpSocket::disconnected, till, &QTcpSocket::disconnectFromHost);
            QObject::connect(till, &QTcpSocket::disconnected, terminal, &QTcpSocket::disconnectFromHost);
            terminal->connectToHost(QHostAddress::LocalHost, m_terminalPort);
        }
    }
    // Each answer ends with a NUL byte; a frame may come in pieces.
    void keepFrames(QByteArray &pending, const QByteArray &bytes) {
        pending += bytes;
        for (qsizetype end = pending.indexOf('\0'); end >= 0; end = pending.indexOf('\0')) {
            m_frames.append(pending.left(end));
            pending.remove(0, end + 1);
        }
    }

    quint16 m_terminalPort;
    QTcpServer m_server;
    QList<QByteArray> m_frames;
};

boost::json::object modeParams(const QString &mode, const QString &code = "1001", bool charge = false) {
    return {{"mode", mode.toStdString()}, {"code", code.toStdString()}, {"charge", charge}, {"times", 1}};
}

} // namespace

class TestPosTerminalPrivat : public QObject {
    Q_OBJECT
private slots:
    void init() {
        console = std::make_unique<test::SecretWatch>();
        shop = std::make_unique<DashboardFixture>();
        folder = std::make_unique<QTemporaryDir>();
        journal = std::make_unique<SaleJournal>(folder->filePath("sales"));
        cards = std::make_unique<CardLedger>(folder->filePath("cards"));
        terminal = std::make_unique<posterminal::SimulatedTerminal>(posterminal::SimulatorOptions{});
        const quint16 port = terminal->listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        Settings &settings = shop->till.settings;
        settings.terminalHost = QStringLiteral("127.0.0.1");
        settings.terminalPort = port;
        settings.bridgePort = 0;
        // Nothing here may dial past this machine, the release's terminal address least of all.
        QVERIFY(isLoopback(settings.terminalHost));
        bridge = std::make_unique<TerminalBridge>(0, QStringList());
        // Short waits: the silent terminal is given up on quickly.
        flow = std::make_unique<PosTerminalPrivat>(
            shop->till.context, *bridge,
            TerminalLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)});
        modules = std::make_unique<AcquiringModules>();
        modules->add(PosTerminalPrivat::moduleName(), *flow);
        shop->till.context.saleJournal = journal.get();
        shop->till.context.cardLedger = cards.get();
        shop->till.context.acquiring = modules.get();
        QVERIFY(shop->signIn());
        QVERIFY(loaded = shop->openLoaded());
    }
    void cleanup() {
        // Whatever the terminal did, nothing written to the console gives away a secret.
        if (!QTest::currentTestFailed())
            test::verifyNoSecretLogged(*console, shop->till);
        loaded.reset();
        modules.reset();
        flow.reset();
        bridge.reset();
        terminal.reset();
        journal.reset();
        cards.reset();
        shop.reset();
        console.reset();
    }

    // The user load started the standing link to the terminal of the settings and the bridge.
    void userLoadStartsStandingLinkAndBridge() {
        QVERIFY(flow->standingLink());
        QCOMPARE(flow->standingLink()->host(), "127.0.0.1");
        QCOMPARE(flow->standingLink()->port(), shop->till.settings.terminalPort);
        QVERIFY(bridge->isListening());
        QCOMPARE(bridge->link(), flow->standingLink());

        // A second sign-in: the running bridge goes on, over the new link.
        const quint16 bridgePort = bridge->serverPort();
        const TerminalClient *first = flow->standingLink();
        auto again = shop->till.dashboard(true);
        again->start();
        QVERIFY(QTest::qWaitFor([&] { return flow->standingLink() != first; }));
        QVERIFY(flow->standingLink());
        QCOMPARE(bridge->serverPort(), bridgePort);
        QCOMPARE(bridge->link(), flow->standingLink());
    }

    // Cash and card: the card is charged its own amount, and only its entry gets the approval's keys,
    // each the value the terminal answered.
    void approvedPurchaseFillsCardEntryOnly() {
        auto state = cardSale(true);
        QVERIFY(state);
        TerminalTap tap(quint16(shop->till.settings.terminalPort));
        shop->till.settings.terminalPort = tap.port();

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.size(), 0);
        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        const QJsonArray purchases = ledgerList(*terminal, "purchases");
        QCOMPARE(purchases.size(), 1);
        // The sale map as it went: the card entry carries the eight keys of the approval, the cash
        // entry none of them.
        const QJsonArray entries = QJsonDocument::fromJson(issuedSale().value("payments").toUtf8()).array();
        QCOMPARE(entries.size(), 2);
        const QJsonObject cash = entries[0].toObject();
        const QJsonObject card = entries[1].toObject();
        QCOMPARE(card.value("label").toString(), "Картка (POS-термінал)");
        QCOMPARE(purchases.at(0).toObject().value("amount").toString(), card.value("value").toString());
        const QList<QJsonObject> approvals = tap.answersTo("Purchase");
        QCOMPARE(approvals.size(), 1);
        const QJsonObject &approval = approvals[0];
        QCOMPARE(approval.value("rrn").toString(), purchases.at(0).toObject().value("rrn").toString());
        // And on the wire, under the payment's "paysys" (which has no date and time).
        const QJsonArray sent = lastSent(shop->till.network, "rro/sale").value("payments").toArray();
        QCOMPARE(sent.size(), 2);
        for (const auto &[key, member] : acquirerEntryKeys) {
            const QString answered = approval.value(member).toString();
            QVERIFY2(!answered.isEmpty(), qPrintable(member));
            QCOMPARE(card.value(key).toString(), answered);
            QVERIFY2(!cash.contains(key), qPrintable(key));
            if (key != u"date" && key != u"time") {
                QCOMPARE(sent[1]["paysys"][key].toString(), answered);
                QCOMPARE(sent[0]["paysys"][key].toString(), "");
            }
        }
        // The issued check carries them back, for its receipt.
        const Check check = shop->till.navigator.steps.last().args.value<CompleteArgs>().check;
        QCOMPARE(std::count_if(check.payments.cbegin(), check.payments.cend(),
                               [&](const Payment &payment) {
                                   return payment.acquiretransid == card.value("acquiretransid").toString() &&
                                          payment.authcd == card.value("authcd").toString();
                               }),
                 1);
        QCOMPARE(checksOfToday(shop->till.api, "Продажа"), 1);
        QVERIFY(cards->open().isEmpty());
        // The payment's own link is closed once its answer is in.
        QVERIFY(flow->paymentLink() && !flow->paymentLink()->isConnected());
    }

    // A card check refunded: "Refund" names the purchase by its RRN, and the refund is issued.
    void refundSendsTheRefundedRrn() {
        auto sale = cardSale(false);
        QVERIFY(sale);
        QCoro::waitFor(sale->submit());
        const Check check = shop->till.navigator.steps.last().args.value<CompleteArgs>().check;
        const QString rrn = firstBooked(*terminal, "purchases", "rrn");
        QVERIFY(!rrn.isEmpty());

        fillCart();
        shop->till.config.sale.startRefund({check.guid, check.ordertaxnum, rrn});
        auto refund = payWithCard(false);
        QVERIFY(refund);
        QCoro::waitFor(refund->submit());

        QCOMPARE(shop->till.dialogs.shown.size(), 0);
        const QJsonArray refunds = ledgerList(*terminal, "refunds");
        QCOMPARE(refunds.size(), 1);
        QCOMPARE(refunds.at(0).toObject().value("purchaseRrn").toString(), rrn);
        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(checksOfToday(shop->till.api, "Возврат"), 1);
    }

    // Whatever the terminal or the link says against the payment is shown under "Термінал"; nothing
    // is charged or submitted, and the cashier stays on the payment screen. A request whose answer
    // never came may have charged the card all the same: the card ledger keeps it open.
    void terminalRefusalIsShownAndNothingSubmitted_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("flagged");
        const auto row = [](const char *name, const char *mode, const char *code, bool unreachable,
                            const char *message, bool flagged = false) {
            QTest::newRow(name) << QString(mode) << QString(code) << unreachable << QString(message)
                                << flagged;
        };
        row("cancelled", "decline", "1001", false, "Транзакція скасована");
        row("no host", "decline", "1004", false, "Немає з'єднання з хостом");
        row("busy", "busy", "1001", false,
            "⚠️ Пристрій зайнято. Cпробуйте пізніше");
        row("silent", "silent", "1001", false, "❌ Тайм-аут: Відсутня відповідь від терміналу", true);
        row("closed mid-answer", "close", "1001", false, "❌ З'єднання з терміналом закрите без відповіді",
            true);
        // The reason after the colon is the link's own.
        row("not JSON", "garbage", "1001", false,
            "⚠️ Помилка отримання даних: ", true);
        row("unreachable", "approve", "", true,
            "❌ Переконайтесь, що термінал у режимі 'Касове суміщення', підключений до мережі і його IP: "
            "127.0.0.1");
    }
    void terminalRefusalIsShownAndNothingSubmitted() {
        QFETCH(QString, mode);
        QFETCH(QString, code);
        QFETCH(bool, unreachable);
        QFETCH(QString, message);
        QFETCH(bool, flagged);
        if (unreachable)
            shop->till.settings.terminalPort = closedPort();
        else
            setTerminalMode(mode, code);
        if (QTest::currentTestFailed())
            return;
        auto state = cardSale(false);
        QVERIFY(state);

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.size(), 1);
        QCOMPARE(shop->till.dialogs.shown[0].title, "Термінал");
        const QString shown = shop->till.dialogs.shown[0].message;
        QVERIFY2(shown == message ||
                     (message.endsWith(u": ") && shown.startsWith(message) && shown.size() > message.size()),
                 qPrintable(shown));
        QCOMPARE(sentCount(shop->till.network, "rro/sale"), 0);
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 0);
        QVERIFY(journal->unresolved().isEmpty());
        QCOMPARE(cards->open().size(), flagged ? 1 : 0);
        if (flagged)
            QCOMPARE(int(cards->open()[0].state), int(CardAttempt::State::Unanswered));
        QVERIFY(!state->loading());
        QCOMPARE(shop->till.navigator.steps.size(), 0);
    }

    // The terminal approves, then the sale does not go through: the approval is kept, and the sale
    // goes on with it, on the same screen or on a new one after a restart, never charging again.
    // One charge, one check.
    void approvedCardIsChargedOnceWhateverFails_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<int>("presses");
        QTest::newRow("refused, pressed again") << int(Kind::ErrorWithMessage) << false << 2;
        QTest::newRow("refused, after a restart") << int(Kind::ErrorWithMessage) << true << 2;
        QTest::newRow("answer lost, found") << int(Kind::DropAfter) << false << 1;
        QTest::newRow("server error, pressed again") << int(Kind::HttpError) << false << 2;
    }
    void approvedCardIsChargedOnceWhateverFails() {
        QFETCH(int, failure);
        QFETCH(bool, restart);
        QFETCH(int, presses);
        shop->server.failNext("rro/sale", Failure{Kind(failure)});
        auto state = cardSale(true);
        QVERIFY(state);

        for (int press = 0; press < presses; ++press) {
            // A server error may still be a check on its way: the next press finds the sale
            // unresolved until the back office's time for it has passed.
            if (press > 0)
                QVERIFY(backdateSending(*journal, 3600));
            if (press > 0 && restart)
                state = restarted();
            QVERIFY(state);
            QCoro::waitFor(state->submit());
            QVERIFY(!state->loading());
            QCOMPARE(ledgerList(*terminal, "purchases").size(), 1);
        }

        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(checksOfToday(shop->till.api, "Продажа"), 1);
        QVERIFY(cards->open().isEmpty());
        const QJsonArray sent = lastSent(shop->till.network, "rro/sale").value("payments").toArray();
        QCOMPARE(sent[1]["paysys"]["acquiretransid"].toString(), firstBooked(*terminal, "purchases", "rrn"));
    }

    // The terminal charged the card but its answer was lost: paying the same sale again first asks
    // the cashier (after a restart too), and only a "Так" charges again. The first charge stays
    // open in the card ledger.
    void lostAnswerAsksBeforeChargingAgain_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("restart");
        QTest::newRow("silent") << "silent" << false;
        QTest::newRow("closed mid-answer") << "close" << false;
        QTest::newRow("not JSON") << "garbage" << false;
        QTest::newRow("silent, then a restart") << "silent" << true;
    }
    void lostAnswerAsksBeforeChargingAgain() {
        QFETCH(QString, mode);
        QFETCH(bool, restart);
        setTerminalMode(mode, "1001", true);
        if (QTest::currentTestFailed())
            return;
        auto state = cardSale(false);
        QVERIFY(state);
        QCoro::waitFor(state->submit());
        QCOMPARE(shop->till.dialogs.shown.last().title, "Термінал");
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 1);
        if (restart)
            QVERIFY(state = restarted(false));

        shop->till.dialogs.answers = {false};
        QCoro::waitFor(state->submit());
        QCOMPARE(shop->till.dialogs.shown.last().title, "Картку могло бути оплачено");
        QVERIFY(shop->till.dialogs.shown.last().twoButtons);
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 1);
        QCOMPARE(sentCount(shop->till.network, "rro/sale"), 0);

        shop->till.dialogs.answers = {true};
        QCoro::waitFor(state->submit());
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 2);
        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        const QList<CardAttempt> flagged = cards->open();
        QCOMPARE(flagged.size(), 1);
        QCOMPARE(int(flagged[0].state), int(CardAttempt::State::Unanswered));
        QCOMPARE(num::centsText(flagged[0].cents), firstBooked(*terminal, "purchases", "amount"));
    }

    // The terminal is never asked for a charge the card ledger could not record first.
    void cardIsNotAskedWithoutTheJournal_data() {
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("no journal") << false;
        QTest::newRow("journal cannot be written") << true;
    }
    void cardIsNotAskedWithoutTheJournal() {
        QFETCH(bool, unwritable);
        // A file where the journal's folder should be: nothing can be written under it.
        const QString blocked = folder->filePath("blocked");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        CardLedger broken(blocked + "/cards");
        shop->till.context.cardLedger = unwritable ? &broken : nullptr;
        auto state = cardSale(false);
        QVERIFY(state);

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.size(), 1);
        QCOMPARE(shop->till.dialogs.shown[0].message,
                 "Журнал продажів каси недоступний: картку не оплачено.");
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 0);
        QCOMPARE(sentCount(shop->till.network, "rro/sale"), 0);
        QVERIFY(!state->loading());
    }

    // Once the card is approved the overlay stays until the sale has answered: a second press on the
    // way charges nothing and sends nothing.
    void overlayStaysUntilTheSaleAnswers() {
        shop->server.failNext("rro/sale", Failure::delay(1500));
        auto state = cardSale(false);
        QVERIFY(state);

        state->pay();
        QVERIFY(QTest::qWaitFor([&] { return sentCount(shop->till.network, "rro/sale") == 1; }));
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 1);
        QVERIFY(state->loading());
        state->pay();
        QVERIFY(QTest::qWaitFor([&] { return !state->loading(); }, 10000));

        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 1);
        QCOMPARE(sentCount(shop->till.network, "rro/sale"), 1);
    }

    // Leaving the payment screen while the card is charged and no check was issued asks first; the
    // journal keeps the charge either way.
    void leavingWithChargedCardAsksFirst() {
        shop->server.failNext("rro/sale", Failure{Kind::ErrorWithMessage});
        auto state = cardSale(false);
        QVERIFY(state);
        QCoro::waitFor(state->submit());
        QCOMPARE(shop->till.dialogs.shown.last().title, "Помилка передачі даних.");
        const QString rrn = firstBooked(*terminal, "purchases", "rrn");

        shop->till.dialogs.answers = {false};
        QCoro::waitFor(state->leave());
        QCOMPARE(shop->till.dialogs.shown.last().title, "Картку вже оплачено");
        QVERIFY(shop->till.dialogs.shown.last().twoButtons);
        QVERIFY(shop->till.dialogs.shown.last().message.contains(rrn));
        QVERIFY(!state->closed());

        shop->till.dialogs.answers = {true};
        QCoro::waitFor(state->leave());
        QVERIFY(state->closed());
        QCOMPARE(shop->till.navigator.steps.last().move, RecordingNavigator::Move::Pop);
        QCOMPARE(cards->open().size(), 1);
        QCOMPARE(cards->open()[0].reference, rrn);
    }

    // A charge left open when its sale was cancelled belongs to that sale alone: the next customer
    // buying the very same goods the same way is charged on the terminal and gets a check of their
    // own card, and the first charge stays open for the shop to settle.
    void openChargeIsNeverGivenToTheNextSale() {
        shop->server.failNext("rro/sale", Failure{Kind::ErrorWithMessage});
        auto first = cardSale(false);
        QVERIFY(first);
        QCoro::waitFor(first->submit());
        const QString firstRrn = firstBooked(*terminal, "purchases", "rrn");
        shop->till.dialogs.answers = {true};
        QCoro::waitFor(first->leave());
        QVERIFY(first->closed());
        shop->till.config.clearCart(); // "Відмінити чек"

        auto next = cardSale(false);
        QVERIFY(next);
        QCoro::waitFor(next->submit());

        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        const QJsonArray purchases = ledgerList(*terminal, "purchases");
        QCOMPARE(purchases.size(), 2);
        const QString nextRrn = purchases.at(1).toObject().value("rrn").toString();
        QVERIFY(nextRrn != firstRrn);
        const QJsonArray sent = lastSent(shop->till.network, "rro/sale").value("payments").toArray();
        QCOMPARE(sent[0]["paysys"]["acquiretransid"].toString(), nextRrn);
        QCOMPARE(cards->open().size(), 1);
        QCOMPARE(cards->open()[0].reference, firstRrn);
    }

    // The sale keeps its identity however its map is built again: paying it once more after the
    // office refused it takes the approval, with no question and no second charge.
    void sameSaleRebuiltKeepsItsApproval() {
        shop->server.failNext("rro/sale", Failure{Kind::ErrorWithMessage});
        auto state = cardSale(false);
        QVERIFY(state);
        QCoro::waitFor(state->submit());
        shop->till.dialogs.answers = {true};
        QCoro::waitFor(state->leave());
        QVERIFY(state->closed());

        auto again = payWithCard(false);
        QVERIFY(again);
        QCoro::waitFor(again->submit());

        QCOMPARE(shop->till.navigator.steps.last().id, ScreenId::Complete);
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 1);
        QVERIFY(cards->open().isEmpty());
    }

    // A card approved for the sale stops it being paid another way until the approval is settled.
    void openApprovalBlocksPayingAnotherWay() {
        shop->server.failNext("rro/sale", Failure{Kind::ErrorWithMessage});
        auto state = cardSale(false);
        QVERIFY(state);
        QCoro::waitFor(state->submit());
        state->removePayType(cardKey);
        state->selectPayType(cashKey);
        QVERIFY(state->canPay());

        QCoro::waitFor(state->submit());

        QCOMPARE(shop->till.dialogs.shown.last().title, "Оплату карткою не завершено");
        QCOMPARE(sentCount(shop->till.network, "rro/sale"), 1);
        QCOMPARE(cards->open().size(), 1);
    }

    // "Незавершені оплати": an approval left open is given back on the terminal and leaves the list;
    // one issued with its approval leaves it with a check; a request never answered is settled by
    // hand, its note kept.
    void settleScreenSettlesEachKind_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("refunded on the terminal") << "refund";
        QTest::newRow("issued with its approval") << "issue";
        QTest::newRow("never answered, found in the report") << "by hand";
    }
    void settleScreenSettlesEachKind() {
        QFETCH(QString, how);
        if (how == u"by hand")
            setTerminalMode("silent", "1001", true);
        else
            shop->server.failNext("rro/sale", Failure{Kind::ErrorWithMessage});
        if (QTest::currentTestFailed())
            return;
        auto state = cardSale(false);
        QVERIFY(state);
        QCoro::waitFor(state->submit());
        const QString rrn = firstBooked(*terminal, "purchases", "rrn");
        if (how == u"by hand")
            setTerminalMode("approve", "1001");
        OpenPaymentsActivityState open(shop->till.context);
        open.start();
        QCOMPARE(open.items().size(), 1);
        using Action = OpenPaymentsActivityState::Action;
        const QList<Action> expected = how == u"by hand"
                                           ? QList<Action>{Action::FoundInReport, Action::NotPaid}
                                           : QList<Action>{Action::IssueCheck, Action::RefundOnDevice};
        QCOMPARE(open.actionsOf(open.items()[0]), expected);
        shop->till.dialogs.answers = {true};

        const Action action = how == u"refund"  ? Action::RefundOnDevice
                              : how == u"issue" ? Action::IssueCheck
                                                : Action::FoundInReport;
        QCoro::waitFor(open.run(0, action));

        QVERIFY(open.items().isEmpty());
        QVERIFY(cards->open().isEmpty());
        const QList<CardAttempt> all = cards->attempts();
        if (how == u"refund") {
            QCOMPARE(shop->till.dialogs.shown.last().title, "Оплату повернено");
            const QJsonArray refunds = ledgerList(*terminal, "refunds");
            QCOMPARE(refunds.size(), 1);
            QCOMPARE(refunds.at(0).toObject().value("purchaseRrn").toString(), rrn);
            QCOMPARE(int(all[0].state), int(CardAttempt::State::Refunded));
            QCOMPARE(checksOfToday(shop->till.api, "Продажа"), 0);
        } else if (how == u"issue") {
            QCOMPARE(shop->till.dialogs.shown.last().title, "Чек видано");
            QCOMPARE(checksOfToday(shop->till.api, "Продажа"), 1);
            const QJsonArray sent = lastSent(shop->till.network, "rro/sale").value("payments").toArray();
            QCOMPARE(sent[0]["paysys"]["acquiretransid"].toString(), rrn);
            QVERIFY(!all[0].checkGuid.isEmpty());
        } else {
            QCOMPARE(int(all[0].state), int(CardAttempt::State::SettledByHand));
            QCOMPARE(all[0].note, "Оплату знайдено в звіті терміналу");
            QVERIFY(all[0].settledAt.isValid());
        }
        QCOMPARE(ledgerList(*terminal, "purchases").size(), 1);
    }

    // Without a charge the way back asks nothing.
    void leavingWithoutChargeAsksNothing() {
        setTerminalMode("decline", "1001");
        if (QTest::currentTestFailed())
            return;
        auto state = cardSale(false);
        QVERIFY(state);
        QCoro::waitFor(state->submit());
        const qsizetype shown = shop->till.dialogs.shown.size();

        QCoro::waitFor(state->leave());

        QVERIFY(state->closed());
        QCOMPARE(shop->till.dialogs.shown.size(), shown);
    }

    // A user without a card type of the terminal: no link, no bridge, no settings.
    void noTerminalTypeStartsNothing() {
        Config cashOnly;
        User user;
        user.paytypes = {PaymentType{.id = "1", .label = "Готівка", .fiscal = "1", .code = "0", .module = ""},
                         PaymentType{.id = "2", .label = "Картка", .fiscal = "1", .code = "1", .module = ""}};
        cashOnly.catalogue.applyUser(user);
        TillFixture &till = shop->till;
        AppContext context{cashOnly,          till.api,         till.settings,  &till.preferences,
                           till.connectivity, till.urlLauncher, till.navigator, till.dialogs};
        TerminalBridge idle(0, QStringList());
        PosTerminalPrivat other(context, idle);

        other.initPosTerminalPrivet();

        QVERIFY(!posTerminalPrivatSettings(cashOnly.catalogue, till.settings));
        QVERIFY(!other.standingLink());
        QVERIFY(!idle.isListening());
    }

private:
    // The sale map of the issued sale, as the journal kept it.
    SaleMap issuedSale() const {
        for (const JournalEntry &entry : journal->entries())
            if (entry.state == JournalEntry::State::Issued)
                return entry.sale;
        return {};
    }

    void fillCart() {
        for (const auto &[code, product] : shop->till.config.catalogue.products()) {
            const AddedProduct added = shop->till.config.sale.addProduct(product);
            if (!added.needsWeight && !added.needsExciseLabel &&
                shop->till.config.sale.cartSumWithDiscount() >= 2)
                break;
            shop->till.config.sale.removeLine(code);
        }
    }

    // A payment screen over the cart, the card paying it all, or 1.00 in cash and the card the rest.
    std::unique_ptr<PaymentActivityState> payWithCard(bool withCash) {
        auto state = std::make_unique<PaymentActivityState>(shop->till.context,
                                                            PaymentArgs{buildSaleMap(shop->till.config, "")});
        if (withCash) {
            state->selectPayType(cashKey);
            shop->till.navigator.answers.append(ScreenResult(QVariant(QString("1.00"))));
            state->editPaymentSum(cashKey);
        }
        state->selectPayType(cardKey);
        shop->till.navigator.steps.clear();
        return state->canPay() ? std::move(state) : nullptr;
    }

    std::unique_ptr<PaymentActivityState> cardSale(bool withCash) {
        fillCart();
        return payWithCard(withCash);
    }

    // The same cart on a new payment screen of a till started again: a new journal on the same
    // folder and a new card flow.
    std::unique_ptr<PaymentActivityState> restarted(bool withCash = true) {
        auto selection = payWithCard(withCash);
        journal = std::make_unique<SaleJournal>(folder->filePath("sales"));
        cards = std::make_unique<CardLedger>(folder->filePath("cards"));
        shop->till.context.saleJournal = journal.get();
        shop->till.context.cardLedger = cards.get();
        flow = std::make_unique<PosTerminalPrivat>(shop->till.context, *bridge);
        modules = std::make_unique<AcquiringModules>();
        modules->add(PosTerminalPrivat::moduleName(), *flow);
        shop->till.context.acquiring = modules.get();
        return selection;
    }

    void setTerminalMode(const QString &mode, const QString &code, bool charge = false) {
        TerminalClient control(QStringLiteral("127.0.0.1"), quint16(shop->till.settings.terminalPort));
        boost::json::object request{{"method", "Simulator.mode"}, {"params", modeParams(mode, code, charge)}};
        const QString answer = QCoro::waitFor(control.sendJsonWithResponse(std::move(request)));
        QVERIFY2(answer.contains("\"error\":false"), qPrintable(answer));
    }

    // A loopback port that nothing listens on.
    static quint16 closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    std::unique_ptr<test::SecretWatch> console;
    std::unique_ptr<DashboardFixture> shop;
    std::unique_ptr<DashBoardActivityState> loaded;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SaleJournal> journal;
    std::unique_ptr<CardLedger> cards;
    std::unique_ptr<posterminal::SimulatedTerminal> terminal;
    std::unique_ptr<TerminalBridge> bridge;
    std::unique_ptr<PosTerminalPrivat> flow;
    std::unique_ptr<AcquiringModules> modules;
};

TOVIRA_TEST_GUILESS_MAIN(TestPosTerminalPrivat)
#include "tst_posTerminalPrivat.moc"
