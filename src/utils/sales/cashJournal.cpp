/*
 * Records each cash deposit or withdrawal before it is sent, so that one whose answer is lost can
 * be settled later. sendCash writes an entry holding the shift's totals from before, sends the
 * request and marks the entry done or refused; without an answer the entry stays open. settleCash
 * then reads the shift again, and settlementOf compares the totals with the stored ones to tell
 * whether the money was counted. The journal keeps its entries as JSON records and reads them
 * afresh for each question.
 */
#include "sales/cashJournal.h"

#include "text/numberText.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>
#include <algorithm>

namespace tovira {

Q_LOGGING_CATEGORY(lcCash, "tovira.cash")

namespace {

QString kindText(CashEntry::Kind kind) {
    return kind == CashEntry::Kind::Withdrawal ? QStringLiteral("withdrawal") : QStringLiteral("deposit");
}

// Goes through kindText, so the stored texts are spelled in one place; stateOf does the same with
// stateText. A new kind or state must be added to the list in its loop, or its records will not be
// read back.
std::optional<CashEntry::Kind> kindOf(const QString &text) {
    for (const auto kind : {CashEntry::Kind::Deposit, CashEntry::Kind::Withdrawal})
        if (kindText(kind) == text)
            return kind;
    return std::nullopt;
}

QString stateText(CashEntry::State state) {
    // No default label, so that a compiler can warn about a state left out; Sending takes the
    // return at the end.
    switch (state) {
    case CashEntry::State::Done:
        return QStringLiteral("done");
    case CashEntry::State::Refused:
        return QStringLiteral("refused");
    case CashEntry::State::Sending:
        break;
    }
    return QStringLiteral("sending");
}

std::optional<CashEntry::State> stateOf(const QString &text) {
    for (const auto state : {CashEntry::State::Sending, CashEntry::State::Done, CashEntry::State::Refused})
        if (stateText(state) == text)
            return state;
    return std::nullopt;
}

// Amounts are stored as text. toString() gives "" for a JSON number, so an amount written as a
// number would be lost here.
std::optional<qint64> centsOf(const QJsonObject &object, const QString &key) {
    return num::cents(object.value(key).toString());
}

QJsonObject toObject(const CashEntry &entry) {
    return {
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("kind"), kindText(entry.kind)},
        {QStringLiteral("amount"), num::centsText(entry.amountCents)},
        {QStringLiteral("state"), stateText(entry.state)},
        {QStringLiteral("sentAt"), recordTime(entry.sentAt)},
        {QStringLiteral("shiftId"), entry.before.shiftId},
        {QStringLiteral("depositTotal"), num::centsText(entry.before.depositCents)},
        {QStringLiteral("withdrawalTotal"), num::centsText(entry.before.withdrawalCents)},
        {QStringLiteral("settledAt"), recordTime(entry.settledAt)},
        {QStringLiteral("note"), entry.note},
    };
}

// The amount and both totals are required because settlementOf calculates with them. The shift id
// may be empty, which stands for no open shift, and the times and note may be missing.
std::optional<CashEntry> fromObject(const QJsonObject &object) {
    const auto kind = kindOf(object.value(QStringLiteral("kind")).toString());
    const auto state = stateOf(object.value(QStringLiteral("state")).toString());
    const auto amount = centsOf(object, QStringLiteral("amount"));
    const auto deposits = centsOf(object, QStringLiteral("depositTotal"));
    const auto withdrawals = centsOf(object, QStringLiteral("withdrawalTotal"));
    const QString id = object.value(QStringLiteral("id")).toString();
    if (!kind || !state || !amount || !deposits || !withdrawals || id.isEmpty())
        return std::nullopt;
    CashEntry entry;
    entry.id = id;
    entry.kind = *kind;
    entry.amountCents = *amount;
    entry.state = *state;
    entry.sentAt = recordTimeOf(object.value(QStringLiteral("sentAt")));
    entry.before = {object.value(QStringLiteral("shiftId")).toString(), *deposits, *withdrawals};
    entry.settledAt = recordTimeOf(object.value(QStringLiteral("settledAt")));
    entry.note = object.value(QStringLiteral("note")).toString();
    return entry;
}

// A shift total as cents: a total the back office did not send is 0, as the screen shows it.
std::optional<qint64> totalCents(const QString &total) {
    return total == Shift::nullText() ? std::optional<qint64>(0) : num::cents(total);
}

CashSettlement settled(CashSettlement::Outcome outcome, QString reason, const ShiftResult &shift) {
    return {outcome, std::move(reason), shift};
}

QString notReadReason(const QString &failure) {
    return QStringLiteral("the shift could not be read: ") + failure;
}

// Kept as the note of an entry that is still Sending, so it tells why the entry is open, not how
// it ended.
QString lostAnswerNote(const QString &reason) {
    return QStringLiteral("no answer: ") + reason;
}

QCoro::Task<ShiftChange> cashRequest(ToviraAPI &api, CashEntry::Kind kind, QString amount) {
    return kind == CashEntry::Kind::Withdrawal ? withdrawaling(api, std::move(amount))
                                               : depositing(api, std::move(amount));
}

} // namespace

