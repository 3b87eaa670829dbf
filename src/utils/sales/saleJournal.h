#pragma once
#include "config/orderedMap.h"
#include "models/check.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace tovira {

using SaleMap = OrderedMap<QString, QString>;

// One sale on its way to the back office, as the journal keeps it.
struct JournalEntry {
    enum class State {
        Sending, // written before the request left; the outcome is not known yet
        Issued,  // the back office issued its check
        Refused, // the back office said no or never issued it, or the terminal declined: nothing was
                 // fiscalised
        Charged, // a card was charged for the sale and no check is known for it yet
        // A card payment was asked of the terminal and its answer never came: the card may have been
        // charged. Written before the request leaves; it stays so when the answer is lost, for the shop
        // to check against the terminal's own report.
        CardRequested,
    };

    QString id;
    State state = State::Sending;
    QDateTime sentAt; // UTC, just before the request left
    bool isRefund = false;
    qint64 sumCents = 0; // what the payments come to
    // (pay_code, value in cents) of every payment, in the order sent.
    QList<std::pair<qint64, qint64>> payments;
    SaleMap sale; // the map as sent
    QString guid; // Issued: the check's
    QString fiscalNumber;
    QString reason;       // Refused: why
    QDateTime settledAt;  // UTC, when it became Issued or Refused
    QString rrn;          // Charged: the acquirer's transaction id of the card payment
    qint64 cardCents = 0; // CardRequested and Charged: the amount asked of the terminal
    // A card paid through an NFC acquiring app: its module; "" for a sale sent to "rro/sale". Such a
    // sale is written when its payment token is issued, before the app takes the card.
    QString acquiringModule;

    bool operator==(const JournalEntry &) const = default;
};

// The till's record of the sales it sent: one small file per sale in its own folder, written before
// the request leaves and again when the outcome is known, so that a sale whose answer was lost (the
// program stopped, the connection broke) is looked up rather than sent twice or forgotten. Every
// write goes to a temporary file that is flushed to disk and renamed over the old one.
class SaleJournal {
public:
    explicit SaleJournal(QString folder);

    const QString &folder() const { return m_folder; }

    // A new "sending" entry for the sale map about to be sent; nothing when it cannot be written,
    // and then the sale must not be sent.
    std::optional<JournalEntry> begin(const SaleMap &sale,
                                      const QDateTime &now = QDateTime::currentDateTimeUtc());

    // A new "sending" entry for a sale whose card an NFC acquiring app of `module` is about to take.
    std::optional<JournalEntry> beginAcquiring(const SaleMap &sale, const QString &module,
                                               const QDateTime &now = QDateTime::currentDateTimeUtc());

    bool markIssued(const QString &id, const QString &guid, const QString &fiscalNumber,
                    const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool markRefused(const QString &id, const QString &reason,
                     const QDateTime &now = QDateTime::currentDateTimeUtc());

    std::optional<JournalEntry> entry(const QString &id) const;
    // Every readable entry, oldest first; unreadable files are left where they are and named on the console.
    QList<JournalEntry> entries() const;
    // The entries whose outcome is still not known.
    QList<JournalEntry> unresolved() const;
    // The checks the journal already knows as issued: a lookup never takes one of them for another sale.
    QStringList issuedGuids() const;

    // A "card requested" entry for the sale map whose card payment of `cardCents` is about to be asked
    // of the terminal; nothing when it cannot be written, and then the terminal must not be asked.
    std::optional<JournalEntry> beginCardRequest(const SaleMap &sale, qint64 cardCents,
                                                 const QDateTime &now = QDateTime::currentDateTimeUtc());
    // The terminal approved the request `requestId`: its entry becomes "charged" with the sale map whose
    // card entries now carry the acquirer keys. Nothing when it cannot be written.
    std::optional<JournalEntry> recordCharge(const QString &requestId, const SaleMap &sale,
                                             const QString &rrn);
    // The card requests whose answer never came, oldest first.
    QList<JournalEntry> unansweredCardRequests() const;
    // The newest card request, whatever became of it; nothing when no card was ever asked for here.
    std::optional<JournalEntry> lastCardRequest() const;
    // The charged cards whose sale has no issued check yet, oldest first.
    QList<JournalEntry> openCharges() const;
    // The open charge of this very sale (the same map but for the acquirer keys), so that paying it
    // again submits the sale with that charge instead of charging the card twice.
    std::optional<JournalEntry> openChargeFor(const SaleMap &sale) const;
    // The entries on their way ("sending") whose payments carry the card transaction `rrn`.
    QList<JournalEntry> sendingWithCard(const QString &rrn) const;

    // Drops the issued and refused entries settled more than `keepSeconds` ago; the others (sending,
    // charged, card requested) stay.
    void dropSettled(const QDateTime &now = QDateTime::currentDateTimeUtc(), qint64 keepSeconds = 2 * 86400);

private:
    // Every readable entry in `state`, oldest first.
    QList<JournalEntry> entriesIn(JournalEntry::State state) const;
    bool write(const JournalEntry &entry) const;
    QString pathOf(const QString &id) const;

    QString m_folder;
};

// The acquirer keys a card payment entry gets from the terminal's approval.
const QStringList &acquirerKeys();
// The "acquiretransid" of every payment of a "payments" text that has one.
QStringList cardTransactions(const QString &paymentsJson);

// The payments of a sale map's "payments" text as (pay_code, value in cents); nothing when unreadable.
std::optional<QList<std::pair<qint64, qint64>>> paymentCents(const QString &paymentsJson);

} // namespace tovira
