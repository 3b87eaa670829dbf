// The fault matrix: every way a peer of the till can fail, met by a cash, a card (POS terminal) and an
// NFC (PrivatBank app) sale on the payment screen, against real simulators on loopback. Whatever the
// fault, the cashier is told what happened, the sale ends issued once or not at all, no card is
// charged without its check (or an entry in the sale journal that keeps it), the shift adds up to
// the issued checks, and the next sale, the fault gone, goes through on the same objects.
#include "faults/faultRig.h"
#include "sales/salesOperations.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>

using namespace tovira;
using namespace tovira::faultTest;
using backoffice::Failure;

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

QList<CompleteArgs> completions(const FaultRig &rig) {
    QList<CompleteArgs> opened;
    for (const RecordingNavigator::Step &step : rig.till->navigator.steps)
        if (step.id == ScreenId::Complete)
            opened.append(step.args.value<CompleteArgs>());
    return opened;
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

QString keyOf(const FaultRig &rig, const QString &module) {
    for (const auto &[key, type] : rig.till->config.catalogue.paymentTypes())
        if (type.value(4) == module)
            return key;
    return {};
}

// `pieces` of the first goods that need neither weight nor excise label.
void fillCart(FaultRig &rig, int pieces) {
    SaleInProgress &sale = rig.till->config.sale;
    for (const auto &[code, product] : rig.till->config.catalogue.products()) {
        const AddedProduct added = sale.addProduct(product);
        if (!added.needsWeight && !added.needsExciseLabel && sale.cartSumWithDiscount() > 0) {
            for (int more = 1; more < pieces; ++more)
                sale.addProduct(product);
            return;
        }
        sale.removeLine(code);
    }
}

std::unique_ptr<PaymentActivityState> openPayment(FaultRig &rig, PayBy pay, int pieces = 1) {
    fillCart(rig, pieces);
    auto state = std::make_unique<PaymentActivityState>(rig.till->context,
                                                        PaymentArgs{buildSaleMap(rig.till->config, "")});
    state->selectPayType(keyOf(rig, moduleOf(pay)));
    return state->canPay() ? std::move(state) : nullptr;
}

// The card transactions of the terminal's ledger: (rrn, amount in cents).
QList<std::pair<QString, qint64>> charged(const FaultRig &rig) {
    const std::string text = json::write(rig.terminal.ledger().toJson(), json::KeyOrder::AsStored);
    const QJsonArray purchases =
        QJsonDocument::fromJson(QByteArray::fromStdString(text)).object().value("purchases").toArray();
    QList<std::pair<QString, qint64>> charges;
    for (const QJsonValue &purchase : purchases)
        charges.append({purchase.toObject().value("rrn").toString(),
                        num::cents(purchase.toObject().value("amount").toString()).value_or(-1)});
    return charges;
}

// The charges on no issued check and in no open approval of the card ledger: each must be met by a
// card request of its amount that the ledger keeps open as unanswered. The rest, unaccounted for, as
// "rrn amount".
QStringList untracedCharges(const FaultRig &rig, const QString &listedPayments) {
    QStringList open;
    QList<qint64> unanswered;
    for (const CardAttempt &attempt : rig.cards.open()) {
        if (attempt.approvedWithoutCheck())
            open << attempt.reference;
        else
            unanswered << attempt.cents;
    }
    QStringList untraced;
    for (const auto &[rrn, cents] : charged(rig)) {
        if (listedPayments.count(rrn) == 1 || (open.contains(rrn) && !listedPayments.contains(rrn)))
            continue;
        if (!unanswered.removeOne(cents))
            untraced << rrn + u' ' + num::centsText(cents);
    }
    return untraced;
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

private:
    void press(PaymentActivityState &state, bool answered = true);
    void arm(Fault fault, bool on);
    void meetFault(Fault fault, PayBy pay, PaymentActivityState &state);
    void restartMidSale(PayBy pay, PaymentActivityState &state);
    void expectTold(qsizetype from, const QString &title, const QString &text);
    void payUntilIssued(PaymentActivityState &state);
    void printReceipts(Fault fault, const QString &title, const QString &text);
    void nextSaleGoesThrough(PayBy pay, int pieces = 2);
    void checkTheBooks();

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
                         return !m_rig->nfc->inFlight() || dialogCount(*m_rig) > shown ||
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
    if (!m_rig->journal.unresolved().isEmpty())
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
        QCoro::waitFor(m_rig->receipt->printReceipt(check));
        QCOMPARE(dialogCount(*m_rig), shown + 1);
        expectTold(shown, title, text);
        arm(fault, false);
    }
    const qsizetype shown = dialogCount(*m_rig);
    QCoro::waitFor(m_rig->receipt->printReceipt(check));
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
    QCoro::waitFor(m_rig->receipt->printReceipt(completions(*m_rig).constLast().check));
    QCOMPARE(dialogCount(*m_rig), shown);
}

void TestFaultMatrix::checkTheBooks() {
    QStringList issued;
    for (const CompleteArgs &done : completions(*m_rig))
        issued << done.check.guid;
    const auto day = QCoro::waitFor(getSales(m_rig->till->api, {{"limit", "1"}, {"offset", "1"}}));
    QVERIFY(day);
    QStringList listed;
    qint64 listedCents = 0;
    QString listedPayments;
    for (const Sale &sale : day->data) {
        listed << sale.guid;
        listedCents += num::cents(sale.sum).value_or(0);
        listedPayments += sale.payments;
    }
    std::sort(issued.begin(), issued.end());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, issued);
    QCOMPARE(m_rig->officeCount(QStringLiteral("SELECT COUNT(*) FROM checks")), qint64(issued.size()));
    // Every card the terminal charged is on an issued check, kept in the journal as charged, or flagged
    // there as a request whose answer never came.
    const QStringList untraced = untracedCharges(*m_rig, listedPayments);
    QVERIFY2(untraced.isEmpty(), qPrintable(untraced.join(u", ")));
    // Every invoice the bank paid has its check, or its sale is still open in the journal.
    qsizetype unsettled = 0;
    for (const JournalEntry &entry : m_rig->journal.unresolved())
        unsettled += entry.acquiringModule.isEmpty() ? 0 : 1;
    QVERIFY(m_rig->officeCount(QStringLiteral(
                "SELECT COUNT(*) FROM acquiring_invoices WHERE state = 'paid' AND check_id IS NULL")) <=
            unsettled);
    // The shift counts what was issued, read as the shift screen reads it.
    const ShiftResult shift = QCoro::waitFor(getShift(m_rig->till->api));
    QCOMPARE(shift.state, ShiftResult::State::Open);
    QCOMPARE(num::cents(shift.shift.sales_total).value_or(-1), listedCents);
    QCOMPARE(shift.shift.check_count, QString::number(issued.size()));
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultMatrix.moc"
