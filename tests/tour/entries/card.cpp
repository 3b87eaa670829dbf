/*
 * Stages two pictures of paying 250.00 by card: the payment screen after the terminal has
 * declined, and the completion screen after an approval. The declined payment runs the real card
 * flow against a simulated terminal, so the pay types, the terminal's address and the acquiring
 * module have to be in place before the payment is submitted. The completed sale needs no
 * terminal: its sale map and its check are filled by hand with what an approval leaves. Both start
 * from the same sale map, built by cardSale().
 */
#include "backoffice/qrPng.h"
#include "complete/completeActivityState.h"
#include "config/config.h"
#include "jsonTerminal/terminalBridge.h"
#include "payment/paymentActivityState.h"
#include "payment/posTerminalPrivat/posTerminalPrivat.h"
#include "posterminal/simulatedTerminal.h"
#include "tour/tourEntry.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace tovira {

namespace {

// Has to match the id of the card pay type that useCardShop() puts in the catalogue, since
// payDeclined() selects the pay type by it.
const QString cardKey = QStringLiteral("2");

// Gives the shop two pay types, cash without a module and card with one. The card's module name is
// the link to the flow that payDeclined() registers under the same name.
void useCardShop(Config &config) {
    User user;
    user.paytypes = {
        PaymentType{.id = "1", .label = "Готівка", .fiscal = "0", .code = "0", .module = ""},
        PaymentType{.id = "2",
                    .label = "Картка (POS-термінал)",
                    .fiscal = "1",
                    .code = "1",
                    .module = PosTerminalPrivat::moduleName()},
    };
    config.catalogue.applyUser(user);
}

// With a discount of 0.0 the subtotal and the total are the same amount, so one argument fills
// both. The products are an empty JSON array: neither picture expects any goods.
SaleMap cardSale(const QString &total) {
    return SaleMap{
        {QStringLiteral("subtotal"), total},    {QStringLiteral("discount"), QStringLiteral("0.0")},
        {QStringLiteral("total"), total},       {QStringLiteral("products"), QStringLiteral("[]")},
        {QStringLiteral("comment"), QString()}, {QStringLiteral("client_id"), QString()}};
}

// The payment screen paying it all by card on a simulated terminal (on loopback) that declines:
// the real card flow shows its dialog over the screen. Terminal, flow and bridge go with the screen.
void payDeclined(TourStage &stage) {
    useCardShop(stage.app.config);
    auto *payment = qobject_cast<PaymentActivityState *>(
        stage.show(ScreenId::Payment, QVariant::fromValue(PaymentArgs{cardSale(QStringLiteral("250.00"))})));
    QVERIFY(payment);
    posterminal::SimulatorOptions options;
    options.behaviour.mode = posterminal::Mode::Decline;
    options.behaviour.code = QStringLiteral("1001");
    auto *terminal = new posterminal::SimulatedTerminal(options, payment);
    stage.app.settings.terminalHost = QStringLiteral("127.0.0.1");
    // Port 0 makes the system pick a free port, so a port already taken on the machine cannot
    // clash. The settings get the port really opened, and 0 there fails the entry.
    stage.app.settings.terminalPort = terminal->listen(QHostAddress::LocalHost, 0);
    QVERIFY(stage.app.settings.terminalPort != 0);
    // Read through the screen's own context, not the stage, because that context is what the flow
    // below is built with: the payment must not go to a terminal outside this machine.
    QVERIFY(QHostAddress(payment->context().settings.terminalHost).isLoopback());
    auto *bridge = new TerminalBridge(0, QStringList(), payment);
    auto *flow = new PosTerminalPrivat(payment->context(), *bridge, TerminalLimits{});
    // The constructor gets no parent, so the flow is handed to the screen here and is deleted with
    // it.
    flow->setParent(payment);
    // For this payment only: the dialog stays up when the flow has ended.
    AcquiringModules modules;
    modules.add(PosTerminalPrivat::moduleName(), *flow);
    // The context keeps a plain pointer to a local object. It has to be cleared before this
    // function returns, so put no early return, and no QVERIFY, between here and the reset below.
    payment->context().acquiring = &modules;
    payment->selectPayType(cardKey);
    // Blocks until the submission has ended while the event loop keeps running, so the sale is
    // already declined when the next line runs.
    QCoro::waitFor(payment->submit());
    payment->context().acquiring = nullptr;
}

// The card payment entry as the terminal's approval filled it.
QString approvedPayments() {
    // A JSON array with one object, as text, since the sale map carries its payments as a string.
    // The values repeat those of the Payment in showCardComplete(): change them in both places.
    const QJsonObject card{{"label", "Картка (POS-термінал)"},
                           {"fiscal", "1"},
                           {"pay_code", "1"},
                           {"module", "pos_terminal_privat"},
                           {"value", "250.00"},
                           {"provided", ""},
                           {"remains", ""},
                           {"name", "VISA"},
                           {"acquirenm", "ПриватБанк"},
                           {"acquiretransid", "634923266831"},
                           {"epzdetails", "414949******2318"},
                           {"authcd", "815329"},
                           {"deviceid", "S1A00001"},
                           {"date", "16.12.2026"},
                           {"time", "10:04:48"}};
    return QString::fromUtf8(QJsonDocument(QJsonArray{card}).toJson(QJsonDocument::Compact));
}

void showCardComplete(TourStage &stage) {
    SaleMap sale = cardSale(QStringLiteral("250.00"));
    sale.insert(QStringLiteral("payments"), approvedPayments());
    Check check;
    check.guid = QStringLiteral("7d2c1f0e-0002");
    check.sum = QStringLiteral("250.00");
    check.local_link = QStringLiteral("http://127.0.0.1:8765/checks/7d2c1f0e-0002");
    // The QR picture is PNG data as base64 text, which is plain ASCII, so Latin-1 decodes it
    // without loss. It encodes the link set just above, which therefore has to be set first.
    check.local_link_qr_base64 = QString::fromLatin1(backoffice::qrPng(check.local_link.toUtf8()).toBase64());
    // The same payment as in approvedPayments(), now as a typed record of the check: the pay code
    // is the number 1 here and the string "1" there.
    Payment card;
    card.pay_code = 1;
    card.label = QStringLiteral("Картка (POS-термінал)");
    card.value = QStringLiteral("250.00");
    card.name = QStringLiteral("VISA");
    card.acquirenm = QStringLiteral("ПриватБанк");
    card.acquiretransid = QStringLiteral("634923266831");
    card.epzdetails = QStringLiteral("414949******2318");
    card.authcd = QStringLiteral("815329");
    card.deviceid = QStringLiteral("S1A00001");
    check.payments = {card};
    stage.show(ScreenId::Complete, QVariant::fromValue(CompleteArgs{sale, check}));
}

} // namespace

// The amounts in the expected texts follow the 250.00 used by both functions above, and the card
// label follows the one in useCardShop().
static const TourEntries entries{
    // The terminal's own refusal, in the till's words (its result code 1001).
    {"payment-card-declined",
     payDeclined,
     {.shows = {"Картка (POS-термінал)", "250.00"}, .dialog = {"Термінал", "Транзакція скасована"}}},
    {"complete-card", showCardComplete, {.shows = {"Сплачено 250.00", "Переглянути чек", "Новий чек"}}},
};

} // namespace tovira
