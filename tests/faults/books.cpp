/*
 * Compares what the tills recorded and showed with what the card terminal and the back office
 * hold, and returns each disagreement as a line of text; an empty list means that the books agree.
 * brokenBooks reads the issued checks and the open card attempts once and hands them to four
 * checks, which append to one shared list. brokenCash does the same for deposits and withdrawals,
 * from counts taken before and after. A source that cannot be read is reported as a broken book,
 * so a failed query cannot pass for an empty one.
 */
#include "faults/books.h"

#include "backoffice/documents.h"
#include "text/jsonText.h"
#include "text/numberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tovira::faultTest {

namespace {

using backoffice::operation::kRefund;
using backoffice::operation::kSale;

// A card transaction in the terminal's own ledger.
struct TerminalPurchase {
    QString rrn;
    qint64 cents = 0;
    // Kept as an amount because a refund may be partial: 1000 back out of 2550 still leaves a
    // charge that has to be accounted for.
    qint64 refundedCents = 0;
};

// The ledger is written out as JSON text and parsed again with Qt's reader. A refunded amount that
// cannot be read counts as 0, so such a purchase still needs a check or an open record.
QList<TerminalPurchase> terminalPurchases(const FaultRig &rig) {
    const std::string text = json::write(rig.terminal.ledger().toJson(), json::KeyOrder::AsStored);
    const QJsonArray purchases =
        QJsonDocument::fromJson(QByteArray::fromStdString(text)).object().value("purchases").toArray();
    QList<TerminalPurchase> list;
    for (const QJsonValue purchase : purchases)
        list.append({purchase["rrn"].toString(), num::cents(purchase["amount"].toString()).value_or(-1),
                     num::cents(purchase["refunded"].toString()).value_or(0)});
    return list;
}

// An issued check (of a sale or a refund) as the back office keeps it.
struct IssuedCheck {
    // The acquiring invoices point to a check by this id, while the till shows a check by its guid
    // or its fiscal number.
    qint64 id = 0;
    QString guid;
    QString fiscalNumber;
    QString record;
    bool isRefund = false;
};

// Returns nothing when the query fails, which callers must keep apart from an empty list, meaning
// that no check was issued. The fields are read by position, so a change to the selected columns
// has to be matched in the row indexes below.
std::optional<QList<IssuedCheck>> issuedChecks(FaultRig &rig) {
    const auto rows =
        rig.officeRows(QStringLiteral("SELECT id, guid, ordertaxnum, record, operation_type"
                                      " FROM checks WHERE operation_type IN (?, ?) ORDER BY id"),
                       {kSale, kRefund});
    if (!rows)
        return std::nullopt;
    QList<IssuedCheck> checks;
    for (const QVariantList &row : *rows)
        checks.append({row[0].toLongLong(), row[1].toString(), row[2].toString(), row[3].toString(),
                       row[4].toString() == kRefund});
    return checks;
}

// Works on its own copy, so the caller's list keeps the refunds that the invoice and shown-check
// comparisons need.
QList<IssuedCheck> salesOf(QList<IssuedCheck> checks) {
    checks.removeIf([](const IssuedCheck &check) { return check.isRefund; });
    return checks;
}

// Gathers the attempts of all the tills, because the terminal's ledger does not say which till
// asked for a purchase.
QList<CardAttempt> openAttempts(const QList<TillRecords> &tills) {
    QList<CardAttempt> open;
    for (const TillRecords &till : tills)
        open += till.cards->open();
    return open;
}

QString rrnText(const TerminalPurchase &purchase) {
    return QStringLiteral("RRN %1 (%2)").arg(purchase.rrn, num::centsText(purchase.cents));
}

// A charge may have happened although the till does not know it. Refunds are left out, since they
// take no new money from the card.
bool isCardRequestInDoubt(const CardAttempt &attempt) {
    return !attempt.isRefund && (attempt.state == CardAttempt::State::Requested ||
                                 attempt.state == CardAttempt::State::Unanswered);
}

void checkApprovals(const QList<CardAttempt> &open, const BookRules &rules, QStringList &broken) {
    QStringList approvals;
    for (const CardAttempt &attempt : open)
        if (attempt.approvedWithoutCheck())
            approvals
                << QStringLiteral("%1 %2 (sale %3)").arg(attempt.module, attempt.reference, attempt.saleId);
    // The limit itself is allowed: with openApprovals at 1, one approval passes and two are
    // reported. The message lists all of them, not just the surplus.
    if (approvals.size() > rules.openApprovals)
        broken << QStringLiteral("card approvals left open without a check: ") + approvals.join(u", ");
}

// Each purchase: on one check, refunded, or open; an open request without an RRN stands for one
// purchase of its amount.
void checkPurchases(const QList<TerminalPurchase> &purchases, const QList<IssuedCheck> &checks,
                    const QList<CardAttempt> &open, QStringList &broken) {
    // A list of amounts, not a set: two requests of 2550 in doubt can explain two purchases of
    // 2550. Other modules are skipped, because their requests do not reach this terminal's ledger.
    QList<qint64> inDoubt;
    for (const CardAttempt &attempt : open)
        if (attempt.module == PosTerminalPrivat::moduleName() && isCardRequestInDoubt(attempt))
            inDoubt << attempt.cents;
    for (const TerminalPurchase &purchase : purchases) {
        QStringList carriers;
        // The quotes make the RRN match as a whole JSON string, so a number that is merely part of
        // a longer one is not taken for it.
        for (const IssuedCheck &check : checks)
            if (check.record.contains(u'"' + purchase.rrn + u'"'))
                carriers << check.guid;
        const bool approvedOpen = std::any_of(open.begin(), open.end(), [&](const CardAttempt &attempt) {
            return attempt.approvedWithoutCheck() && attempt.reference == purchase.rrn;
        });
        // The order of the conditions matters. removeOne uses up an amount in doubt, so it stands
        // last and runs just for a purchase that nothing else explains. With one request of 2550
        // in doubt and two unexplained purchases of 2550, the first takes the amount and the
        // second is reported.
        if (carriers.size() > 1)
            broken << rrnText(purchase) + QStringLiteral(" is on %1 checks: ").arg(carriers.size()) +
                          carriers.join(u", ");
        else if (carriers.size() == 1 && approvedOpen)
            broken << rrnText(purchase) + QStringLiteral(" is on check %1 and still open in the card ledger")
                                              .arg(carriers.first());
        else if (carriers.isEmpty() && !approvedOpen && purchase.refundedCents < purchase.cents &&
                 !inDoubt.removeOne(purchase.cents))
            broken << rrnText(purchase) +
                          QStringLiteral(
                              " was charged on the terminal but is on no check, not refunded and not open");
    }
}

// Each invoice the bank paid: on one check (of a sale, or of a refund paid back to the card), or open. The
// ledger names an invoice by the first 16 digits of its token's digest; the back office keeps the whole
// digest.
void checkInvoices(FaultRig &rig, const QList<IssuedCheck> &checks, const QList<TillRecords> &tills,
                   const QList<CardAttempt> &open, QStringList &broken) {
    const auto invoices = rig.officeRows(QStringLiteral(
        "SELECT token_digest, check_id FROM acquiring_invoices WHERE state = 'paid' ORDER BY id"));
    if (!invoices) {
        broken << QStringLiteral("the back office's invoices could not be read");
        return;
    }
    // An attempt without a reference cannot be matched to an invoice by its mark, so its sale has
    // to be among these unresolved ones.
    QStringList inDoubtSales;
    for (const TillRecords &till : tills)
        for (const JournalEntry &entry : till.journal->unresolved())
            inDoubtSales << entry.saleId;
    // Counted in a pass of its own, since the loop below must already know the total at the first
    // invoice of a check. Two invoices on one check give two lines, one for each.
    QHash<qint64, int> invoicesOfCheck;
    for (const QVariantList &invoice : *invoices)
        if (!invoice[1].isNull())
            ++invoicesOfCheck[invoice[1].toLongLong()];
    for (const QVariantList &invoice : *invoices) {
        const QString mark = invoice[0].toString().left(16);
        const QString named = QStringLiteral("invoice %1").arg(mark);
        // A null check_id means that the invoice was paid but is on no check, and the open
        // attempts have to explain it. An invoice with an id is judged here and goes no further.
        if (!invoice[1].isNull()) {
            const qint64 checkId = invoice[1].toLongLong();
            const auto issued = std::find_if(checks.begin(), checks.end(),
                                             [&](const IssuedCheck &check) { return check.id == checkId; });
            if (issued == checks.end())
                broken << named + QStringLiteral(" is paid on check %1, which is no issued sale check")
                                      .arg(checkId);
            else if (invoicesOfCheck.value(checkId) != 1)
                broken << named + QStringLiteral(" is paid on check %1 (%2), which carries %3 invoices")
                                      .arg(checkId)
                                      .arg(issued->guid)
                                      .arg(invoicesOfCheck.value(checkId));
            continue;
        }
        const bool listed = std::any_of(open.begin(), open.end(), [&](const CardAttempt &attempt) {
            return attempt.reference == mark ||
                   (attempt.reference.isEmpty() && inDoubtSales.contains(attempt.saleId));
        });
        if (!listed)
            broken << named + QStringLiteral(" was paid but is on no check and not open");
    }
}

void checkShown(const QList<IssuedCheck> &checks, const QList<TillRecords> &tills, const QStringList &shown,
                const BookRules &rules, QStringList &broken) {
    QStringList unshown;
    // Each check takes its own names out of this copy, so whatever remains was shown to the
    // cashier without having been issued.
    QStringList shownLeft = shown;
    for (const IssuedCheck &check : checks) {
        // The guid and the fiscal number count together, so a check shown once under each counts
        // as shown twice. An empty fiscal number is skipped, as it would match any empty text in
        // the list.
        const qsizetype times =
            shown.count(check.guid) + (check.fiscalNumber.isEmpty() ? 0 : shown.count(check.fiscalNumber));
        shownLeft.removeAll(check.guid);
        if (!check.fiscalNumber.isEmpty())
            shownLeft.removeAll(check.fiscalNumber);
        if (times > 1)
            broken << QStringLiteral("check %1 was shown as issued %2 times").arg(check.guid).arg(times);
        else if (times == 0)
            unshown << check.guid;
    }
    if (!shownLeft.isEmpty())
        broken << QStringLiteral("shown as issued but no such check: ") + shownLeft.join(u", ");
    qsizetype inDoubt = 0;
    QStringList settledByLookup;
    for (const TillRecords &till : tills) {
        inDoubt += till.journal->unresolved().size();
        settledByLookup += till.journal->issuedGuids();
    }
    // A sale in doubt that a later lookup found is issued in the journal though never shown.
    if (rules.unshownWhileInDoubt)
        unshown.removeIf([&](const QString &guid) { return settledByLookup.contains(guid); });
    // Without the allowance a single unshown check is an error. With it, the checks found by a
    // lookup are already gone, and as many may remain as there are sales in doubt: of three
    // unshown checks, one found by lookup and two in doubt pass, while one in doubt does not.
    if (!unshown.isEmpty() && (!rules.unshownWhileInDoubt || unshown.size() > inDoubt))
        broken << QStringLiteral("issued but never shown (%1 sales in doubt): ").arg(inDoubt) +
                      unshown.join(u", ");
}

} // namespace

