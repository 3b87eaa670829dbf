#pragma once
#include "models/check.h"
#include "models/sale.h"
#include "sales/saleJournal.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace tovira {

class ToviraAPI;

// How a sale sent to "rro/sale" ended.
struct SaleSubmission {
    enum class Outcome {
        Issued,  // the check came back
        Refused, // the back office said no, or the sale never left: nothing was fiscalised
        Unknown, // the request left but its answer did not come back: the check may have been issued
    };
    Outcome outcome = Outcome::Unknown;
    std::optional<Check> check; // Issued
    QString reason;             // Refused: the back office's own words (or why it was not sent); Unknown: why
    QString entryId;            // the journal entry of the sale ("" when it was never written)
};

// The sale's identity in the map: the one it has, or a new one given to it now.
QString ensureSaleId(SaleMap &sale);

// Sends the sale through the journal: the entry is written ("sending") before the request leaves and
// marked "issued" or "refused" when the answer says so; an answer that is lost leaves it "sending"
// for resolveSale. A sale that cannot be read as a check, or whose entry cannot be written, is not
// sent. This is the one sender of "rro/sale".
QCoro::Task<SaleSubmission> submitSale(ToviraAPI &api, SaleJournal &journal, SaleMap &sale);

class CardLedger;
struct CardAttempt;

// Submits the sale of an approved card request with its approval, and the check carries it from
// then on. The sale's earlier sendings whose answer was lost are looked up first: one found is its
// check; one still unknown sends nothing (Unknown, with why).
QCoro::Task<SaleSubmission> submitWithApproval(ToviraAPI &api, SaleJournal &journal, CardLedger &ledger,
                                               CardAttempt attempt);

// What the day's checks said about a sale whose outcome was not known.
struct SaleResolution {
    enum class Outcome {
        Found,    // issued: the entry is now "issued"
        NotFound, // never issued, and the back office can no longer issue it: the entry is now
                  // "refused" and the sale may be sent again
        Failed,   // not known yet (the checks could not be read, or the back office may still be
                  // issuing it): the entry stays "sending"
    };
    Outcome outcome = Outcome::Failed;
    std::optional<Check> check; // Found: the full check
    QString reason;             // Failed: why
};

// Looks the sale of a "sending" entry up among this register's checks of yesterday and today. A
// check is this sale's when findIssued lists it and its full form names this register and the
// sale's goods; two such checks tell nothing. "Not found" counts only once the time limit of the
// write has passed since it left: until then the back office may still be issuing it.
QCoro::Task<SaleResolution> resolveSale(ToviraAPI &api, SaleJournal &journal, JournalEntry entry,
                                        QDateTime now = QDateTime::currentDateTimeUtc());

// The checks of `checks` that may be this entry's sale: issued no earlier than `toleranceSeconds`
// before the sale was sent (the clocks of the till and the office may differ), of the same kind
// (sale or refund), for the same sum and the same payments, and not already known as another sale's
// (`knownGuids`). Earliest first.
QList<Sale> candidateChecks(const JournalEntry &entry, const QList<Sale> &checks,
                            const QStringList &knownGuids, qint64 toleranceSeconds = 60);

// Whether the full check is the entry's sale: of its register (when both name one) and with the same
// goods in the same quantities.
bool sameGoodsAndRegister(const JournalEntry &entry, const Check &check);

} // namespace tovira
