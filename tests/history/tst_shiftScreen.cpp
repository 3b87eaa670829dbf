// The shift screen through its state class against the local back office: the road from a closed
// shift through opening, a deposit, a withdrawal, a refused withdrawal and the close; the amount
// filter; the failures that leave the screen as it was; the cash whose answer was lost, never
// moved twice; the X and Z reports and the cash drawer on an ESC/POS printer.
#include "common/printerReceiptPrinting.h"
#include "fixtures/appFixture.h"
#include "fixtures/historyDesk.h"
#include "printer/printerTestKit.h"
#include "sales/cashJournal.h"
#include "sales/salesOperations.h"
#include "shift/shiftActivityState.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

Q_DECLARE_METATYPE(std::optional<tovira::DrawerPin>)

namespace {

using Operation = ShiftActivityState::Operation;
using printertest::DecodedJob;

// The local back office and a signed-in till whose cash journal is in a temporary folder.
class ShiftDesk : public HistoryDesk {
public:
    ShiftDesk() { till.context.cashJournal = &journal; }

    QTemporaryDir folder;
    CashJournal journal{folder.path()};
};

// A till whose receipts go to an 80 mm ESC/POS printer that keeps its jobs, a drawer on pin 2 behind it.
class PrintingDesk : public ShiftDesk {
public:
    PrintingDesk() { till.context.receipt = &receipts; }

    printertest::CapturedPrinter captured{printertest::profileNamed(QStringLiteral("epson-80"))};
    PrinterReceiptPrinting receipts{captured.printer, QStringLiteral("tovira.example"), till.dialogs,
                                    DrawerPin::Pin2};
};

// The line that starts with `caption` and ends with `figure`, as a two-column row prints it.
bool hasRow(const DecodedJob &job, const QString &caption, const QString &figure) {
    for (const QString &line : job.lines)
        if (line.startsWith(caption) && line.trimmed().endsWith(u' ' + figure))
            return true;
    return false;
}

// What does not stand on the report as the back office has it; empty when everything does.
QStringList missingFigures(const DecodedJob &job, const Shift &office) {
    QList<std::pair<QString, QString>> rows{{"Продажі", office.sales_total},
                                            {"Повернення", office.return_total},
                                            {"Внесення готівки", office.deposit_total},
                                            {"Видача готівки", office.withdraw_total},
                                            {"Залишок готівки", office.cash_lefts},
                                            {"Кількість чеків", office.check_count}};
    for (const Pay &pay : office.sales + office.returns)
        rows.append({QStringLiteral("  ") + pay.label, pay.value});
    QStringList missing;
    for (const auto &[caption, figure] : rows)
        if (!hasRow(job, caption, figure))
            missing << caption + u' ' + figure;
    for (const QString &line :
         {QStringLiteral("Касир: ") + office.open_user, QStringLiteral("Каса: ") + office.terminal_no,
          QStringLiteral("Відкрито: ") + office.open})
        if (!job.lines.contains(line))
            missing << line;
    return missing;
}

// The shift as the back office has it now.
Shift officeShift(TillFixture &till) {
    return QCoro::waitFor(getShift(till.api)).shift;
}

int sent(const TillFixture &till, const QString &operation) {
    return int(till.network.operations.count(operation));
}

// The shift screen opened afresh, its shift loaded.
std::unique_ptr<ShiftActivityState> openedShift(TillFixture &till) {
    auto screen = std::make_unique<ShiftActivityState>(till.context);
    QCoro::waitFor(screen->getshift());
    return screen;
}

int closes(const RecordingNavigator &navigator) {
    int count = 0;
    for (const RecordingNavigator::Step &step : navigator.steps)
        count += step.move == RecordingNavigator::Move::Pop ? 1 : 0;
    return count;
}

} // namespace

class ShiftScreenTest : public QObject {
    Q_OBJECT

private slots:
    void keepsAmounts_data();
    void keepsAmounts();
    void shownFigures();
    void shiftRoad();
    void failuresKeepTheScreen();
    void failedCloseKeepsTheShiftOpen_data();
    void failedCloseKeepsTheShiftOpen();
    void lostWithdrawalIsNeverMadeTwice_data();
    void lostWithdrawalIsNeverMadeTwice();
    void noJournalNoCashMoved();
    void reportsCarryTheOfficeFigures();
    void failedZPrintKeepsTheShiftClosed();
    void drawerOpensFromTheShiftScreen_data();
    void drawerOpensFromTheShiftScreen();
};