// Collects checks from the completion screen and from notices whose message ends in the check's
// name and a full stop. Repeats are kept, because checkShown counts them to find a check shown
// twice.
QStringList shownChecks(const TillFixture &till) {
    static const QRegularExpression noticed(QStringLiteral("чек (\\S+)\\.$"));
    QStringList shown;
    for (const RecordingNavigator::Step &step : till.navigator.steps)
        if (step.id == ScreenId::Complete)
            shown << step.args.value<CompleteArgs>().check.guid;
    for (const RecordingDialogs::Shown &dialog : till.dialogs.shown)
        if (dialog.title == u"Чек видано")
            if (const QRegularExpressionMatch match = noticed.match(dialog.message); match.hasMatch())
                shown << match.captured(1);
    return shown;
}

QStringList terminalRrns(const FaultRig &rig) {
    QStringList rrns;
    for (const TerminalPurchase &purchase : terminalPurchases(rig))
        rrns << purchase.rrn;
    return rrns;
}

// Returns pointers into the program, so the program must outlive the records.
TillRecords recordsOf(const TillProgram &program) {
    return {&program.journal, &program.cards, &program.cash};
}

QStringList brokenBooks(FaultRig &rig, const QList<TillRecords> &tills, const QStringList &shown,
                        const BookRules &rules) {
    const std::optional<QList<IssuedCheck>> checks = issuedChecks(rig);
    if (!checks)
        return {QStringLiteral("the back office's checks could not be read")};
    // Purchases are matched with sale checks alone, so a refund check naming the same RRN does not
    // count as a second carrier.
    const QList<IssuedCheck> sales = salesOf(*checks);
    const QList<CardAttempt> open = openAttempts(tills);
    QStringList broken;
    checkApprovals(open, rules, broken);
    checkPurchases(terminalPurchases(rig), sales, open, broken);
    // An invoice may pay a refund back to its card too.
    checkInvoices(rig, *checks, tills, open, broken);
    checkShown(*checks, tills, shown, rules, broken);
    return broken;
}

