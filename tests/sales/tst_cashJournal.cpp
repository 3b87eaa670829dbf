// The cash journal: an entry written before its request leaves, settled by the answer or, when the
// answer was lost, by the shift's totals; kept across a restart; never dropped while open.
#include "api/apiFixture.h"
#include "sales/cashJournal.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;
using namespace tovira::test;

// QTest stores each cell of a data column as a typed value and QFETCH takes it back by that type,
// so the type is declared to the meta-type system. The macro specializes a Qt template and
// therefore stands outside every namespace.
Q_DECLARE_METATYPE(tovira::test::ScriptedResponse)

namespace {

using Kind = CashEntry::Kind;
using State = CashEntry::State;

// A fixed UTC moment, so that the ages worked out by the cleanup tests depend neither on the clock
// nor on the time zone of the machine.
const QDateTime sentAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC);
// Shift "15" with 50000 cents paid in and nothing taken out, the same state as the texts "500.00"
// and "0.00" in the answers below.
const CashTotals shift15{"15", 50000, 0};

// A held response stays on the server until releaseHeld(), which gives a test time to look at the
// journal while the request is out. The argument is a copy, so the row's own response is
// unchanged.
ScriptedResponse heldUntilReleased(ScriptedResponse response) {
    response.held = true;
    return response;
}

// An accepted "rro/shift" answer with these totals; `id` "" for a closed shift ("data": 0).
QByteArray shiftAnswer(const QString &id, const QString &deposits, const QString &withdrawals) {
    if (id.isEmpty())
        return R"({"status":"ok","data":0})";
    return QStringLiteral(R"({"status":"ok","data":{"id":"%1","deposit_total":"%2","withdraw_total":"%3"}})")
        .arg(id, deposits, withdrawals)
        .toUtf8();
}

// Gives settlementOf() a shift as if it had been read, with no server. The totals are taken as
// texts so that a row can also pass "null" or a word that is no amount.
ShiftResult openShift(const QString &id, const QString &deposits, const QString &withdrawals) {
    Shift shift;
    shift.id = id;
    shift.deposit_total = deposits;
    shift.withdraw_total = withdrawals;
    return {ShiftResult::State::Open, shift, QString()};
}

// Sorted by plain string order, so the result can be compared with a list. A temporary file left
// behind by a write would show up here as an extra name.
QStringList filesIn(const QTemporaryDir &folder) {
    QStringList files = QDir(folder.path()).entryList(QDir::Files);
    files.sort();
    return files;
}

} // namespace

// Each test has its own temporary folder and judges the journal by what is on disk, either through
// a second CashJournal on the same folder or by the file names. QTest runs a slot ending in _data
// first and then the slot of the same name once per row.
class TestCashJournal : public QObject {
    Q_OBJECT
private slots:
    // The entry is on disk, "sending" with the totals read before, while the request is out; the
    // answer settles it, a lost one leaves it open with why; a journal reopened on the folder, as
    // after a restart, reads the same.
    void entryIsWrittenBeforeAndSettledByTheAnswer_data() {
        // Kind and State travel as int and are cast back in the test, which also lets QCOMPARE
        // print them as numbers when a row fails.
        QTest::addColumn<int>("kind");
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("note"); // "*": any text but ""

        const int withdrawal = int(Kind::Withdrawal);
        QTest::newRow("accepted") << withdrawal
                                  << ScriptedResponse::json(shiftAnswer("15", "500.00", "120.50"))
                                  << int(State::Done) << "";
        // The deposit total moves from 50000 to 50000 + 12050 = 62050 cents, hence "620.50".
        QTest::newRow("deposit accepted")
            << int(Kind::Deposit) << ScriptedResponse::json(shiftAnswer("15", "620.50", "0.00"))
            << int(State::Done) << "";
        // A refusal is a definite answer: the entry is settled, and the server's message is kept
        // word for word as its note.
        QTest::newRow("refused") << withdrawal
                                 << ScriptedResponse::json(
                                        R"({"status":"error","message":"Недостатньо готівки в касі"})")
                                 << int(State::Refused) << "Недостатньо готівки в касі";
        // In this row and the next two the client cannot tell whether the cash operation was made,
        // so the entry must stay open. A body that says "ok" under an HTTP error status does not
        // settle it either. The note's wording is left free and only has to be there.
        QTest::newRow("connection dropped")
            << withdrawal << ScriptedResponse::hangUp() << int(State::Sending) << "*";
        QTest::newRow("answered 500")
            << withdrawal << ScriptedResponse::json(R"({"status":"ok"})", 504) << int(State::Sending) << "*";
        QTest::newRow("answered a page")
            << withdrawal << ScriptedResponse::typed("<html>502</html>", "text/html") << int(State::Sending)
            << "*";
    }

