// The fault matrix: every way a peer of the till can fail, met by a cash, a card (POS terminal) and an
// NFC (PrivatBank app) sale on the payment screen, against real simulators on loopback. Whatever the
// fault, the cashier is told what happened, the sale ends issued once or not at all, the books agree
// (books.h: every card charged and every invoice paid is on one check or open on the settle list, every
// check was shown once), the shift adds up to the issued checks, and the next sale, the fault gone,
// goes through on the same objects.
#include "faults/books.h"
#include "openPayments/openItems.h"
#include "sales/salesOperations.h"
#include "shift/shiftActivityState.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

using namespace tovira;
using namespace tovira::faultTest;
using backoffice::Failure;
Q_DECLARE_METATYPE(Failure)

namespace {

enum class PayBy { Cash, Card, Nfc };

enum class Fault {
    OfficeRefuses,
    OfficeHttp500,
    OfficeNotJson,
    OfficeSlow,
    OfficeHangs,
    OfficeDropsAfterIssue,
    OfficeRepeats,
    OfficeRestarts,
    TerminalDeclines,
    TerminalBusy,
    TerminalSilent,
    TerminalSplits,
    TerminalClosesMidAnswer,
    TerminalGarbage,
    // The card is charged, and then the answer is lost.
    TerminalSilentCharged,
    TerminalClosesCharged,
    TerminalGarbageCharged,
    HostSilent,
    HostGarbage,
    PrinterRefuses,
    PrinterDrops,
};

bool isOfficeFault(Fault fault) {
    return fault <= Fault::OfficeRestarts;
}
bool isTerminalFault(Fault fault) {
    return fault >= Fault::TerminalDeclines && fault <= Fault::TerminalGarbageCharged;
}
bool chargesAnyway(Fault fault) {
    return fault >= Fault::TerminalSilentCharged && fault <= Fault::TerminalGarbageCharged;
}
bool isPrinterFault(Fault fault) {
    return fault == Fault::PrinterRefuses || fault == Fault::PrinterDrops;
}

// The module of the payment type each sale is paid with ("" for cash).
QString moduleOf(PayBy pay) {
    switch (pay) {
    case PayBy::Cash:
        return {};
    case PayBy::Card:
        return PosTerminalPrivat::moduleName();
    case PayBy::Nfc:
        return NfcAcquiring::privatModule;
    }
    return {};
}

// The back-office operation whose failure costs the sale most: the one that issues its check.
QString issuingOperation(PayBy pay) {
    return pay == PayBy::Nfc ? QStringLiteral("nfc_privat_acquiring/check") : QStringLiteral("rro/sale");
}

// What each fault of a simulator tells it to do.
QString peerMode(Fault fault) {
    switch (fault) {
    case Fault::TerminalDeclines:
        return QStringLiteral("decline");
    case Fault::TerminalBusy:
        return QStringLiteral("busy");
    case Fault::TerminalSilent:
    case Fault::TerminalSilentCharged:
    case Fault::HostSilent:
        return QStringLiteral("silent");
    case Fault::TerminalSplits:
        return QStringLiteral("split");
    case Fault::TerminalClosesMidAnswer:
    case Fault::TerminalClosesCharged:
        return QStringLiteral("close");
    case Fault::TerminalGarbage:
    case Fault::TerminalGarbageCharged:
        return QStringLiteral("garbage");
    case Fault::HostGarbage:
        return QStringLiteral("not-json");
    default:
        return QStringLiteral("approve");
    }
}

// What each fault of the back office answers in place of the operation.
std::optional<Failure> officeFailure(Fault fault) {
    switch (fault) {
    case Fault::OfficeRefuses:
        return Failure{Failure::Kind::ErrorWithMessage};
    case Fault::OfficeHttp500:
        return Failure{Failure::Kind::HttpError};
    case Fault::OfficeNotJson:
        return Failure{Failure::Kind::NotJson};
    case Fault::OfficeSlow:
        // Its answer comes after the till gave up on it; the check is issued meanwhile.
        return Failure::delay(3 * kRequestLimitMs);
    case Fault::OfficeHangs:
        return Failure{Failure::Kind::Hang};
    case Fault::OfficeDropsAfterIssue:
        return Failure{Failure::Kind::DropAfter};
    case Fault::OfficeRepeats:
        return Failure{Failure::Kind::Repeat};
    default:
        return std::nullopt;
    }
}

QList<CompleteArgs> completions(const TillFixture &till) {
    QList<CompleteArgs> opened;
    for (const RecordingNavigator::Step &step : till.navigator.steps)
        if (step.id == ScreenId::Complete)
            opened.append(step.args.value<CompleteArgs>());
    return opened;
}

// What a failure names first: the row it broke in.
QString rowNamed() {
    const char *tag = QTest::currentDataTag();
    return QStringLiteral("row \"%1%2\": ")
        .arg(QString::fromUtf8(QTest::currentTestFunction()),
             tag ? QStringLiteral(", ") + QString::fromUtf8(tag) : QString());
}

QList<CompleteArgs> completions(const FaultRig &rig) {
    return completions(*rig.till);
}

qsizetype dialogCount(const FaultRig &rig) {
    return rig.till->dialogs.shown.size();
}

QString describeDialogs(const FaultRig &rig, qsizetype from) {
    QStringList lines;
    for (qsizetype i = from; i < dialogCount(rig); ++i)
        lines << rig.till->dialogs.shown[i].title + QStringLiteral(" | ") +
                     rig.till->dialogs.shown[i].message;
    return lines.isEmpty() ? QStringLiteral("no dialog") : lines.join(u'\n');
}

// `pieces` of the first goods that need neither weight nor excise label.
void fillCart(TillFixture &till, int pieces) {
    SaleInProgress &sale = till.config.sale;
    for (const auto &[code, product] : till.config.catalogue.products()) {
        const AddedProduct added = sale.addProduct(product);
        if (!added.needsWeight && !added.needsExciseLabel && sale.cartSumWithDiscount() > 0) {
            for (int more = 1; more < pieces; ++more)
                sale.addProduct(product);
            return;
        }
        sale.removeLine(code);
    }
}

// A payment screen over the cart as it is, paid all by one way.
std::unique_ptr<PaymentActivityState> paymentOfCart(TillFixture &till, PayBy pay) {
    auto state =
        std::make_unique<PaymentActivityState>(till.context, PaymentArgs{buildSaleMap(till.config, "")});
    if (state->pendingEntry().isEmpty())
        state->selectPayType(paymentKeyOf(till, moduleOf(pay)));
    return state->canPay() ? std::move(state) : nullptr;
}

std::unique_ptr<PaymentActivityState> openPayment(TillFixture &till, PayBy pay, int pieces = 1) {
    fillCart(till, pieces);
    return paymentOfCart(till, pay);
}

std::unique_ptr<PaymentActivityState> openPayment(FaultRig &rig, PayBy pay, int pieces = 1) {
    return openPayment(*rig.till, pay, pieces);
}

void row(const char *name, Fault fault, PayBy pay, const char *title, const char *text) {
    const char *kinds[] = {"cash", "card", "NFC"};
    QTest::addRow("%s, %s", name, kinds[int(pay)])
        << int(fault) << int(pay) << QString(title) << QString(text);
}

// A fault that does not touch this sale: it goes through as if nothing were wrong.
void quiet(const char *name, Fault fault, PayBy pay) {
    row(name, fault, pay, "", "");
}

void officeRows(PayBy pay) {
    const bool nfc = pay == PayBy::Nfc;
    const char *transfer = "Помилка передачі даних.";
    // An answer lost after a cash sale left is looked up; a card charged for it is kept for the next
    // press; an NFC check not fetched is asked for again. Once the till has waited its whole time
    // limit, "not found" is final; an answer that failed at once may still be a check on its way.
    const char *lost = pay == PayBy::Cash ? "Чек не видано" : transfer;
    const char *lostText = pay == PayBy::Card ? "Картку оплачено, але чек не видано" : "";
    const char *unclear = nfc ? transfer : "Чек міг бути виданий";
    const char *unclearText = pay == PayBy::Card ? "the back office may still be issuing it" : "";
    row("office refuses", Fault::OfficeRefuses, pay, transfer, "Тимчасова помилка сервера (перевірка)");
    row("office answers 500", Fault::OfficeHttp500, pay, unclear, unclearText);
    row("office answers not JSON", Fault::OfficeNotJson, pay, unclear, unclearText);
    // The slow answer's check is issued meanwhile: the lookup finds it.
    if (nfc)
        row("office answers slowly", Fault::OfficeSlow, pay, transfer, "");
    else
        quiet("office answers slowly", Fault::OfficeSlow, pay);
    row("office hangs", Fault::OfficeHangs, pay, lost, lostText);
    if (nfc)
        row("office drops the connection after issuing", Fault::OfficeDropsAfterIssue, pay, transfer, "");
    else
        quiet("office drops the connection after issuing", Fault::OfficeDropsAfterIssue, pay);
    // The check of the sale before: never taken for this sale's.
    row("office answers an earlier sale's check", Fault::OfficeRepeats, pay, unclear,
        nfc ? "Сервер відповів чеком іншого продажу" : unclearText);
    row("office restarts mid-sale", Fault::OfficeRestarts, pay, nfc ? transfer : "Чек міг бути виданий", "");
}

void terminalRows(PayBy pay) {
    const auto terminal = [pay](const char *name, Fault fault, const char *text) {
        if (pay == PayBy::Card)
            row(name, fault, pay, "Термінал", text);
        else
            quiet(name, fault, pay);
    };
    const char *timeOut = "❌ Тайм-аут: Відсутня відповідь від терміналу";
    const char *closed = "❌ З'єднання з терміналом закрите без відповіді";
    const char *unreadable = "⚠️ Помилка отримання даних: ";
    terminal("terminal declines", Fault::TerminalDeclines, "Транзакція скасована");
    terminal("terminal busy", Fault::TerminalBusy,
             "⚠️ Пристрій зайнято. Cпробуйте пізніше");
    terminal("terminal silent", Fault::TerminalSilent, timeOut);
    quiet("terminal splits frames", Fault::TerminalSplits, pay);
    terminal("terminal closes mid-answer", Fault::TerminalClosesMidAnswer, closed);
    terminal("terminal answers garbage", Fault::TerminalGarbage, unreadable);
    terminal("terminal silent after charging", Fault::TerminalSilentCharged, timeOut);
    terminal("terminal closes mid-answer after charging", Fault::TerminalClosesCharged, closed);
    terminal("terminal answers garbage after charging", Fault::TerminalGarbageCharged, unreadable);
}

void hostAndPrinterRows(PayBy pay) {
    if (pay == PayBy::Nfc) {
        row("acquiring host silent", Fault::HostSilent, pay, "Застосунок оплати не відповів",
            "Застосунок еквайрингу не повідомив результат");
        row("acquiring host garbage", Fault::HostGarbage, pay, "Оллана не прийнята",
            "Виникла помилка при оплаті");
    } else {
        quiet("acquiring host silent", Fault::HostSilent, pay);
        quiet("acquiring host garbage", Fault::HostGarbage, pay);
    }
    row("printer refuses", Fault::PrinterRefuses, pay, "Принтер", "Чек не надруковано: ");
    row("printer drops", Fault::PrinterDrops, pay, "Принтер", "Чек не надруковано: ");
}

} // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { m_rig.reset(); }
    void faultMatrix_data();
    void faultMatrix();
    void openApprovalStaysWithItsSale();
    void lookupOnlyAfterLeaving_data();
    void lookupOnlyAfterLeaving();
    void lateIssueIsNotIssuedTwice_data();
    void lateIssueIsNotIssuedTwice();
    void lookupKeepsToItsRegister_data();
    void lookupKeepsToItsRegister();
    void lostWithdrawal_data();
    void lostWithdrawal();

