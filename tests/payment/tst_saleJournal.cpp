#include "sales/saleJournal.h"
#include "sales/saleSubmission.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

const QDateTime sentAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC);

SaleMap saleWith(const QString &payments, const QString &refund = "false") {
    return SaleMap{{"total", "320.00"}, {"payments", payments}, {"is_refund", refund}};
}

const QString cashAndCard =
    R"([{"label":"Готівка","pay_code":"0","value":"70.00","provided":"100.00","remains":"30.00"},)"
    R"({"label":"Картка","pay_code":"2","value":"250.00","provided":"","remains":""}])";

// A check of the day's list, created at `minutesAfter` the sale was sent (office time is local).
Sale listed(const QString &guid, int secondsAfter, const QString &sum, const QString &payments,
            const QString &type = "Продажа") {
    Sale sale;
    sale.guid = guid;
    sale.created = sentAt.toLocalTime().addSecs(secondsAfter).toString("yyyy-MM-dd HH:mm:ss");
    sale.sum = sum;
    sale.payments = payments;
    sale.operation_type = type;
    return sale;
}

// The cash-and-card payments after the terminal approved the card: the card entry with its keys.
QString approved(const QString &rrn) {
    return R"([{"label":"Готівка","pay_code":"0","value":"70.00","provided":"100.00","remains":"30.00"},)"
           R"({"acquirenm":"ПриватБанк","acquiretransid":")" +
           rrn +
           R"(","authcd":"815329","date":"15.12.2026","deviceid":"S1A00001","epzdetails":"414949******2318",)"
           R"("label":"Картка","name":"VISA","pay_code":"2","provided":"","remains":"","time":"23:04:48",)"
           R"("value":"250.00"}])";
}

const QString issuedPayments = R"([{"pay_code":2,"value":"250.00"},{"pay_code":0,"value":"70.00"}])";

// The card of the cash-and-card sale asked of the terminal and approved with `rrn`.
std::optional<JournalEntry> chargeCard(SaleJournal &journal, const QString &rrn) {
    const auto request = journal.beginCardRequest(saleWith(cashAndCard), 25000, sentAt);
    return request ? journal.recordCharge(request->id, saleWith(approved(rrn)), rrn) : std::nullopt;
}

} // namespace

class TestSaleJournal : public QObject {
    Q_OBJECT
private slots:
    void entryLivesThroughItsStates() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto entry = journal.begin(saleWith(cashAndCard), sentAt);
        QVERIFY(entry);
        QCOMPARE(entry->sumCents, 32000);
        QCOMPARE(entry->payments, (QList<std::pair<qint64, qint64>>{{0, 7000}, {2, 25000}}));

        // Another journal on the same folder, as after a restart, reads what was written.
        SaleJournal restarted(folder.path());
        QCOMPARE(restarted.unresolved(), QList<JournalEntry>{*entry});
        QVERIFY(restarted.markIssued(entry->id, "g-1", "FN-7", sentAt.addSecs(5)));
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

        journal.dropSettled(sentAt.addDays(3), 86400);

