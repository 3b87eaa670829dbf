/*
 * Checks that a sale is written to disk before its outcome is known, and that a lost answer can
 * later be matched to a check the back office issued. A sale map goes through `begin`, which
 * leaves an unresolved entry in a folder; marking it issued or refused settles it. A second
 * journal on the same folder stands in for a restarted program. The matching is tested in two
 * steps: `candidateChecks` narrows the day's list by time, sum, payments and type, then
 * `sameGoodsAndRegister` compares the full check's register and goods.
 */
#include "sales/saleJournal.h"
#include "sales/saleSubmission.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

// Fixed and in UTC, so the entries' times do not depend on the clock or time zone of the machine
// running the tests.
const QDateTime sentAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC);

// The lines add up to the total in `saleWith`: 2 × 39.90 = 79.80 and 0.500 × 480.40 = 240.20,
// together 320.00.
const QString milkLines = R"([{"code":"42","quantity":"2","price":"39.90","product_name":"Молоко"},)"
                          R"({"code":"7","quantity":"0.500","price":"480.40","product_name":"Сир"}])";

SaleMap saleWith(const QString &payments, const QString &refund = "false", const QString &saleId = "s-1") {
    return SaleMap{{"sale_id", saleId},     {"register_no", "3"},   {"total", "320.00"},
                   {"products", milkLines}, {"payments", payments}, {"is_refund", refund}};
}

// The payments cover the same 320.00. The cash part counts as 70.00, what is owed in cash, not the
// 100.00 handed over; the 30.00 between them is change.
const QString cashAndCard =
    R"([{"label":"Готівка","pay_code":"0","value":"70.00","provided":"100.00","remains":"30.00"},)"
    R"({"label":"Картка","pay_code":"2","value":"250.00","provided":"","remains":""}])";

// A check of the day's list, created at `minutesAfter` the sale was sent (office time is local).
Sale listed(const QString &guid, int secondsAfter, const QString &sum, const QString &payments,
            const QString &type = "Продажа") {
    Sale sale;
    sale.guid = guid;
    // The text carries no zone, so the UTC moment must become local time before it is formatted;
    // otherwise the checks would shift by the machine's UTC offset and miss the time window.
    // Negative seconds give a check created before the sending.
    sale.created = sentAt.toLocalTime().addSecs(secondsAfter).toString("yyyy-MM-dd HH:mm:ss");
    sale.sum = sum;
    sale.payments = payments;
    sale.operation_type = type;
    return sale;
}

// Same payments as `cashAndCard`, but in reverse order and with numeric codes instead of strings:
// a match must depend on neither.
const QString issuedPayments = R"([{"pay_code":2,"value":"250.00"},{"pay_code":0,"value":"70.00"}])";

// The full check of a lookup: its register and goods lines.
Check fullCheck(const QString &registerNo, const QList<std::pair<QString, QString>> &lines) {
    Check check;
    check.guid = "g-1";
    check.cashdesknum = registerNo;
    for (const auto &[code, quantity] : lines) {
        SaleProduct line;
        line.code = code;
        line.quantity = quantity;
        check.sales.append(line);
    }
    return check;
}

} // namespace

// Tests share no journal: each makes its own temporary folder, so entries of one can't show up in
// another. A slot ending in `_data` supplies the rows for the slot of the same name.
class TestSaleJournal : public QObject {
    Q_OBJECT
private slots:
    void entryLivesThroughItsStates() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto entry = journal.begin(saleWith(cashAndCard), sentAt);
        QVERIFY(entry);
        // Money is held in whole cents, so "320.00" reads as 32000 and compares exactly.
        QCOMPARE(entry->sumCents, 32000);
        QCOMPARE(entry->payments, (QList<std::pair<qint64, qint64>>{{0, 7000}, {2, 25000}}));