private:
    void press(PaymentActivityState &state, bool answered = true);
    void arm(Fault fault, bool on);
    void meetFault(Fault fault, PayBy pay, PaymentActivityState &state);
    void restartMidSale(PayBy pay, PaymentActivityState &state);
    void expectTold(qsizetype from, const QString &title, const QString &text);
    void payUntilIssued(PaymentActivityState &state);
    void printReceipts(Fault fault, const QString &title, const QString &text);
    void nextSaleGoesThrough(PayBy pay, int pieces = 2);
    bool addSecondRegister();
    void checkTheBooks(const BookRules &rules = BookRules::strict());

    std::unique_ptr<FaultRig> m_rig;
    qsizetype m_issuedBefore = 0; // the completions before the sale that meets the fault
};

void TestFaultMatrix::faultMatrix_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("pay");
    QTest::addColumn<QString>("title"); // "" : the sale goes through at once, without a word
    QTest::addColumn<QString>("text");  // what the message says
    for (PayBy pay : {PayBy::Cash, PayBy::Card, PayBy::Nfc})
        officeRows(pay);
    for (PayBy pay : {PayBy::Cash, PayBy::Card, PayBy::Nfc})
        terminalRows(pay);
    for (PayBy pay : {PayBy::Cash, PayBy::Card, PayBy::Nfc})
        hostAndPrinterRows(pay);
}