// A shift that is not open gives an empty shift id but keeps its totals, so settlementOf can tell
// that the shift has closed since. One unreadable total makes the whole result nothing.
std::optional<CashTotals> CashTotals::of(const Shift &shift) {
    const auto deposits = totalCents(shift.deposit_total);
    const auto withdrawals = totalCents(shift.withdraw_total);
    if (!deposits || !withdrawals)
        return std::nullopt;
    return CashTotals{shift.isOpen() ? shift.id : QString(), *deposits, *withdrawals};
}

qint64 CashEntry::totalIn(const CashTotals &totals) const {
    return kind == Kind::Withdrawal ? totals.withdrawalCents : totals.depositCents;
}

CashJournal::CashJournal(QString folder)
    : m_records(std::move(folder), QStringLiteral("cash journal")) {}

bool CashJournal::write(const CashEntry &entry) const {
    return m_records.write(entry.id, toObject(entry));
}

// Must come before the request is sent, with totals read before it too: a `before` that already
// includes the operation would show no growth later. Nothing is returned when the entry could not
// be written.
std::optional<CashEntry> CashJournal::begin(CashEntry::Kind kind, qint64 amountCents,
                                            const CashTotals &before, const QDateTime &now) {
    CashEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.kind = kind;
    entry.amountCents = amountCents;
    entry.sentAt = now.toUTC();
    entry.before = before;
    if (!write(entry))
        return std::nullopt;
    return entry;
}

// Replaces the state, note and settling time whatever they were, so settling twice keeps the later
// result. False when the entry is missing, unreadable or cannot be written.
bool CashJournal::settle(const QString &id, CashEntry::State state, const QString &note,
                         const QDateTime &now) {
    std::optional<CashEntry> found = entry(id);
    if (!found)
        return false;
    found->state = state;
    found->note = note;
    found->settledAt = now.toUTC();
    return write(*found);
}

bool CashJournal::markDone(const QString &id, const QString &note, const QDateTime &now) {
    return settle(id, CashEntry::State::Done, note, now);
}

bool CashJournal::markRefused(const QString &id, const QString &note, const QDateTime &now) {
    return settle(id, CashEntry::State::Refused, note, now);
}

// Touches neither the state nor settledAt, so an open entry stays open and can be settled on a
// later try.
bool CashJournal::setNote(const QString &id, const QString &note) {
    std::optional<CashEntry> found = entry(id);
    if (!found)
        return false;
    found->note = note;
    return write(*found);
}

std::optional<CashEntry> CashJournal::entry(const QString &id) const {
    const std::optional<QJsonObject> record = m_records.read(id);
    return record ? fromObject(*record) : std::nullopt;
}

QList<CashEntry> CashJournal::entries() const {
    QList<CashEntry> list;
    for (const QJsonObject &record : m_records.readAll()) {
        std::optional<CashEntry> read = fromObject(record);
        // An unreadable entry is only reported. It reaches neither open() nor dropSettled(), which
        // both start from this list, so its record is not deleted by them.
        if (read)
            list.append(std::move(*read));
        else
            qCWarning(lcCash).noquote() << "cash journal: unreadable entry left in place:"
                                        << record.value(QStringLiteral("id")).toString();
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const CashEntry &a, const CashEntry &b) { return a.sentAt < b.sentAt; });
    return list;
}

QList<CashEntry> CashJournal::open() const {
    QList<CashEntry> list = entries();
    list.removeIf([](const CashEntry &entry) { return !entry.isOpen(); });
    return list;
}