        // Another journal on the same folder, as after a restart, reads what was written.
        SaleJournal restarted(folder.path());
        QCOMPARE(restarted.unresolved(), QList<JournalEntry>{*entry});
        QVERIFY(restarted.markIssued(entry->id, "g-1", "FN-7", sentAt.addSecs(5)));
        // The entry was settled through `restarted`, yet `journal` must see it too: the folder
        // holds the state, not the object that began the sale.
        QVERIFY(journal.unresolved().isEmpty());
        QCOMPARE(journal.entry(entry->id)->fiscalNumber, "FN-7");
        QCOMPARE(journal.issuedGuids(), QStringList{"g-1"});
        QCOMPARE(journal.entry(entry->id)->sale, saleWith(cashAndCard));
        // Nothing but the entries is left in the folder: every write was renamed into place.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{entry->id + ".json"});
    }

    // An NFC card sale keeps its module through a restart; a sale sent to "rro/sale" has none.
    void acquiringModuleReadsBack_data() {
        QTest::addColumn<QString>("module");
        QTest::newRow("NFC card") << "nfc_mono_acquiring";
        QTest::newRow("plain sale") << "";
    }
    void acquiringModuleReadsBack() {
        QFETCH(QString, module);
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto entry = module.isEmpty() ? journal.begin(saleWith(cashAndCard), sentAt)
                                            : journal.beginAcquiring(saleWith(cashAndCard), module, sentAt);
        QVERIFY(entry);

        SaleJournal restarted(folder.path());
        QCOMPARE(restarted.unresolved(), QList<JournalEntry>{*entry});
        QCOMPARE(restarted.unresolved()[0].acquiringModule, module);
        QVERIFY(restarted.markRefused(entry->id, "Оплата не пройшла", sentAt.addSecs(5)));
        QCOMPARE(journal.entry(entry->id)->acquiringModule, module);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{entry->id + ".json"});
    }

    // The same sale is begun four times at the same moment, so ids must differ even then. An empty
    // payments list is still valid JSON and is accepted.
    void settledEntriesAreDroppedLaterSendingOnesNever() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto issued = journal.begin(saleWith("[]"), sentAt);
        const auto refused = journal.begin(saleWith("[]"), sentAt);
        const auto recent = journal.begin(saleWith("[]"), sentAt);
        const auto sending = journal.begin(saleWith("[]"), sentAt);
        journal.markIssued(issued->id, "g-1", "", sentAt);
        journal.markRefused(refused->id, "ні", sentAt);
        journal.markIssued(recent->id, "g-2", "", sentAt.addDays(3));

        // With a limit of 86400 seconds, the entries settled at `sentAt` are three days old
        // (259200 s) and go, while `recent` has age 0 and stays. `sending` is as old as the
        // dropped ones but has no outcome yet; losing it would lose the only trace of a possibly
        // issued check.
        journal.dropSettled(sentAt.addDays(3), 86400);

        QStringList left;
        for (const JournalEntry &entry : journal.entries())
            left.append(entry.id);
        // Both lists are sorted because the order of `entries()` is not what is tested here.
        left.sort();
        QStringList expected{recent->id, sending->id};
        expected.sort();
        QCOMPARE(left, expected);
    }

    void unreadableEntryIsLeftAlone() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        QFile broken(QDir(folder.path()).filePath("broken.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // JSON cut off in the middle. It must neither hide the good entry nor be deleted.
        broken.write("{\"state\":");
        broken.close();
        QVERIFY(journal.begin(saleWith("[]"), sentAt));

        QCOMPARE(journal.entries().size(), 1);
        QVERIFY(QFile::exists(broken.fileName()));
    }

    void unreadablePaymentsAreNotJournaled() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        // Without readable payments there would be nothing to match a check against later, so
        // `begin` returns no entry and writes none.
        QVERIFY(!journal.begin(saleWith("{oops"), sentAt));
        QVERIFY(journal.entries().isEmpty());
    }

    // A sale's entries are found by its id alone: another sale with the very same goods and payments
    // is not it.
    void unresolvedEntriesAreFoundBySaleId() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto mine = journal.begin(saleWith(cashAndCard, "false", "s-1"), sentAt);
        const auto twin = journal.begin(saleWith(cashAndCard, "false", "s-2"), sentAt);
        QVERIFY(mine && twin);
        QCOMPARE(mine->saleId, "s-1");
        QCOMPARE(mine->registerNo, "3");

        SaleJournal restarted(folder.path());
        QCOMPARE(restarted.unresolvedFor("s-1"), QList<JournalEntry>{*mine});
        QVERIFY(restarted.markIssued(mine->id, "g-1", ""));
        QVERIFY(restarted.unresolvedFor("s-1").isEmpty());
        QCOMPARE(restarted.unresolvedFor("s-2"), QList<JournalEntry>{*twin});
        // An entry without a sale id could never be found by `unresolvedFor`, so `begin` refuses
        // it.
        QVERIFY(!journal.begin(saleWith(cashAndCard, "false", ""), sentAt));
    }

    void candidateChecks_data() {
        QTest::addColumn<QList<Sale>>("checks");
        QTest::addColumn<bool>("refund");
        // Guids expected back, in order and separated by spaces; empty when no check may match.
        QTest::addColumn<QString>("found");

        const Sale match = listed("g-match", 2, "320.00", issuedPayments);
        QTest::newRow("same sum and payments, after sending") << QList<Sale>{match} << false << "g-match";
        QTest::newRow("issued well before it was sent")
            << QList<Sale>{listed("g-old", -600, "320.00", issuedPayments)} << false << "";
        QTest::newRow("within the clocks' tolerance")
            << QList<Sale>{listed("g-skew", -30, "320.00", issuedPayments)} << false << "g-skew";
        // Together with the next row this pins the limit: 59 seconds before the sending still
        // matches, 61 does not.
        QTest::newRow("just inside the tolerance")
            << QList<Sale>{listed("g-edge", -59, "320.00", issuedPayments)} << false << "g-edge";
        QTest::newRow("just past the tolerance")
            << QList<Sale>{listed("g-edge", -61, "320.00", issuedPayments)} << false << "";
        // One cent off, 32001 against 32000, is enough to rule a check out.
        QTest::newRow("other sum") << QList<Sale>{listed("g-sum", 2, "320.01", issuedPayments)} << false
                                   << "";
        // The total agrees, but 320.00 all in cash is not 70.00 in cash plus 250.00 by card.
        QTest::newRow("other payments")
            << QList<Sale>{listed("g-pay", 2, "320.00", R"([{"pay_code":0,"value":"320.00"}])")} << false
            << "";
        QTest::newRow("a refund is not the sale")
            << QList<Sale>{listed("g-ref", 2, "320.00", issuedPayments, "Возврат")} << false << "";
        // Matches in every other respect; it is left out only because its guid is in the known
        // list passed by the test.
        QTest::newRow("already another sale's")
            << QList<Sale>{listed("g-known", 2, "320.00", issuedPayments)} << false << "";
        // Listed with the later check first, so the expected order shows that the result is sorted
        // by creation time.
        QTest::newRow("both of two, the earliest first")
            << QList<Sale>{listed("g-later", 9, "320.00", issuedPayments), match} << false
            << "g-match g-later";
        QTest::newRow("a refund found as one")
            << QList<Sale>{listed("g-ref", 2, "320.00", issuedPayments, "Возврат")} << true << "g-ref";
    }

    void candidateChecks() {
        QFETCH(QList<Sale>, checks);
        QFETCH(bool, refund);
        QFETCH(QString, found);
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto entry = journal.begin(saleWith(cashAndCard, refund ? "true" : "false"), sentAt);

        QStringList guids;
        // The `tovira::` is required: inside the class the plain name finds the test slot, which
        // hides the free function.
        for (const Sale &check : tovira::candidateChecks(*entry, checks, {"g-known"}))
            guids.append(check.guid);

        QCOMPARE(guids.join(' '), found);
    }

    // The full check is the sale's only when it is this register's and carries the same goods in the
    // same quantities, in any order.
    void sameGoodsAndRegister_data() {
        QTest::addColumn<Check>("check");
        QTest::addColumn<bool>("same");
        // Quantities compare as numbers, not text: "0.5" equals "0.500" and "2.000" equals "2".
        // The lines are also in another order than in the sale.
        QTest::newRow("same register and goods") << fullCheck("3", {{"7", "0.5"}, {"42", "2.000"}}) << true;
        // A missing register number does not rule a check out; only a different one does, as in
        // the next row.
        QTest::newRow("a check that names no register")
            << fullCheck("", {{"42", "2"}, {"7", "0.500"}}) << true;
        QTest::newRow("another register") << fullCheck("4", {{"42", "2"}, {"7", "0.500"}}) << false;
        QTest::newRow("another quantity") << fullCheck("3", {{"42", "3"}, {"7", "0.500"}}) << false;
        // The one line present agrees, but a check holding only part of the goods is not the
        // sale's.
        QTest::newRow("a line less") << fullCheck("3", {{"42", "2"}}) << false;
        QTest::newRow("other goods") << fullCheck("3", {{"43", "2"}, {"7", "0.500"}}) << false;
    }
    void sameGoodsAndRegister() {
        QFETCH(Check, check);
        QFETCH(bool, same);
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto entry = journal.begin(saleWith(cashAndCard), sentAt);
        QVERIFY(entry);

        QCOMPARE(tovira::sameGoodsAndRegister(*entry, check), same);
    }
};

// The `.moc` include after this is needed because the `Q_OBJECT` class is defined in a source
// file, not a header.
TOVIRA_TEST_GUILESS_MAIN(TestSaleJournal)
#include "tst_saleJournal.moc"