void TestFaultMatrix::faultMatrix() {
    QFETCH(int, fault);
    QFETCH(int, pay);
    QFETCH(QString, title);
    QFETCH(QString, text);
    m_rig = std::make_unique<FaultRig>();
    QVERIFY(m_rig->ready());
    // An earlier answer to repeat: a sale of three pieces before.
    if (Fault(fault) == Fault::OfficeRepeats)
        nextSaleGoesThrough(PayBy(pay), 3);
    m_issuedBefore = completions(*m_rig).size();
    auto state = openPayment(*m_rig, PayBy(pay));
    QVERIFY(state);
    const qsizetype shown = dialogCount(*m_rig);
    // Each step stops the row at its first failed check: the next one would build on it.
    const std::function<void()> steps[] = {
        [&] { meetFault(Fault(fault), PayBy(pay), *state); },
        [&] {
            if (isPrinterFault(Fault(fault)))
                return;
            expectTold(shown, title, text);
            // A sale the cashier was warned about has not gone on to the completion screen as well.
            QVERIFY(title.isEmpty() || completions(*m_rig).size() == m_issuedBefore);
        },
        [&] { arm(Fault(fault), false); },
        [&] { payUntilIssued(*state); },
        [&] { printReceipts(Fault(fault), title, text); },
        [&] { nextSaleGoesThrough(PayBy(pay)); },
        [&] { checkTheBooks(); },
    };
    for (const auto &step : steps) {
        step();
        if (QTest::currentTestFailed())
            return;
    }
}