// Gives running totals, not the documents of one test, so a caller takes them beforehand and
// passes them to brokenCash. A negative count stands for a query that failed.
std::optional<CashDocuments> cashDocuments(FaultRig &rig) {
    const QString count = QStringLiteral("SELECT COUNT(*) FROM checks WHERE operation_type = ?");
    const qint64 deposits = rig.officeCount(count, {backoffice::operation::kDeposit});
    const qint64 withdrawals = rig.officeCount(count, {backoffice::operation::kWithdrawal});
    if (deposits < 0 || withdrawals < 0)
        return std::nullopt;
    return CashDocuments{deposits, withdrawals};
}

// The journals are read in full, while the back office is measured from the earlier count. That
// count therefore has to be taken before the tills make their first cash entries.
QStringList brokenCash(FaultRig &rig, const QList<TillRecords> &tills, const CashDocuments &before) {
    const std::optional<CashDocuments> now = cashDocuments(rig);
    if (!now)
        return {QStringLiteral("the back office's cash documents could not be read")};
    QStringList broken;
    // The kinds are judged apart, so a missing deposit cannot be balanced by an extra withdrawal.
    for (const CashEntry::Kind kind : {CashEntry::Kind::Deposit, CashEntry::Kind::Withdrawal}) {
        qint64 done = 0;
        qint64 open = 0;
        for (const TillRecords &till : tills)
            for (const CashEntry &entry : till.cash->entries())
                if (entry.kind == kind) {
                    done += entry.state == CashEntry::State::Done ? 1 : 0;
                    open += entry.isOpen() ? 1 : 0;
                }
        const bool deposit = kind == CashEntry::Kind::Deposit;
        const qint64 made = deposit ? now->deposits - before.deposits : now->withdrawals - before.withdrawals;
        // An open entry may or may not have reached the back office, so the number made must lie
        // between done and done plus open. With one done and one open, 1 or 2 documents fit, while
        // 0 means one was lost and 3 that one was made twice or without a record.
        if (made < done || made > done + open)
            broken << QStringLiteral("%1: the back office made %2, the cash journal says %3 done and %4 open")
                          .arg(deposit ? QStringLiteral("deposits") : QStringLiteral("withdrawals"))
                          .arg(made)
                          .arg(done)
                          .arg(open);
    }
    return broken;
}

} // namespace tovira::faultTest