// Typed key by key, as the amount field hands each edit to the screen.
void ShiftScreenTest::keepsAmounts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("two decimals at most") << "12.345"
                                          << "12.34";
    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("whole") << "500"
                           << "500";
    QTest::newRow("letters between digits") << "12a5"
                                            << "125";
    QTest::newRow("second point") << "1.2.3"
                                  << "1.23";
    QTest::newRow("point first") << ".5"
                                 << "0.5";
    QTest::newRow("decimal comma") << "12,50"
                                   << "12.50";
    QTest::newRow("comma after a point") << "7.,5"
                                         << "7.5";
}

void ShiftScreenTest::keepsAmounts() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    AppFixture app;
    ShiftActivityState screen(app.context);
    for (const QChar key : typed) {
        screen.setDepositAmount(screen.depositAmount() + key);
        screen.setWithdrawalAmount(screen.withdrawalAmount() + key);
    }
    QCOMPARE(screen.depositAmount(), kept);
    QCOMPARE(screen.withdrawalAmount(), kept);
}

void ShiftScreenTest::shownFigures() {
    QCOMPARE(ShiftActivityState::shown(Shift::nullText()), QStringLiteral("0"));
    QCOMPARE(ShiftActivityState::shown(QStringLiteral("12.50")), QStringLiteral("12.50"));
    AppFixture app;
    const ShiftActivityState screen(app.context);
    QCOMPARE(screen.title(), QStringLiteral("Зміна закрита"));
    QCOMPARE(screen.cashLefts(), QStringLiteral("0"));
}

void ShiftScreenTest::shiftRoad() {
    ShiftDesk desk;
    QVERIFY(desk.ready());
    TillFixture &till = desk.till;

    auto closed = openedShift(till);
    QVERIFY(!closed->isOpen());
    QCOMPARE(closed->title(), QStringLiteral("Зміна закрита"));
    QCoro::waitFor(closed->run(Operation::Open));
    QCOMPARE(closes(till.navigator), 1);

    auto open = openedShift(till);
    QVERIFY(open->isOpen());
    QCOMPARE(open->title(), QStringLiteral("Зміна відкрита"));
    // An empty field does nothing.
    QCoro::waitFor(open->run(Operation::Deposit));
    QCOMPARE(closes(till.navigator), 1);
    open->setDepositAmount(QStringLiteral("500.00"));
    QCoro::waitFor(open->run(Operation::Deposit));
    QCOMPARE(closes(till.navigator), 2);
    QCOMPARE(till.config.session.terminalLabel(), open->shift().id);

    auto afterDeposit = openedShift(till);
    QCOMPARE(afterDeposit->depositTotal(), QStringLiteral("500.00"));
    QCOMPARE(afterDeposit->cashLefts(), QStringLiteral("500.00"));
    afterDeposit->setWithdrawalAmount(QStringLiteral("120.50"));
    QCoro::waitFor(afterDeposit->run(Operation::Withdrawal));
    QCOMPARE(closes(till.navigator), 3);

    auto afterWithdrawal = openedShift(till);
    QCOMPARE(afterWithdrawal->withdrawTotal(), QStringLiteral("120.50"));
    QCOMPARE(afterWithdrawal->cashLefts(), QStringLiteral("379.50"));
    QVERIFY(till.dialogs.shown.isEmpty());
    QVERIFY(desk.journal.open().isEmpty());

    // More than the drawer holds: the amount refused and the back office's own reason; the screen stays.
    afterWithdrawal->setWithdrawalAmount(QStringLiteral("900"));
    QCoro::waitFor(afterWithdrawal->run(Operation::Withdrawal));
    QCOMPARE(closes(till.navigator), 3);
    QCOMPARE(till.dialogs.shown.size(), 1);
    QCOMPARE(till.dialogs.shown[0].title, ShiftActivityState::refusedTitle);
    QVERIFY2(till.dialogs.shown[0].message.startsWith(
                 QStringLiteral("Видача готівки 900.00: Недостатньо готівки")),
             qPrintable(till.dialogs.shown[0].message));
    QCOMPARE(afterWithdrawal->withdrawalAmount(), QStringLiteral("900"));
    QCOMPARE(officeShift(till).withdraw_total, QStringLiteral("120.50"));

    QCoro::waitFor(afterWithdrawal->run(Operation::Close));
    QCOMPARE(closes(till.navigator), 4);
    QVERIFY(!openedShift(till)->isOpen());
}