// Presses pay and waits until the till is done with the press: an NFC card's app has answered and
// that answer has been handled (unless the app is known to stay silent).
void TestFaultMatrix::press(PaymentActivityState &state, bool answered) {
    const qsizetype shown = dialogCount(*m_rig);
    const qsizetype done = completions(*m_rig).size();
    QCoro::waitFor(state.submit());
    if (answered)
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !m_rig->program->nfc->inFlight() || dialogCount(*m_rig) > shown ||
                                completions(*m_rig).size() > done;
                     },
                     20000),
                 "the NFC payment never ended");
    QVERIFY(!state.loading());
}

void TestFaultMatrix::arm(Fault fault, bool on) {
    if (isOfficeFault(fault)) {
        const std::optional<Failure> failure = officeFailure(fault);
        for (PayBy pay : {PayBy::Cash, PayBy::Nfc})
            if (on && failure)
                m_rig->office->failAlways(issuingOperation(pay), *failure);
        if (!on)
            m_rig->office->clearFailures();
    } else if (isTerminalFault(fault)) {
        QVERIFY(m_rig->terminalMode(on ? peerMode(fault) : QStringLiteral("approve"),
                                    on && chargesAnyway(fault)));
    } else if (fault <= Fault::HostGarbage) {
        QVERIFY(m_rig->hostMode(on ? peerMode(fault) : QStringLiteral("approve")));
    } else {
        const auto broken =
            fault == Fault::PrinterRefuses ? printersim::Behaviour::Refuse : printersim::Behaviour::Close;
        QVERIFY(m_rig->printer.setBehaviour(on ? broken : printersim::Behaviour::Print));
    }
}

// The first press of the sale, while the fault is on.
void TestFaultMatrix::meetFault(Fault fault, PayBy pay, PaymentActivityState &state) {
    if (fault == Fault::OfficeRestarts) {
        restartMidSale(pay, state);
        return;
    }
    arm(fault, true);
    if (QTest::currentTestFailed())
        return;
    const bool silentApp = fault == Fault::HostSilent && pay == PayBy::Nfc;
    press(state, !silentApp);
    // The app never answers: the cashier, told nothing, presses pay again.
    if (silentApp)
        press(state);
}