    void entryIsWrittenBeforeAndSettledByTheAnswer() {
        QFETCH(int, kind);
        QFETCH(ScriptedResponse, answer);
        QFETCH(int, state);
        QFETCH(QString, note);
        QTemporaryDir folder;
        CashJournal journal(folder.path());
        ApiFixture f;
        // Queued and held before sending, so that the answer cannot settle the entry before the
        // checks below have seen it open.
        f.server.enqueue(heldUntilReleased(answer));

        // The text "120.5" and 12050 cents are one amount in two forms. The task is kept rather
        // than awaited here, because the server still holds its answer.
        auto sending = sendCash(f.client, journal, Kind(kind), "120.5", 12050, shift15);
        // Runs the event loop until the request has arrived. From this point the entry has to be
        // in the journal already, or a crash now would leave a request that nobody remembers.
        QTRY_COMPARE(f.server.requests().size(), 1);
        const QList<CashEntry> out = journal.open();
        QCOMPARE(out.size(), 1);
        QCOMPARE(int(out[0].kind), kind);
        QCOMPARE(out[0].amountCents, 12050);
        QCOMPARE(out[0].before, shift15);
        QVERIFY(out[0].sentAt.isValid());
        // This has to come before waitFor(), which would otherwise wait for an answer that is
        // still held.
        f.server.releaseHeld();
        const CashSending sent = QCoro::waitFor(sending);

        QVERIFY(sent.journaled);
        QCOMPARE(sent.entryId, out[0].id);
        // A second journal on the folder knows just what was written to disk, so the checks below
        // cannot pass on state kept in memory by the first.
        const CashJournal reopened(folder.path());
        const std::optional<CashEntry> entry = reopened.entry(sent.entryId);
        QVERIFY(entry);
        QCOMPARE(int(entry->state), state);
        // Being open and having a settling time exclude each other: Sending is open with no valid
        // settledAt, while Done and Refused are closed with one.
        QCOMPARE(entry->isOpen(), state == int(State::Sending));
        QCOMPARE(entry->settledAt.isValid(), !entry->isOpen());
        if (note == "*")
            QVERIFY(!entry->note.isEmpty());
        else
            QCOMPARE(entry->note, note);
        QCOMPARE(reopened.open().size(), entry->isOpen() ? 1 : 0);
        // Only the entry is in the folder: every write was renamed into place.
        QCOMPARE(filesIn(folder), QStringList{sent.entryId + ".json"});
    }

    // A journal that cannot be written sends nothing.
    void unwritableJournalSendsNothing() {
        // The journal's folder would have to lie beneath a regular file, so it cannot be created
        // whatever rights the test runs with.
        QTemporaryDir folder;
        const QString blocked = folder.filePath("file");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CashJournal journal(blocked + "/cash");
        ApiFixture f;

        const CashSending sent =
            QCoro::waitFor(sendCash(f.client, journal, Kind::Deposit, "5", 500, shift15));

        // No response was queued, since the request must not leave: cash moved without an entry
        // could not be traced after a lost answer.
        QVERIFY(!sent.journaled);
        QCOMPARE(f.server.requests().size(), 0);
    }

    // Four entries begin at the same moment, so what decides their fate is how and when each was
    // settled, not when it was sent.
    void cleanupNeverDropsAnOpenEntry() {
        QTemporaryDir folder;
        CashJournal journal(folder.path());
        const auto done = journal.begin(Kind::Deposit, 100, shift15, sentAt);
        const auto refused = journal.begin(Kind::Withdrawal, 100, shift15, sentAt);
        const auto recent = journal.begin(Kind::Deposit, 100, shift15, sentAt);
        const auto open = journal.begin(Kind::Withdrawal, 100, shift15, sentAt);
        QVERIFY(done && refused && recent && open);
        QVERIFY(journal.markDone(done->id, "", sentAt));
        QVERIFY(journal.markRefused(refused->id, "ні", sentAt));
        // Settled at the very moment later given to the cleanup as now, so its age is 0 although
        // it was sent three days before.
        QVERIFY(journal.markDone(recent->id, "", sentAt.addDays(3)));
        // A note alone does not settle an entry; it stays open and has to survive with its text.
        QVERIFY(journal.setNote(open->id, "no answer"));

        // Settled entries are kept for 86400 seconds here. The first two were settled 3 days, or
        // 259200 seconds, earlier and go; the recent one stays, and the open one stays whatever
        // its age.
        journal.dropSettled(sentAt.addDays(3), 86400);

        // Ids are made by the journal, so their order is not known beforehand and the expected
        // names are sorted like the listing.
        QStringList expected{recent->id + ".json", open->id + ".json"};
        expected.sort();
        QCOMPARE(filesIn(folder), expected);
        QCOMPARE(journal.open().size(), 1);
        QCOMPARE(journal.open()[0].note, "no answer");
    }