void ShiftScreenTest::failuresKeepTheScreen() {
    TillFixture unreachable(QUrl(QStringLiteral("http://127.0.0.1:1")));
    auto screen = openedShift(unreachable);
    QVERIFY(!screen->isOpen());
    QVERIFY(!screen->loading());
    QCOMPARE(shownDialogs(unreachable.dialogs), QStringList{"Помилка передачі данних ...|"});
    QCoro::waitFor(screen->run(Operation::Close));
    QCoro::waitFor(screen->run(Operation::Open));
    QCOMPARE(shownDialogs(unreachable.dialogs).mid(1),
             (QStringList{"Network error|Please try again", "Network error|Please try again"}));
    QCOMPARE(closes(unreachable.navigator), 0);

    unreachable.connectivity.up = [] { return false; };
    screen->setDepositAmount(QStringLiteral("5"));
    QCoro::waitFor(screen->run(Operation::Deposit));
    QCOMPARE(shownDialogs(unreachable.dialogs).last(), QStringLiteral("Помилка мережі|"));
    QVERIFY(!screen->loading());
}

void ShiftScreenTest::failedCloseKeepsTheShiftOpen_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused: the back office's reason")
        << int(backoffice::Failure::Kind::ErrorWithMessage)
        << ShiftActivityState::refusedTitle + QStringLiteral("|Тимчасова помилка сервера (перевірка)");
    QTest::newRow("refused without a reason")
        << int(backoffice::Failure::Kind::ErrorWithoutMessage) << ShiftActivityState::refusedTitle + u'|';
    QTest::newRow("not through") << int(backoffice::Failure::Kind::HttpError)
                                 << ShiftActivityState::failedTitle + u'|' +
                                        ShiftActivityState::failedMessage;
}

// A close that did not happen is never shown as done: the dialog says why, the screen stays on the
// open shift, and the back office still has it open.
void ShiftScreenTest::failedCloseKeepsTheShiftOpen() {
    QFETCH(int, failure);
    QFETCH(QString, shown);
    HistoryDesk desk;
    QVERIFY(desk.ready());
    TillFixture &till = desk.till;
    QVERIFY(QCoro::waitFor(openShift(till.api)).accepted());
    auto open = openedShift(till);
    QVERIFY(open->isOpen());

    desk.server.failNext(QStringLiteral("rro/close"), {backoffice::Failure::Kind(failure)});
    QCoro::waitFor(open->run(Operation::Close));
    QCOMPARE(shownDialogs(till.dialogs), QStringList{shown});
    QCOMPARE(closes(till.navigator), 0);
    QVERIFY(open->isOpen());
    QCOMPARE(open->title(), QStringLiteral("Зміна відкрита"));
    QVERIFY(openedShift(till)->isOpen());
}

void ShiftScreenTest::lostWithdrawalIsNeverMadeTwice_data() {
    QTest::addColumn<int>("lost");      // how the withdrawal's answer is lost
    QTest::addColumn<int>("shiftRead"); // -1: "rro/shift" answers; else how it fails at the second tap
    QTest::addColumn<QString>("told");  // the second tap's dialog title; "": none, the screen closed
    QTest::addColumn<int>("withdrawals");
    QTest::addColumn<bool>("open"); // the journal's entry still open at the end

    using Kind = backoffice::Failure::Kind;
    QTest::newRow("made, answer dropped: found made, not sent again")
        << int(Kind::DropAfter) << -1 << ShiftActivityState::alreadyDoneTitle << 1 << false;
    QTest::newRow("not made, answered 500: found not made, sent")
        << int(Kind::HttpError) << -1 << QString() << 2 << false;
    QTest::newRow("made, answer dropped, shift unreadable: not sent")
        << int(Kind::DropAfter) << int(Kind::HttpError) << ShiftActivityState::unknownTitle << 1 << true;
    QTest::newRow("not made, answered 500, shift unreadable: not sent")
        << int(Kind::HttpError) << int(Kind::NotJson) << ShiftActivityState::unknownTitle << 1 << true;
}