// The back office goes down once it has issued the sale's check, before its answer left, and comes
// up again only after the till has given up on it.
void TestFaultMatrix::restartMidSale(PayBy pay, PaymentActivityState &state) {
    const QString countChecks = QStringLiteral("SELECT COUNT(*) FROM checks");
    const qint64 before = m_rig->officeCount(countChecks);
    m_rig->office->failNext(issuingOperation(pay), Failure::delay(60000));
    const qsizetype shown = dialogCount(*m_rig);
    state.pay();
    QVERIFY(QTest::qWaitFor([&] { return m_rig->officeCount(countChecks) > before; }, 20000));
    m_rig->stopOffice();
    QVERIFY(QTest::qWaitFor([&] { return !state.loading() && dialogCount(*m_rig) > shown; }, 20000));
    QVERIFY(m_rig->restartOffice());
}

void TestFaultMatrix::expectTold(qsizetype from, const QString &title, const QString &text) {
    const QString seen = describeDialogs(*m_rig, from);
    if (title.isEmpty()) {
        QVERIFY2(dialogCount(*m_rig) == from, qPrintable(seen));
        QVERIFY2(completions(*m_rig).size() == m_issuedBefore + 1, "the sale did not go through");
        return;
    }
    QVERIFY2(dialogCount(*m_rig) > from, qPrintable(seen));
    const RecordingDialogs::Shown &told = m_rig->till->dialogs.shown[from];
    QVERIFY2(told.title == title && told.message.contains(text) && !told.message.trimmed().isEmpty(),
             qPrintable(seen));
}

// The fault gone, the cashier presses pay on the same screen (saying yes to charging a card whose
// answer was lost) until the sale is issued.
void TestFaultMatrix::payUntilIssued(PaymentActivityState &state) {
    const qsizetype issuedBefore = m_issuedBefore;
    // A sale still in doubt is settled only once the back office's time for it has passed.
    if (!m_rig->program->journal.unresolved().isEmpty())
        QTest::qWait(kRequestLimitMs);
    for (int presses = 0; presses < 3 && completions(*m_rig).size() == issuedBefore; ++presses) {
        m_rig->till->dialogs.answers = {true};
        press(state);
    }
    QVERIFY2(completions(*m_rig).size() == issuedBefore + 1, qPrintable(describeDialogs(*m_rig, 0)));
}

// The receipt of the sale; a broken printer says so and prints it again once mended.
void TestFaultMatrix::printReceipts(Fault fault, const QString &title, const QString &text) {
    const Check check = completions(*m_rig).constLast().check;
    if (isPrinterFault(fault)) {
        arm(fault, true);
        const qsizetype shown = dialogCount(*m_rig);
        QCoro::waitFor(m_rig->program->receipt->printReceipt(check));
        QCOMPARE(dialogCount(*m_rig), shown + 1);
        expectTold(shown, title, text);
        arm(fault, false);
    }
    const qsizetype shown = dialogCount(*m_rig);
    QCoro::waitFor(m_rig->program->receipt->printReceipt(check));
    QVERIFY2(dialogCount(*m_rig) == shown, qPrintable(describeDialogs(*m_rig, shown)));
}

// The next sale, another one (two pieces by default), with the fault gone: through at once, without a word.
void TestFaultMatrix::nextSaleGoesThrough(PayBy pay, int pieces) {
    const qsizetype issued = completions(*m_rig).size();
    auto next = openPayment(*m_rig, pay, pieces);
    QVERIFY(next);
    const qsizetype shown = dialogCount(*m_rig);
    press(*next);
    QVERIFY2(dialogCount(*m_rig) == shown, qPrintable(describeDialogs(*m_rig, shown)));
    QCOMPARE(completions(*m_rig).size(), issued + 1);
    QCoro::waitFor(m_rig->program->receipt->printReceipt(completions(*m_rig).constLast().check));
    QCOMPARE(dialogCount(*m_rig), shown);
}

void TestFaultMatrix::checkTheBooks(const BookRules &rules) {
    // Every card and invoice paid is on one check or open, and every check was shown once.
    const QStringList broken =
        brokenBooks(*m_rig, {recordsOf(*m_rig->program)}, shownChecks(*m_rig->till), rules);
    QVERIFY2(broken.isEmpty(), qPrintable(rowNamed() + broken.join(u"\n")));
    QStringList issued;
    for (const CompleteArgs &done : completions(*m_rig))
        issued << done.check.guid;
    const auto day = QCoro::waitFor(getSales(m_rig->till->api, {{"limit", "1"}, {"offset", "1"}}));
    QVERIFY(day);
    QStringList listed;
    qint64 listedCents = 0;
    for (const Sale &sale : day->data) {
        listed << sale.guid;
        listedCents += num::cents(sale.sum).value_or(0);
    }
    std::sort(issued.begin(), issued.end());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, issued);
    QCOMPARE(m_rig->officeCount(QStringLiteral("SELECT COUNT(*) FROM checks")), qint64(issued.size()));
    // The shift counts what was issued, read as the shift screen reads it.
    const ShiftResult shift = QCoro::waitFor(getShift(m_rig->till->api));
    QCOMPARE(shift.state, ShiftResult::State::Open);
    QCOMPARE(num::cents(shift.shift.sales_total).value_or(-1), listedCents);
    QCOMPARE(shift.shift.check_count, QString::number(issued.size()));
}

