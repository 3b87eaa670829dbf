#pragma once
// The money rules every side of the shop must agree on, read from the terminal simulator's ledger, the
// back office's database and the till's own records (sale journal, card ledger, cash journal).
#include "faults/faultRig.h"

#include <QStringList>
#include <limits>

namespace tovira::faultTest {

// What may be left open when the books are read.
struct BookRules {
    // Card approvals no check carries yet (each on the settle list).
    qsizetype openApprovals = 0;
    // Issued sale checks the till never showed, as long as the journal still has as many sales in
    // doubt (their answers were lost and the cashier went on); false: every check was shown.
    bool unshownWhileInDoubt = false;

    static BookRules strict() { return {}; }
    // A walk that may stop anywhere: whatever is in doubt stays on the settle list.
    static BookRules anyOpen() { return {std::numeric_limits<qsizetype>::max(), true}; }
};

// The checks a till showed as issued: the guid of each completion screen and the fiscal number named by
// each notice of a check that came in after the cashier had gone on to another sale.
QStringList shownChecks(const TillFixture &till);

// The RRNs of the purchases in the terminal's ledger, oldest first.
QStringList terminalRrns(const FaultRig &rig);

// The till programs' records read together (two registers each have their own).
struct TillRecords {
    const SaleJournal *journal = nullptr;
    const CardLedger *cards = nullptr;
    const CashJournal *cash = nullptr;
};

TillRecords recordsOf(const TillProgram &program);

// Every rule the records break, each naming what breaks it (an RRN, an invoice, a check); empty when
// the books are right:
// - no card approval open without a check beyond `rules.openApprovals`;
// - every purchase in the terminal's ledger is on exactly one issued sale check, or refunded, or open
//   in a card ledger (an approval without a check, or a request whose answer never came);
// - every invoice the acquiring bank paid is on exactly one check, or open in a card ledger or
//   the sale journal;
// - every issued check of a sale or refund was shown once (`shown`: guids or fiscal numbers) and
//   nothing shown was not issued; with `rules.unshownWhileInDoubt`, checks not shown are fewer than the sales
//   in doubt.
QStringList brokenBooks(FaultRig &rig, const QList<TillRecords> &tills, const QStringList &shown,
                        const BookRules &rules);

// The cash documents (deposits and withdrawals) the back office holds, by kind: what the cash
// journals' outcomes are compared with.
struct CashDocuments {
    qint64 deposits = 0;
    qint64 withdrawals = 0;
};
std::optional<CashDocuments> cashDocuments(FaultRig &rig);

// The rule of the cash journals: the back office made each deposit or withdrawal the journals call
// done, at most those still open on top, and none twice (`before`: the documents before the journals
// were new).
QStringList brokenCash(FaultRig &rig, const QList<TillRecords> &tills, const CashDocuments &before);

} // namespace tovira::faultTest