void CashJournal::dropSettled(const QDateTime &now, qint64 keepSeconds) {
    // A settled entry without a valid settling time is kept, as its age cannot be told. One
    // exactly `keepSeconds` old is kept too.
    for (const CashEntry &entry : entries())
        if (!entry.isOpen() && entry.settledAt.isValid() && entry.settledAt.secsTo(now) > keepSeconds)
            m_records.remove(entry.id);
}

// The two amounts must be the same sum: the text goes to the back office, while the cents are what
// settlementOf later compares with the growth of the total. The api and journal are used after the
// await and must outlive the task.
QCoro::Task<CashSending> sendCash(ToviraAPI &api, CashJournal &journal, CashEntry::Kind kind, QString amount,
                                  qint64 amountCents, CashTotals before) {
    const std::optional<CashEntry> entry = journal.begin(kind, amountCents, before);
    // Without a written entry nothing is sent, because a lost answer could then not be settled.
    if (!entry)
        co_return CashSending{};
    const ShiftChange change = co_await cashRequest(api, kind, std::move(amount));
    switch (change.outcome) {
    case ShiftChange::Outcome::Accepted:
        journal.markDone(entry->id, QString());
        break;
    case ShiftChange::Outcome::Refused:
        journal.markRefused(entry->id, change.reason);
        break;
    // The entry stays Sending and only gains the reason; whether the money was counted is left to
    // settleCash.
    case ShiftChange::Outcome::Unknown:
        journal.setNote(entry->id, lostAnswerNote(change.reason));
        break;
    }
    co_return CashSending{true, change, entry->id};
}

// Decides from the totals alone and writes nothing. For a withdrawal of 50000 cents with 120000
// withdrawn before, a total of 170000 now gives Done, 120000 gives NotDone, and 150000 gives
// Unknown, as a growth of 30000 fits neither.
CashSettlement settlementOf(const CashEntry &entry, const ShiftResult &shift) {
    using Outcome = CashSettlement::Outcome;
    if (shift.failed())
        return settled(Outcome::Unknown, notReadReason(shift.failure), shift);
    const std::optional<CashTotals> now = CashTotals::of(shift.shift);
    if (!now)
        return settled(Outcome::Unknown, notReadReason(QStringLiteral("its totals are not amounts")), shift);
    // Totals of another shift say nothing of this one's operation.
    if (!entry.before.shiftId.isEmpty() && now->shiftId != entry.before.shiftId)
        return settled(
            Outcome::Unknown,
            QStringLiteral("the shift is not the one it was sent in (%1, now %2)")
                .arg(entry.before.shiftId, now->shiftId.isEmpty() ? QStringLiteral("closed") : now->shiftId),
            shift);
    const qint64 grown = entry.totalIn(*now) - entry.totalIn(entry.before);
    if (grown == entry.amountCents)
        return settled(Outcome::Done, QStringLiteral("the shift's total grew by the amount"), shift);
    if (grown == 0)
        return settled(Outcome::NotDone, QStringLiteral("the shift's total did not change"), shift);
    // Also reached when another operation of the same kind was counted meanwhile: two deposits of
    // 10000 make the total grow by 20000, which does not show which of them went through.
    return settled(Outcome::Unknown,
                   QStringLiteral("the shift's total changed by %1, not by the amount %2")
                       .arg(num::centsText(grown), num::centsText(entry.amountCents)),
                   shift);
}

// The entry is taken by value, as it is needed again after the shift has been read. NotDone is
// recorded as Refused, which closes the entry; Unknown leaves it open with the reason as its note,
// so the call can be repeated.
QCoro::Task<CashSettlement> settleCash(ToviraAPI &api, CashJournal &journal, CashEntry entry) {
    const CashSettlement settlement = settlementOf(entry, co_await getShift(api));
    switch (settlement.outcome) {
    case CashSettlement::Outcome::Done:
        journal.markDone(entry.id, settlement.reason);
        break;
    case CashSettlement::Outcome::NotDone:
        journal.markRefused(entry.id, settlement.reason);
        break;
    case CashSettlement::Outcome::Unknown:
        journal.setNote(entry.id, settlement.reason);
        break;
    }
    co_return settlement;
}

} // namespace tovira
