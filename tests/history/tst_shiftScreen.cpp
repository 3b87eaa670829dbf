// The shift screen through its state class against the local back office: the road from a closed
// shift through opening, a deposit, a withdrawal, a refused withdrawal and the close; the amount
// filter; the failures that leave the screen as it was; and the cash whose answer was lost, never
// moved twice.
#include "fixtures/appFixture.h"
#include "fixtures/historyDesk.h"
#include "sales/cashJournal.h"
#include "sales/salesOperations.h"
#include "shift/shiftActivityState.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

using Operation = ShiftActivityState::Operation;

// The local back office and a signed-in till whose cash journal is in a temporary folder.
class ShiftDesk : public HistoryDesk {
public:
    ShiftDesk() { till.context.cashJournal = &journal; }

    QTemporaryDir folder;
    CashJournal journal{folder.path()};
};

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

TOVIRA_TEST_MAIN(ShiftScreenTest)
#include "tst_shiftScreen.moc"
