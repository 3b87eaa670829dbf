// The shift screen through its state class against the local back office: the road from a closed
// shift through opening, a deposit, a refused withdrawal and the close; the amount filter; and the
// failures that leave the screen as it was.
#include "fixtures/appFixture.h"
#include "fixtures/historyDesk.h"
#include "sales/salesOperations.h"
#include "shift/shiftActivityState.h"
#include "support/testMain.h"
#include "text/numberText.h"

#include <QTest>

using namespace tovira;

namespace {

using Operation = ShiftActivityState::Operation;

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
    HistoryDesk desk;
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
    open->setDepositAmount(QStringLiteral("500"));
    QCoro::waitFor(open->run(Operation::Deposit));
    QCOMPARE(closes(till.navigator), 2);
    QCOMPARE(till.config.session.terminalLabel(), open->shift().id);

    auto afterDeposit = openedShift(till);
    QCOMPARE(num::parse(afterDeposit->depositTotal()), std::optional<double>(500));
    QCOMPARE(num::parse(afterDeposit->cashLefts()), std::optional<double>(500));
    QVERIFY(till.dialogs.shown.isEmpty());

    // More than the drawer holds: the back office's own reason, and the screen stays.
    afterDeposit->setWithdrawalAmount(QStringLiteral("900"));
    QCoro::waitFor(afterDeposit->run(Operation::Withdrawal));
    QCOMPARE(closes(till.navigator), 2);
    QCOMPARE(till.dialogs.shown.size(), 1);
    QCOMPARE(till.dialogs.shown[0].title, ShiftActivityState::refusedTitle);
    QVERIFY(!till.dialogs.shown[0].message.isEmpty());
    QVERIFY(till.dialogs.shown[0].message != ShiftActivityState::failedMessage);
    QCOMPARE(afterDeposit->withdrawalAmount(), QStringLiteral("900"));

    QCoro::waitFor(afterDeposit->run(Operation::Close));
    QCOMPARE(closes(till.navigator), 3);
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
    QVERIFY(QCoro::waitFor(openShift(till.api)));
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

TOVIRA_TEST_MAIN(ShiftScreenTest)
#include "tst_shiftScreen.moc"
