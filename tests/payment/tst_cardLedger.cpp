/*
 * Drives a card ledger through the life of a card request: written down, answered by the vendor,
 * then tied to a check, refunded or settled by hand. Each test owns a temporary folder, and a
 * second ledger built on the same folder plays the till after a restart, so what that one reports
 * has been read from disk. The last two tests put obstacles in the folder to see what the ledger
 * refuses and what it steps over.
 */
#include "sales/cardLedger.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

// A fixed UTC moment keeps the ages used by the cleanup independent of the clock and time zone of
// the machine.
const QDateTime requestedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC);

const QString milkByCard =
    R"([{"label":"Картка","pay_code":"2","module":"pos_terminal_privat","value":"79.80","provided":"","remains":""}])";

// The amount stands here twice, as 7980 cents and as the text 79.80 in the sale map, so a change
// to one needs the other. The reference is empty because it only becomes known with the approval.
CardRequest cardFor(const QString &saleId) {
    return CardRequest{.saleId = saleId,
                       .module = "pos_terminal_privat",
                       .cents = 7980,
                       .isRefund = false,
                       .reference = QString(),
                       .cashier = "Олена",
                       .sale = SaleMap{{"sale_id", saleId}, {"total", "79.80"}, {"payments", milkByCard}}};
}

// The order of the pairs matters, since the ledger's copy is compared with this list as a whole.
const QList<std::pair<QString, QString>> approval{{"acquiretransid", "634923266831"}, {"authcd", "815329"}};

} // namespace