// A card approved for a sale the back office refused, left with "Так" and the cart cleared, stays
// that sale's: the next sale of the same goods by the same card is charged anew.
void TestFaultMatrix::openApprovalStaysWithItsSale() {
    m_rig = std::make_unique<FaultRig>();
    QVERIFY(m_rig->ready());
    auto first = openPayment(*m_rig, PayBy::Card, 2);
    QVERIFY(first);
    m_rig->office->failAlways(QStringLiteral("rro/sale"), Failure{Failure::Kind::ErrorWithMessage});
    press(*first);
    const QList<CardAttempt> open = m_rig->program->cards.open();
    QCOMPARE(open.size(), 1);
    QVERIFY(open.first().approvedWithoutCheck());
    m_rig->till->dialogs.answers = {true};
    QCoro::waitFor(first->leave());
    QVERIFY(first->closed());
    m_rig->till->config.clearCart();
    m_rig->office->clearFailures();

    const QStringList charged = terminalRrns(*m_rig);
    nextSaleGoesThrough(PayBy::Card, 2);
    const QString left = rowNamed() + QStringLiteral("the approval left open, RRN ") + open.first().reference;
    // Held here: a range over a member of the list completions() returns would outlive that list.
    const QList<CompleteArgs> shown = completions(*m_rig);
    for (const Payment &payment : shown.constLast().check.payments)
        QVERIFY2(payment.acquiretransid != open.first().reference,
                 qPrintable(left + " went on the next sale"));
    QVERIFY2(terminalRrns(*m_rig).size() == charged.size() + 1,
             qPrintable(left + ": the next sale was not charged anew"));
    const std::optional<CardAttempt> kept = m_rig->program->cards.attempt(open.first().id);
    QVERIFY2(kept && kept->approvedWithoutCheck(), qPrintable(left + " is no longer open"));
    checkTheBooks({.openApprovals = 1});
}

// A sale whose answer was lost and whose lookup failed is only looked up, on a new payment screen
// for the same cart too: "rro/sale" never leaves a second time.
void TestFaultMatrix::lookupOnlyAfterLeaving_data() {
    QTest::addColumn<int>("pay");
    QTest::newRow("cash") << int(PayBy::Cash);
    QTest::newRow("card") << int(PayBy::Card);
}

void TestFaultMatrix::lookupOnlyAfterLeaving() {
    QFETCH(int, pay);
    m_rig = std::make_unique<FaultRig>();
    QVERIFY(m_rig->ready());
    auto first = openPayment(*m_rig, PayBy(pay), 3);
    QVERIFY(first);
    // Issued at once, answered after the till gave up; and the lookup fails.
    m_rig->office->failNext(QStringLiteral("rro/sale"), Failure::delay(3 * kRequestLimitMs));
    m_rig->office->failAlways(QStringLiteral("check/get_checks"), Failure{Failure::Kind::HttpError});
    press(*first);
    // A card charged for the sale stays the sale's: its screen submits with that approval, which looks
    // the sale up first.
    const bool cash = PayBy(pay) == PayBy::Cash;
    QVERIFY2(!cash || first->payText() == u"Перевірити чек", qPrintable(describeDialogs(*m_rig, 0)));
    m_rig->till->dialogs.answers = {true};
    QCoro::waitFor(first->leave());
    QVERIFY(first->closed());

    const auto sent = [&] { return m_rig->till->network.operations.count(QStringLiteral("rro/sale")); };
    QCOMPARE(sent(), 1);
    auto again = paymentOfCart(*m_rig->till, PayBy(pay));
    QVERIFY(again);
    QVERIFY(!cash || again->payText() == u"Перевірити чек");
    press(*again);
    QCOMPARE(sent(), 1);
    QCOMPARE(completions(*m_rig).size(), 0);

    m_rig->office->clearFailures();
    payUntilIssued(*again);
    QCOMPARE(sent(), 1);
    checkTheBooks();
}