    // Files that are not entries are skipped when read and never removed: the shop may need them.
    void unreadableFilesAreLeftInPlace() {
        QTemporaryDir folder;
        CashJournal journal(folder.path());
        const auto entry = journal.begin(Kind::Withdrawal, 12050, shift15, sentAt);
        QVERIFY(entry);
        QVERIFY(journal.markDone(entry->id, "", sentAt));
        // Writes into the folder past the journal, and reports failure also when fewer bytes were
        // written than given.
        const auto put = [&folder](const QString &name, const QByteArray &bytes) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // Three ways not to be an entry: JSON that ends in the middle of a value, a kind the
        // journal does not know, and an amount that is no number. The last two say "sending", so a
        // lenient reader would list them as open.
        const QByteArray cut = "{\"id\":\"cut\",\"kind\":\"withdr";
        const QByteArray strange = R"({"id":"strange","kind":"loan","amount":"1.00","state":"sending",)"
                                   R"("depositTotal":"0.00","withdrawalTotal":"0.00"})";
        const QByteArray noAmount = R"({"id":"noamount","kind":"deposit","amount":"много","state":"sending",)"
                                    R"("depositTotal":"0.00","withdrawalTotal":"0.00"})";
        QVERIFY(put("cut.json", cut));
        QVERIFY(put("strange.json", strange));
        QVERIFY(put("noamount.json", noAmount));

        QCOMPARE(journal.entries().size(), 1);
        QVERIFY(journal.open().isEmpty());
        // Thirty days on, the valid settled entry is past the default keeping time. Its absence
        // from the listing shows that the cleanup did run while it left the three other files
        // alone.
        journal.dropSettled(sentAt.addDays(30));

        QCOMPARE(filesIn(folder), (QStringList{"cut.json", "noamount.json", "strange.json"}));
    }

    // What the shift's totals tell of an open entry, by its own total in the shift it was sent in.
    void settlementByTotals_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<CashTotals>("before");
        QTest::addColumn<ShiftResult>("now");
        QTest::addColumn<int>("outcome");

        const int withdrawal = int(Kind::Withdrawal);
        const int deposit = int(Kind::Deposit);
        const int done = int(CashSettlement::Outcome::Done);
        const int notDone = int(CashSettlement::Outcome::NotDone);
        const int unknown = int(CashSettlement::Outcome::Unknown);
        const CashTotals afterDeposit{"15", 50000, 0};
        const ShiftResult closed{ShiftResult::State::Closed, Shift(), QString()};