        QStringList left;
        for (const JournalEntry &entry : journal.entries())
            left.append(entry.id);
        left.sort();
        QStringList expected{recent->id, sending->id};
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A card request is written before it leaves; what the terminal answered decides what it becomes,
    // and one that got no answer stays flagged for good: across restarts, the day's cleanup and the
    // start-up lookup of sales, which has nothing to ask the back office about it.
    void cardRequestEndsAsTheTerminalAnswered_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("kept");
        QTest::newRow("approved") << "approved" << int(JournalEntry::State::Charged) << true;
        QTest::newRow("declined") << "declined" << int(JournalEntry::State::Refused) << false;
        QTest::newRow("never answered") << "none" << int(JournalEntry::State::CardRequested) << true;
    }
    void cardRequestEndsAsTheTerminalAnswered() {
        QFETCH(QString, answer);
        QFETCH(int, state);
        QFETCH(bool, kept);
        const QString rrn = "634923266831";
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto request = journal.beginCardRequest(saleWith(cashAndCard), 25000, sentAt);
        QVERIFY(request);
        QCOMPARE(SaleJournal(folder.path()).unansweredCardRequests(), QList<JournalEntry>{*request});
        if (answer == u"approved")
            QVERIFY(journal.recordCharge(request->id, saleWith(approved(rrn)), rrn));
        else if (answer == u"declined")
            QVERIFY(journal.markRefused(request->id, "Термінал: Відмова", sentAt));

        SaleJournal restarted(folder.path());
        restarted.dropSettled(sentAt.addDays(3), 86400);
        const auto entry = restarted.entry(request->id);
        QCOMPARE(entry.has_value(), kept);
        QCOMPARE(restarted.entries().size(), kept ? 1 : 0);
        QVERIFY(restarted.unresolved().isEmpty());
        QCOMPARE(restarted.unansweredCardRequests().size(), answer == u"none" ? 1 : 0);
        QCOMPARE(restarted.openCharges().size(), answer == u"approved" ? 1 : 0);
        if (kept) {
            QCOMPARE(int(entry->state), state);
            QCOMPARE(entry->cardCents, 25000);
            QCOMPARE(entry->sumCents, 32000);
        }
        // A cash sale later is no card request: the last one asked of the terminal is still this one.
        QVERIFY(restarted.begin(saleWith("[]"), sentAt.addDays(3)));
        QCOMPARE(restarted.lastCardRequest().has_value(), kept);
        if (kept)
            QCOMPARE(restarted.lastCardRequest()->id, request->id);
    }

    void unreadableEntryIsLeftAlone() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        QFile broken(QDir(folder.path()).filePath("broken.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{\"state\":");
        broken.close();
        QVERIFY(journal.begin(saleWith("[]"), sentAt));

        QCOMPARE(journal.entries().size(), 1);
        QVERIFY(QFile::exists(broken.fileName()));
    }

    void unreadablePaymentsAreNotJournaled() {
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        QVERIFY(!journal.begin(saleWith("{oops"), sentAt));
        QVERIFY(journal.entries().isEmpty());
    }

    // A charged card stays open until an entry that carries its RRN is issued, whatever else is
    // journaled meanwhile, and across a restart. Only the same sale (its map but for the acquirer
    // keys) takes it again.
    void chargeStaysOpenUntilItsSaleIsIssued_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("open");
        QTest::newRow("nothing else") << "none" << true;
        QTest::newRow("its sale sending") << "sending" << true;
        QTest::newRow("its sale refused") << "refused" << true;
        QTest::newRow("its sale issued") << "issued" << false;
        QTest::newRow("another card's sale issued") << "other issued" << true;
        QTest::newRow("the charge itself issued") << "charge issued" << false;
    }
    void chargeStaysOpenUntilItsSaleIsIssued() {
        QFETCH(QString, then);
        QFETCH(bool, open);
        const QString rrn = "634923266831";
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto charge = chargeCard(journal, rrn);
        QVERIFY(charge);
        QCOMPARE(charge->state, JournalEntry::State::Charged);
        if (then == u"charge issued") {
            QVERIFY(journal.markIssued(charge->id, "g-1", "FN-1"));
        } else if (then != u"none") {
            const auto sale =
                journal.begin(saleWith(approved(then == u"other issued" ? "111111111111" : rrn)));
            QVERIFY(sale);
            if (then == u"refused")
                journal.markRefused(sale->id, "no");
            else if (then.endsWith(u"issued"))
                journal.markIssued(sale->id, "g-1", "FN-1");
        }

        SaleJournal restarted(folder.path());
        QCOMPARE(restarted.openCharges().size(), open ? 1 : 0);
        QCOMPARE(restarted.openChargeFor(saleWith(cashAndCard)).has_value(), open);
        QCOMPARE(restarted.sendingWithCard(rrn).size(), then == u"sending" ? 1 : 0);
        if (open) {
            QCOMPARE(restarted.openCharges()[0].rrn, rrn);
            QCOMPARE(restarted.openChargeFor(saleWith(cashAndCard))->sale, saleWith(approved(rrn)));
        }
    }

    // Another sale, or the same payments in a refund, never takes a charge made for a different one.
    void openChargeIsOnlyForTheSameSale_data() {
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("refund");
        QTest::newRow("other amounts")
            << QString(R"([{"label":"Картка","pay_code":"2","value":"320.00","provided":"","remains":""}])")
            << "false";
        QTest::newRow("a refund") << cashAndCard << "true";
    }
    void openChargeIsOnlyForTheSameSale() {
        QFETCH(QString, payments);
        QFETCH(QString, refund);
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        QVERIFY(chargeCard(journal, "634923266831"));

        QVERIFY(!journal.openChargeFor(saleWith(payments, refund)));
        QVERIFY(journal.openChargeFor(saleWith(cashAndCard)));
    }

    void findIssued_data() {
        QTest::addColumn<QList<Sale>>("checks");
        QTest::addColumn<bool>("refund");
        QTest::addColumn<QString>("found");

        const Sale match = listed("g-match", 2, "320.00", issuedPayments);
        QTest::newRow("same sum and payments, after sending") << QList<Sale>{match} << false << "g-match";
        QTest::newRow("issued well before it was sent")
            << QList<Sale>{listed("g-old", -600, "320.00", issuedPayments)} << false << "";
        QTest::newRow("within the clocks' tolerance")
            << QList<Sale>{listed("g-skew", -30, "320.00", issuedPayments)} << false << "g-skew";
        QTest::newRow("other sum") << QList<Sale>{listed("g-sum", 2, "320.01", issuedPayments)} << false
                                   << "";
        QTest::newRow("other payments")
            << QList<Sale>{listed("g-pay", 2, "320.00", R"([{"pay_code":0,"value":"320.00"}])")} << false
            << "";
        QTest::newRow("a refund is not the sale")
            << QList<Sale>{listed("g-ref", 2, "320.00", issuedPayments, "Возврат")} << false << "";
        QTest::newRow("already another sale's")
            << QList<Sale>{listed("g-known", 2, "320.00", issuedPayments)} << false << "";
        QTest::newRow("the earliest of two")
            << QList<Sale>{listed("g-later", 9, "320.00", issuedPayments), match} << false << "g-match";
        QTest::newRow("a refund found as one")
            << QList<Sale>{listed("g-ref", 2, "320.00", issuedPayments, "Возврат")} << true << "g-ref";
    }

    void findIssued() {
        QFETCH(QList<Sale>, checks);
        QFETCH(bool, refund);
        QFETCH(QString, found);
        QTemporaryDir folder;
        SaleJournal journal(folder.path());
        const auto entry = journal.begin(saleWith(cashAndCard, refund ? "true" : "false"), sentAt);

        const std::optional<Sale> issued = tovira::findIssued(*entry, checks, {"g-known"});

        QCOMPARE(issued ? issued->guid : QString(), found);
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestSaleJournal)
#include "tst_saleJournal.moc"