// The back office issues the check only after the till gave up on it, and its answer is lost. The
// till does not call the sale unissued before its time limit, and the sale ends on one check.
void TestFaultMatrix::lateIssueIsNotIssuedTwice_data() {
    QTest::addColumn<int>("pay");
    QTest::addColumn<QString>("openFinding"); // docs/reliability.md's finding still open; "" once mended
    const QString twoChecks =
        QStringLiteral("open finding 1: a sale issued after the till gave up ends on two checks");
    QTest::newRow("cash") << int(PayBy::Cash) << twoChecks;
    QTest::newRow("card") << int(PayBy::Card) << twoChecks;
    QTest::newRow("NFC") << int(PayBy::Nfc) << QString();
}

void TestFaultMatrix::lateIssueIsNotIssuedTwice() {
    QFETCH(int, pay);
    QFETCH(QString, openFinding);
    constexpr int lateMs = 2 * kRequestLimitMs + 500;
    m_rig = std::make_unique<FaultRig>();
    QVERIFY(m_rig->ready());
    auto state = openPayment(*m_rig, PayBy(pay), 2);
    QVERIFY(state);
    m_rig->office->failNext(issuingOperation(PayBy(pay)), Failure::slowIssue(lateMs));
    QElapsedTimer sinceSent;
    sinceSent.start();
    const qsizetype shown = dialogCount(*m_rig);
    press(*state);
    QVERIFY2(dialogCount(*m_rig) > shown, "the cashier was told nothing");
    const RecordingDialogs::Shown told = m_rig->till->dialogs.shown[shown];
    // The till keeps its limit by a coarse timer, allowed to end a tenth early.
    QVERIFY2(told.title != u"Чек не видано" || sinceSent.elapsed() >= kRequestLimitMs - kRequestLimitMs / 10,
             qPrintable(describeDialogs(*m_rig, shown)));
    QCOMPARE(completions(*m_rig).size(), 0);

    payUntilIssued(*state);
    // The late check has come in by now.
    QTest::qWait(std::max<qint64>(0, lateMs + 500 - sinceSent.elapsed()));
    if (!openFinding.isEmpty())
        QEXPECT_FAIL("", qPrintable(openFinding), Abort);
    checkTheBooks();
}

// Register 2 sells the same goods for the same cash just before; register 1's answer is lost (its
// check issued or not). Register 1's lookup never takes register 2's check.
void TestFaultMatrix::lookupKeepsToItsRegister_data() {
    QTest::addColumn<Failure>("failure");
    QTest::newRow("its check issued, the answer lost") << Failure::delay(3 * kRequestLimitMs);
    QTest::newRow("its check never issued") << Failure{Failure::Kind::Hang};
}

void TestFaultMatrix::lookupKeepsToItsRegister() {
    QFETCH(Failure, failure);
    m_rig = std::make_unique<FaultRig>();
    QVERIFY(m_rig->ready());
    QVERIFY(addSecondRegister());
    const std::unique_ptr<TillProgram> second =
        m_rig->startProgram(QStringLiteral("register-2"), QStringLiteral("nocash@tovira.shop"));
    QVERIFY(second);
    auto other = openPayment(*second->till, PayBy::Cash, 2);
    QVERIFY(other);
    QCoro::waitFor(other->submit());
    QCOMPARE(completions(*second->till).size(), 1);
    const QString othersCheck = completions(*second->till).first().check.guid;

    auto own = openPayment(*m_rig, PayBy::Cash, 2);
    QVERIFY(own);
    m_rig->office->failNext(QStringLiteral("rro/sale"), failure);
    press(*own);
    m_rig->office->clearFailures();
    for (const CompleteArgs &done : completions(*m_rig))
        QVERIFY2(done.check.guid != othersCheck, "register 1 took register 2's check");
    payUntilIssued(*own);
    QVERIFY(completions(*m_rig).constLast().check.guid != othersCheck);

    const QStringList shown = shownChecks(*m_rig->till) + shownChecks(*second->till);
    const QStringList broken =
        brokenBooks(*m_rig, {recordsOf(*m_rig->program), recordsOf(*second)}, shown, BookRules::strict());
    QVERIFY2(broken.isEmpty(), qPrintable(rowNamed() + broken.join(u"\n")));
}