// A withdrawal whose answer was lost is told as unknown, never as "try again"; the next tap checks
// the shift's totals first, and the back office's shift shows the cash taken out once.
void ShiftScreenTest::lostWithdrawalIsNeverMadeTwice() {
    QFETCH(int, lost);
    QFETCH(int, shiftRead);
    QFETCH(QString, told);
    QFETCH(int, withdrawals);
    QFETCH(bool, open);
    ShiftDesk desk;
    QVERIFY(desk.ready());
    TillFixture &till = desk.till;
    QVERIFY(QCoro::waitFor(depositing(till.api, QStringLiteral("500.00"))).accepted());
    auto screen = openedShift(till);
    const bool made = lost == int(backoffice::Failure::Kind::DropAfter);

    // Always, while the first tap lasts: the network stack sends a request again by itself when its
    // connection closed unanswered, and the office answers such a repeat as it answered the first.
    desk.server.failAlways(QStringLiteral("rro/withdrawal"), {backoffice::Failure::Kind(lost)});
    screen->setWithdrawalAmount(QStringLiteral("120.50"));
    QCoro::waitFor(screen->run(Operation::Withdrawal));
    desk.server.clearFailures();
    QCOMPARE(closes(till.navigator), 0);
    QCOMPARE(till.dialogs.shown.size(), 1);
    QCOMPARE(till.dialogs.shown[0].title, ShiftActivityState::unknownTitle);
    QVERIFY2(till.dialogs.shown[0].message.startsWith(QStringLiteral("Видача готівки 120.50: ")),
             qPrintable(till.dialogs.shown[0].message));
    QCOMPARE(desk.journal.open().size(), 1);
    QCOMPARE(officeShift(till).withdraw_total, made ? QStringLiteral("120.50") : QStringLiteral("0.00"));

    if (shiftRead >= 0)
        desk.server.failNext(QStringLiteral("rro/shift"), {backoffice::Failure::Kind(shiftRead)});
    QCoro::waitFor(screen->run(Operation::Withdrawal));
    QCOMPARE(sent(till, QStringLiteral("rro/withdrawal")), withdrawals);
    QCOMPARE(closes(till.navigator), told.isEmpty() ? 1 : 0);
    QCOMPARE(till.dialogs.shown.size(), told.isEmpty() ? 1 : 2);
    if (!told.isEmpty())
        QCOMPARE(till.dialogs.shown[1].title, told);
    QCOMPARE(desk.journal.open().size(), open ? 1 : 0);
    QVERIFY(!screen->loading());
    // Done or not, the back office took the cash out once at most.
    QCOMPARE(officeShift(till).withdraw_total,
             made || told.isEmpty() ? QStringLiteral("120.50") : QStringLiteral("0.00"));
    QCOMPARE(officeShift(till).cash_lefts,
             made || told.isEmpty() ? QStringLiteral("379.50") : QStringLiteral("500.00"));
}

// Without a journal that takes it, no cash operation leaves: a lost answer could not be checked.
void ShiftScreenTest::noJournalNoCashMoved() {
    HistoryDesk desk;
    QVERIFY(desk.ready());
    TillFixture &till = desk.till;
    QVERIFY(QCoro::waitFor(openShift(till.api)).accepted()); // opening is a deposit without an amount
    auto screen = openedShift(till);
    screen->setDepositAmount(QStringLiteral("500"));
    const int before = sent(till, QStringLiteral("rro/depositing"));

    QCoro::waitFor(screen->run(Operation::Deposit));

    QCOMPARE(sent(till, QStringLiteral("rro/depositing")), before);
    QCOMPARE(
        shownDialogs(till.dialogs),
        QStringList{ShiftActivityState::notSentTitle +
                    QStringLiteral("|Внесення готівки 500.00: журнал готівки каси недоступний, операцію не"
                                   " надіслано.")});
    QCOMPARE(closes(till.navigator), 0);
    QCOMPARE(officeShift(till).deposit_total, QStringLiteral("0.00"));
}

// The X report of the open shift and the Z report of its close, as bytes the printer decodes: every
// figure as the back office reports it, after sales in cash and by card, a deposit and a withdrawal.
void ShiftScreenTest::reportsCarryTheOfficeFigures() {
    PrintingDesk desk;
    QVERIFY(desk.ready());
    TillFixture &till = desk.till;
    QVERIFY(QCoro::waitFor(openShift(till.api)).accepted());
    QVERIFY(QCoro::waitFor(depositing(till.api, QStringLiteral("500"))).accepted());
    till.config.sale.putLine(desk.code(QStringLiteral("Рис довгозерновий 1 кг")), "2");
    QVERIFY(desk.sellCart({cash(desk.cartTotal())}));
    till.config.sale.putLine(desk.code(QStringLiteral("Рис довгозерновий 1 кг")), "1");
    QVERIFY(desk.sellCart({card(desk.cartTotal(), QStringLiteral("RRN-1"))}));
    QVERIFY(QCoro::waitFor(withdrawaling(till.api, QStringLiteral("20.50"))).accepted());
    const Shift office = officeShift(till);
    QCOMPARE(office.sales.size(), 2);

    auto screen = openedShift(till);
    QVERIFY(screen->printsReports());
    QCoro::waitFor(screen->printX());
    QCOMPARE(desk.captured.jobs.size(), 1);
    const DecodedJob x = desk.captured.lastJob();
    QVERIFY2(x.error.isEmpty(), qPrintable(x.error));
    QCOMPARE(x.lines.mid(0, 2), (QStringList{"X-ЗВІТ", "Поточні підсумки відкритої зміни"}));
    QCOMPARE(missingFigures(x, office), QStringList());
    QVERIFY(till.dialogs.shown.isEmpty());
    QCOMPARE(closes(till.navigator), 0);

    QCoro::waitFor(screen->run(Operation::Close));
    QCOMPARE(desk.captured.jobs.size(), 2);
    const DecodedJob z = desk.captured.lastJob();
    QVERIFY2(z.error.isEmpty(), qPrintable(z.error));
    QCOMPARE(z.lines.mid(0, 2), (QStringList{"Z-ЗВІТ", "Підсумки після закриття зміни"}));
    QCOMPARE(missingFigures(z, office), QStringList());
    QVERIFY(!z.lines.contains(QStringLiteral("Z-звіт № —")));
    QVERIFY(!z.lines.contains(QStringLiteral("Закрито: —")));
    QCOMPARE(closes(till.navigator), 1);
    QVERIFY(!openedShift(till)->isOpen());
}

