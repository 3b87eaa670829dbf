#pragma once
#include "models/shift.h"
#include "sales/recordFolder.h"
#include "sales/salesOperations.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tovira {

class ToviraAPI;

// The cash totals of a shift at one moment, in cents.
struct CashTotals {
    QString shiftId;         // "" for a closed shift
    qint64 depositCents = 0; // a total the back office did not send counts as 0, as the screen shows it
    qint64 withdrawalCents = 0;

    // The totals of a shift as read; nothing when a total is not an amount.
    static std::optional<CashTotals> of(const Shift &shift);
    bool operator==(const CashTotals &) const = default;
};

// One cash deposit or withdrawal on its way to the back office, as the cash journal keeps it.
struct CashEntry {
    enum class Kind { Deposit, Withdrawal };
    enum class State {
        Sending, // written before the request left; until settled its outcome is not known
        Done,    // the back office made it
        Refused, // the back office did not make it: it may be made again
    };

    QString id;
    Kind kind = Kind::Deposit;
    qint64 amountCents = 0;
    State state = State::Sending;
    QDateTime sentAt; // UTC, just before the request left
    // The shift's totals as the till last read them before sending: what a lost answer is settled by.
    CashTotals before;
    QDateTime settledAt; // UTC, when it became Done or Refused
    // Why it is as it is: the back office's refusal, why its answer was lost, what settled it.
    QString note;

    bool isOpen() const { return state == State::Sending; }
    // The entry's own total in `totals`.
    qint64 totalIn(const CashTotals &totals) const;
    bool operator==(const CashEntry &) const = default;
};

// The till's record of the cash it put in or took out of the drawer through the back office: one
// small file per operation in its own folder, written before the request leaves and again when the
// outcome is known, so that an operation whose answer was lost is checked against the shift's
// totals instead of being sent twice. Every write goes to a temporary file that is flushed to disk
// and renamed over the old one.
class CashJournal {
public:
    explicit CashJournal(QString folder);

    const QString &folder() const { return m_records.folder(); }
    quint64 revision() const { return m_records.revision(); }

    // A new "sending" entry for the operation about to be sent; nothing when it cannot be written,
    // and then the operation must not be sent.
    std::optional<CashEntry> begin(CashEntry::Kind kind, qint64 amountCents, const CashTotals &before,
                                   const QDateTime &now = QDateTime::currentDateTimeUtc());

    // Settles an entry (an answer came, the shift's totals told, or the shop checked it by hand);
    // false when it cannot be read or written.
    bool markDone(const QString &id, const QString &note,
                  const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool markRefused(const QString &id, const QString &note,
                     const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Keeps the entry as it is, with the latest word on why it is still open.
    bool setNote(const QString &id, const QString &note);

    std::optional<CashEntry> entry(const QString &id) const;
    // Every readable entry, oldest first; unreadable files are left where they are and named on the console.
    QList<CashEntry> entries() const;
    // The entries whose outcome is not known, oldest first.
    QList<CashEntry> open() const;

    // Drops the done and refused entries settled more than `keepSeconds` ago; an open one always stays.
    void dropSettled(const QDateTime &now = QDateTime::currentDateTimeUtc(), qint64 keepSeconds = 2 * 86400);

private:
    bool settle(const QString &id, CashEntry::State state, const QString &note, const QDateTime &now);
    bool write(const CashEntry &entry) const;

    RecordFolder m_records;
};

// How a cash operation sent through the journal ended.
struct CashSending {
    bool journaled = false; // false: the entry could not be written and nothing was sent
    ShiftChange change;     // journaled: what the back office's answer said
    QString entryId;
};

// Sends a deposit or withdrawal of `amount` (its text as typed, whose cents are `amountCents`)
// through the journal: the entry is written before the request leaves and settled when the answer
// is clear; a lost answer leaves it open.
QCoro::Task<CashSending> sendCash(ToviraAPI &api, CashJournal &journal, CashEntry::Kind kind, QString amount,
                                  qint64 amountCents, CashTotals before);

// What the shift's totals tell of an open entry.
struct CashSettlement {
    enum class Outcome {
        Done,    // the entry's total grew by its amount
        NotDone, // the total did not move: the operation may be made again
        Unknown, // anything else, or the shift could not be read: the entry stays open
    };
    Outcome outcome = Outcome::Unknown;
    QString reason;    // what told it, or why it could not be told
    ShiftResult shift; // the shift as it was read for it
};

// What `shift` tells of `entry`: compared with the totals recorded before it was sent, in the same shift.
CashSettlement settlementOf(const CashEntry &entry, const ShiftResult &shift);

// Reads the shift ("rro/shift") and settles the open entry by it: done, refused, or left open with
// the reason as its note.
QCoro::Task<CashSettlement> settleCash(ToviraAPI &api, CashJournal &journal, CashEntry entry);

} // namespace tovira