class TestCardLedger : public QObject {
    Q_OBJECT
private slots:
    // What the vendor answered decides whether the attempt stays the shop's to settle; an open one
    // outlives a restart and the two-day cleanup, a settled one goes with the cleanup.
    void attemptEndsAsItsVendorAnswered_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("open");
        QTest::newRow("no answer yet") << "none" << int(CardAttempt::State::Requested) << true;
        QTest::newRow("answer lost") << "lost" << int(CardAttempt::State::Unanswered) << true;
        QTest::newRow("approved, no check") << "approved" << int(CardAttempt::State::Approved) << true;
        // Approved appears both open and closed in this table: the check attached to the attempt
        // closes it, not the state.
        QTest::newRow("approved, on a check") << "issued" << int(CardAttempt::State::Approved) << false;
        QTest::newRow("approved without an rrn, on a check")
            << "issued without rrn" << int(CardAttempt::State::Approved) << false;
        QTest::newRow("declined") << "declined" << int(CardAttempt::State::Declined) << false;
        QTest::newRow("refunded on the terminal") << "refunded" << int(CardAttempt::State::Refunded) << false;
        QTest::newRow("found in the terminal's report")
            << "by hand" << int(CardAttempt::State::SettledByHand) << false;
    }
    void attemptEndsAsItsVendorAnswered() {
        QFETCH(QString, ending);
        QFETCH(int, state);
        QFETCH(bool, open);
        QTemporaryDir folder;
        CardLedger ledger(folder.path());
        const auto attempt = ledger.request(cardFor("s-1"), requestedAt);
        QVERIFY(attempt);
        const QString id = attempt->id;
        const QDateTime answeredAt = requestedAt.addSecs(20);
        // The first chain gives the vendor's answer and the second what follows from it. "issued"
        // is approved here and gets its check below, while "none" matches no branch and stays as
        // requested.
        if (ending == u"lost")
            QVERIFY(ledger.markUnanswered(id, "Немає відповіді від терміналу"));
        else if (ending == u"approved" || ending == u"issued" || ending == u"refunded")
            QVERIFY(ledger.approve(id, "634923266831", approval, answeredAt));
        else if (ending == u"issued without rrn")
            QVERIFY(ledger.approve(id, QString(), {}, answeredAt));
        // The prefix also catches "issued without rrn", so an approval with an empty reference has
        // to accept a check too.
        if (ending.startsWith(u"issued"))
            QVERIFY(ledger.attachCheck(id, "g-1"));
        else if (ending == u"declined")
            QVERIFY(ledger.decline(id, "Термінал: Відмова", answeredAt));
        else if (ending == u"refunded")
            QVERIFY(ledger.markRefunded(id, "Повернено на терміналі", answeredAt));
        else if (ending == u"by hand")
            QVERIFY(ledger.settleByHand(id, "Оплату знайдено в звіті терміналу", answeredAt));

        CardLedger restarted(folder.path());
        QCOMPARE(int(restarted.attempt(id)->state), state);
        QCOMPARE(restarted.open().size(), open ? 1 : 0);
        // The cleanup runs three days after the request, so a settled attempt is old enough to go
        // and an open one has to survive by being open.
        restarted.dropSettled(requestedAt.addDays(3), 86400);
        QCOMPARE(restarted.attempts().size(), open ? 1 : 0);
        // Amount, cashier and sale map must come back whole, as the restarted till has nothing
        // else to settle the payment from.
        if (open) {
            const CardAttempt kept = restarted.open().first();
            QCOMPARE(kept.cents, 7980);
            QCOMPARE(kept.cashier, "Олена");
            QCOMPARE(kept.sale, cardFor("s-1").sale);
        }
    }

    // An approval belongs to its sale's id: another sale with the very same goods and payments never
    // gets it, and the sale itself keeps it until a check carries it.
    void approvalIsOnlyItsSalesOwn() {
        QTemporaryDir folder;
        CardLedger ledger(folder.path());
        const auto attempt = ledger.request(cardFor("s-1"), requestedAt);
        QVERIFY(attempt && ledger.approve(attempt->id, "634923266831", approval));
        // Same moment, goods and amount as the first request, so the sale id is the only thing
        // that can tell the two apart.
        const auto twin = ledger.request(cardFor("s-2"), requestedAt);
        QVERIFY(twin);

        QVERIFY(!ledger.approvedWithoutCheck("s-2"));
        // The twin was never marked unanswered: a request still waiting for its first answer
        // counts here as well.
        QVERIFY(ledger.unansweredFor("s-2"));
        QVERIFY(!ledger.unansweredFor("s-1"));
        const auto open = ledger.approvedWithoutCheck("s-1");
        QVERIFY(open);
        QCOMPARE(open->reference, "634923266831");
        QCOMPARE(open->acquirer, approval);

        QVERIFY(ledger.attachCheck(attempt->id, "g-1"));
        // Asking a newly built ledger proves that the check was written to disk and not just
        // remembered.
        QVERIFY(!CardLedger(folder.path()).approvedWithoutCheck("s-1"));
    }

    void nothingIsRequestedThatCannotBeWritten() {
        QTemporaryDir folder;
        QFile blocker(QDir(folder.path()).filePath("cards"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        CardLedger unwritable(blocker.fileName());
        // The empty result tells the caller that no record of the request exists.
        QVERIFY(!unwritable.request(cardFor("s-1")));

        CardLedger ledger(folder.path());
        // The folder is writable this time, so the empty sale id alone causes the refusal. The
        // blocking file still lies in it and must not count as an attempt.
        QVERIFY(!ledger.request(cardFor(QString())));
        QVERIFY(ledger.attempts().isEmpty());
    }

    void unreadableRecordIsLeftAlone() {
        QTemporaryDir folder;
        CardLedger ledger(folder.path());
        QFile broken(QDir(folder.path()).filePath("broken.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{\"state\":");
        broken.close();
        QVERIFY(ledger.request(cardFor("s-1")));

        QCOMPARE(ledger.attempts().size(), 1);
        // A year ahead with a limit of zero is the harshest cleanup, yet the cut-off record has to
        // stay because nothing in it tells whether its payment was settled.
        ledger.dropSettled(requestedAt.addYears(1), 0);
        QVERIFY(QFile::exists(broken.fileName()));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestCardLedger)
#include "tst_cardLedger.moc"