// The close is made whatever the paper says: a Z report that did not print leaves the shift closed,
// never sends the close again, and is offered for printing once more, with the same figures.
void ShiftScreenTest::failedZPrintKeepsTheShiftClosed() {
    ShiftDesk desk;
    QVERIFY(desk.ready());
    TillFixture &till = desk.till;
    RecordingReceiptPrinting receipts;
    receipts.failure = QStringLiteral("закінчився папір");
    till.context.receipt = &receipts;
    QVERIFY(QCoro::waitFor(openShift(till.api)).accepted());
    auto screen = openedShift(till);

    QCoro::waitFor(screen->run(Operation::Close));
    QCOMPARE(shownDialogs(till.dialogs),
             QStringList{"Принтер|Зміну закрито. Z-звіт не надруковано: закінчився папір"});
    QVERIFY(!screen->isOpen());
    QVERIFY(screen->reprintOffered());
    QCOMPARE(closes(till.navigator), 0);
    QCOMPARE(sent(till, QStringLiteral("rro/close")), 1);
    QCOMPARE(QCoro::waitFor(getShift(till.api)).state, ShiftResult::State::Closed);
    QCOMPARE(receipts.reports.size(), 1);
    QCOMPARE(receipts.reports[0].kind, ShiftReport::Kind::ZAfterClose);

    receipts.failure.clear();
    screen->printZReportAgain();
    QCOMPARE(receipts.reports.size(), 2);
    QCOMPARE(receipts.reports[1].shift, receipts.reports[0].shift);
    QVERIFY(!screen->reprintOffered());
    QCOMPARE(closes(till.navigator), 1);
    QCOMPARE(sent(till, QStringLiteral("rro/close")), 1);
}

void ShiftScreenTest::drawerOpensFromTheShiftScreen_data() {
    QTest::addColumn<std::optional<DrawerPin>>("drawer");
    QTest::addColumn<QStringList>("jobs");
    QTest::newRow("pin 2") << std::optional(DrawerPin::Pin2) << QStringList{"reset|page 46|drawer 0 25 250"};
    QTest::newRow("pin 5") << std::optional(DrawerPin::Pin5) << QStringList{"reset|page 46|drawer 1 25 250"};
    QTest::newRow("no drawer") << std::optional<DrawerPin>() << QStringList();
}

// "Відкрити скриньку" kicks the drawer with the profile's pulse on its pin; without a drawer the
// screen has no such button and nothing goes to the printer.
void ShiftScreenTest::drawerOpensFromTheShiftScreen() {
    QFETCH(std::optional<DrawerPin>, drawer);
    AppFixture app;
    printertest::CapturedPrinter captured(printertest::profileNamed(QStringLiteral("epson-80")));
    PrinterReceiptPrinting receipts(captured.printer, QStringLiteral("tovira.example"), app.dialogs, drawer);
    app.context.receipt = &receipts;
    ShiftActivityState screen(app.context);
    QCOMPARE(screen.hasDrawer(), drawer.has_value());

    QCoro::waitFor(screen.kickDrawer());

    QStringList jobs;
    for (const QByteArray &job : captured.jobs)
        jobs << printertest::TestDecoder::decode(job).events.join(u'|');
    QTEST(jobs, "jobs");
    QVERIFY(app.dialogs.shown.isEmpty());
}

TOVIRA_TEST_MAIN(ShiftScreenTest)
#include "tst_shiftScreen.moc"