        // The test fixes the amount at 12050 cents. The withdrawal total goes from 0 to 12050, a
        // growth of exactly that amount, so the operation was made.
        QTest::newRow("grew by the amount")
            << withdrawal << afterDeposit << openShift("15", "500.00", "120.50") << done;
        QTest::newRow("unchanged") << withdrawal << afterDeposit << openShift("15", "500.00", "0.00")
                                   << notDone;
        // A growth of 24100 cents does not say which operations made it up, so the entry cannot be
        // settled from it.
        QTest::newRow("grew by twice the amount")
            << withdrawal << afterDeposit << openShift("15", "500.00", "241.00") << unknown;
        QTest::newRow("grew by something else")
            << withdrawal << afterDeposit << openShift("15", "500.00", "20.00") << unknown;
        // 7950 - 20000 = -12050: the size fits but the direction does not, so the difference must
        // be compared with its sign.
        QTest::newRow("shrank") << withdrawal << CashTotals{"15", 50000, 20000}
                                << openShift("15", "500.00", "79.50") << unknown;
        // The deposits grew by 12050 but the withdrawals did not move, and a withdrawal is judged
        // by the withdrawals alone.
        QTest::newRow("only the other total grew by the amount")
            << withdrawal << afterDeposit << openShift("15", "620.50", "0.00") << notDone;
        QTest::newRow("deposit grew by the amount")
            << deposit << afterDeposit << openShift("15", "620.50", "0.00") << done;
        QTest::newRow("a total not sent counts as 0")
            << deposit << CashTotals{"15", 0, 0} << openShift("15", "null", "null") << notDone;
        // An empty shift id means that no shift was open before. The deposit opened shift "16",
        // whose total of 12050 is counted from 0.
        QTest::newRow("deposit that opened the shift")
            << deposit << CashTotals{"", 0, 0} << openShift("16", "120.50", "0.00") << done;
        QTest::newRow("deposit on a closed shift, still closed")
            << deposit << CashTotals{"", 0, 0} << closed << notDone;
        // The totals are those of the first row. Just the shift id differs, and totals of two
        // shifts cannot be subtracted.
        QTest::newRow("another shift now")
            << withdrawal << afterDeposit << openShift("16", "500.00", "120.50") << unknown;
        QTest::newRow("the shift closed since") << withdrawal << afterDeposit << closed << unknown;
        QTest::newRow("shift unreadable")
            << withdrawal << afterDeposit << ShiftResult{ShiftResult::State::Failed, Shift(), "no response"}
            << unknown;
        // Unlike "null" above, a word in place of an amount is not taken as 0, which would wrongly
        // give "not done".
        QTest::newRow("totals that are not amounts")
            << withdrawal << afterDeposit << openShift("15", "500.00", "багато") << unknown;
    }

    void settlementByTotals() {
        QFETCH(int, kind);
        QFETCH(CashTotals, before);
        QFETCH(ShiftResult, now);
        QFETCH(int, outcome);
        // The kind, the amount and the totals before are what the settlement is worked out from
        // here; the other fields keep their defaults.
        CashEntry entry;
        entry.kind = Kind(kind);
        entry.amountCents = 12050;
        entry.before = before;

        const CashSettlement settlement = settlementOf(entry, now);

        QCOMPARE(int(settlement.outcome), outcome);
        // Each outcome carries a reason, because settleCash() stores it as the entry's note.
        QVERIFY(!settlement.reason.isEmpty());
        QCOMPARE(settlement.shift.shift, now.shift);
    }

    // The settlement reads "rro/shift" and writes what it found: done, refused so that the operation
    // may be made again, or still open with the reason.
    void settleCashReadsTheShiftAndKeepsTheOutcome_data() {
        // The column holds the entry's state, not the outcome: done becomes Done, not done becomes
        // Refused, and unknown leaves Sending.
        QTest::addColumn<ScriptedResponse>("shift");
        QTest::addColumn<int>("state");
        QTest::newRow("grew by the amount")
            << ScriptedResponse::json(shiftAnswer("15", "500.00", "120.50")) << int(State::Done);
        QTest::newRow("unchanged") << ScriptedResponse::json(shiftAnswer("15", "500.00", "0.00"))
                                   << int(State::Refused);
        QTest::newRow("shift unreadable")
            << ScriptedResponse::json(R"({"status":"ok"})", 502) << int(State::Sending);
    }

    void settleCashReadsTheShiftAndKeepsTheOutcome() {
        QFETCH(ScriptedResponse, shift);
        QFETCH(int, state);
        QTemporaryDir folder;
        CashJournal journal(folder.path());
        // Begun without sendCash(), the entry looks like one whose answer never came.
        const auto open = journal.begin(Kind::Withdrawal, 12050, shift15, sentAt);
        QVERIFY(open);
        ApiFixture f;
        f.server.enqueue(shift);

        const CashSettlement settlement = QCoro::waitFor(settleCash(f.client, journal, *open));

        // The shift is read once and nothing else is sent; in particular the withdrawal is not
        // repeated.
        QCOMPARE(f.sentPaths(), QStringList{"/1.0/rro/shift"});
        const std::optional<CashEntry> entry = CashJournal(folder.path()).entry(open->id);
        QVERIFY(entry);
        QCOMPARE(int(entry->state), state);
        QCOMPARE(entry->note, settlement.reason);
        // Asked of the first journal object, which must agree with what the second one read from
        // disk.
        QCOMPARE(journal.open().size(), state == int(State::Sending) ? 1 : 0);
    }
};

TOVIRA_TEST_MAIN(TestCashJournal)
#include "tst_cashJournal.moc"