// A withdrawal whose answer was lost stays open in the cash journal and on the settle list; the next
// tap settles it by the shift's totals and never makes it twice.
void TestFaultMatrix::lostWithdrawal_data() {
    // A dropped connection is sent again by the network layer and answered from the office's
    // memory of the request: an answer is lost for good only when the till gives up on it.
    const Failure late = Failure::delay(3 * kRequestLimitMs);
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<bool>("shiftReadable"); // at the next tap
    QTest::addColumn<QString>("told");       // at the next tap; "" for nothing
    QTest::addColumn<qint64>("made");        // withdrawals the back office made in the end
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("made, its answer lost")
        << late << true << ShiftActivityState::alreadyDoneTitle << qint64(1) << false;
    QTest::newRow("never made, its answer lost")
        << Failure{Failure::Kind::Hang} << true << QString() << qint64(1) << false;
    QTest::newRow("made, the shift unreadable at the next tap")
        << late << false << ShiftActivityState::unknownTitle << qint64(1) << true;
}

void TestFaultMatrix::lostWithdrawal() {
    QFETCH(Failure, failure);
    QFETCH(bool, shiftReadable);
    QFETCH(QString, told);
    QFETCH(qint64, made);
    QFETCH(bool, staysOpen);
    m_rig = std::make_unique<FaultRig>();
    QVERIFY(m_rig->ready());
    // The shift opens with the day's first sale.
    nextSaleGoesThrough(PayBy::Cash);
    const std::optional<CashDocuments> before = cashDocuments(*m_rig);
    QVERIFY(before);
    ShiftActivityState shift(m_rig->till->context);
    QCoro::waitFor(shift.getshift());
    const auto tap = [&] {
        shift.setWithdrawalAmount(QStringLiteral("12.50"));
        QCoro::waitFor(shift.run(ShiftActivityState::Operation::Withdrawal));
    };
    m_rig->office->failNext(QStringLiteral("rro/withdrawal"), failure);
    qsizetype shown = dialogCount(*m_rig);
    tap();
    m_rig->office->clearFailures();
    QVERIFY2(dialogCount(*m_rig) > shown &&
                 m_rig->till->dialogs.shown[shown].title == ShiftActivityState::unknownTitle,
             qPrintable(describeDialogs(*m_rig, shown)));
    const QList<OpenItem> listed = openItems(m_rig->till->context);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().kind, OpenItem::Kind::Withdrawal);
    QCOMPARE(listed.first().cents, 1250);

    if (!shiftReadable)
        m_rig->office->failAlways(QStringLiteral("rro/shift"), Failure{Failure::Kind::HttpError});
    shown = dialogCount(*m_rig);
    tap();
    m_rig->office->clearFailures();
    const QString seen = describeDialogs(*m_rig, shown);
    QVERIFY2(told.isEmpty() ? dialogCount(*m_rig) == shown
                            : dialogCount(*m_rig) > shown && m_rig->till->dialogs.shown[shown].title == told,
             qPrintable(seen));
    const std::optional<CashDocuments> after = cashDocuments(*m_rig);
    QVERIFY(after);
    QCOMPARE(after->withdrawals - before->withdrawals, made);
    QCOMPARE(m_rig->program->cash.open().size(), staysOpen ? 1 : 0);
    const QStringList broken = brokenCash(*m_rig, {recordsOf(*m_rig->program)}, *before);
    QVERIFY2(broken.isEmpty(), qPrintable(rowNamed() + broken.join(u"\n")));
}

// A second cash register of the shop ("Каса 2"), worked by the account that had none.
bool TestFaultMatrix::addSecondRegister() {
    return m_rig->officeChange(QStringLiteral(
               "INSERT INTO terminals (org_id, store_id, terminal_no, label, num_fiscal, fiscal_mode)"
               " SELECT org_id, store_id, '1002', 'Каса 2', '4000123457', fiscal_mode FROM terminals LIMIT "
               "1")) &&
           m_rig->officeChange(QStringLiteral("UPDATE accounts SET current_terminal_id ="
                                              " (SELECT MAX(id) FROM terminals) WHERE email = ?"),
                               {QStringLiteral("nocash@tovira.shop")});
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultMatrix.moc"
