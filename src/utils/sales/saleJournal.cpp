/*
 * Records each sale as a JournalEntry that starts as Sending and later becomes Issued or Refused.
 * begin() and beginAcquiring() draft the entry from the sale map and write it to disk; the caller
 * keeps its id and passes it to markIssued() or markRefused() once the outcome is known. Entries
 * are not held in memory: every lookup reads the folder again through RecordFolder, so what the
 * disk holds is the only state. The payment readers below also serve callers outside the journal
 * and treat a payments text as all or nothing.
 */
#include "sales/saleJournal.h"

#include "text/numberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>

namespace tovira {

namespace {

// These words are stored in the files. Renaming one makes the entries already written with it
// unreadable, since fromObject() drops an entry whose state it does not know.
const std::pair<JournalEntry::State, const char *> stateNames[] = {
    {JournalEntry::State::Sending, "sending"},
    {JournalEntry::State::Issued, "issued"},
    {JournalEntry::State::Refused, "refused"},
};

// A pay_code as the sale map writes it (digits) or as a check carries it (a number).
std::optional<qint64> payCodeOf(const QJsonValue &value) {
    if (value.isDouble())
        return qint64(value.toDouble());
    bool ok = false;
    // Text must be a whole number from end to end: "12" gives 12, while "12a", "" and a missing
    // value give nothing.
    const qint64 code = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(code) : std::nullopt;
}

QJsonObject toObject(const JournalEntry &entry) {
    QJsonArray payments;
    for (const auto &[code, cents] : entry.payments)
        payments.append(QJsonArray{QString::number(code), num::centsText(cents)});
    // The sale is stored as an array of [key, value] pairs because a QJsonObject would sort the
    // keys and lose the map's own order.
    QJsonArray sale;
    for (const auto &[key, value] : entry.sale)
        sale.append(QJsonArray{key, value});
    return {
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("saleId"), entry.saleId},
        {QStringLiteral("register"), entry.registerNo},
        {QStringLiteral("state"), stateName<JournalEntry::State>(stateNames, entry.state)},
        {QStringLiteral("sentAt"), recordTime(entry.sentAt)},
        {QStringLiteral("isRefund"), entry.isRefund},
        {QStringLiteral("sum"), num::centsText(entry.sumCents)},
        {QStringLiteral("payments"), payments},
        {QStringLiteral("guid"), entry.guid},
        {QStringLiteral("fiscalNumber"), entry.fiscalNumber},
        {QStringLiteral("reason"), entry.reason},
        {QStringLiteral("settledAt"), recordTime(entry.settledAt)},
        {QStringLiteral("sale"), sale},
        {QStringLiteral("acquiringModule"), entry.acquiringModule},
    };
}

// The reverse of toObject(); a field added to one must be added to the other. Id, state and sum
// are required, while another field that is missing reads as empty, false or an invalid time.
std::optional<JournalEntry> fromObject(const QJsonObject &object) {
    JournalEntry entry;
    const auto state =
        stateNamed<JournalEntry::State>(stateNames, object.value(QStringLiteral("state")).toString());
    const auto sum = num::cents(object.value(QStringLiteral("sum")).toString());
    entry.id = object.value(QStringLiteral("id")).toString();
    if (!state || !sum || entry.id.isEmpty())
        return std::nullopt;
    entry.state = *state;
    entry.sumCents = *sum;
    entry.saleId = object.value(QStringLiteral("saleId")).toString();
    entry.registerNo = object.value(QStringLiteral("register")).toString();
    entry.sentAt = recordTimeOf(object.value(QStringLiteral("sentAt")));
    entry.settledAt = recordTimeOf(object.value(QStringLiteral("settledAt")));
    entry.isRefund = object.value(QStringLiteral("isRefund")).toBool();
    entry.guid = object.value(QStringLiteral("guid")).toString();
    entry.fiscalNumber = object.value(QStringLiteral("fiscalNumber")).toString();
    entry.reason = object.value(QStringLiteral("reason")).toString();
    entry.acquiringModule = object.value(QStringLiteral("acquiringModule")).toString();
    for (const QJsonValue pair : object.value(QStringLiteral("payments")).toArray()) {
        const auto code = payCodeOf(pair[0]);
        const auto cents = num::cents(pair[1].toString());
        // One unreadable payment rejects the whole entry, so a sale is never shown with part of
        // its payments.
        if (!code || !cents)
            return std::nullopt;
        entry.payments.append({*code, *cents});
    }
    for (const QJsonValue pair : object.value(QStringLiteral("sale")).toArray())
        entry.sale.insert(pair[0].toString(), pair[1].toString());
    return entry;
}

// A new entry for the sale map, not yet written; nothing when its payments cannot be read or it
// names no sale.
std::optional<JournalEntry> drafted(const SaleMap &sale, const QDateTime &now) {
    const auto payments = paymentCents(sale.value(QStringLiteral("payments")));
    const QString saleId = sale.value(saleKeys::saleId());
    // A blank payments text passes this test as an empty list and gives a sum of 0; only
    // unreadable payments or an empty sale id stop the draft.
    if (!payments || saleId.isEmpty())
        return std::nullopt;
    JournalEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.saleId = saleId;
    entry.registerNo = sale.value(saleKeys::registerNo());
    entry.sentAt = now.toUTC();
    // Only the exact text "true" marks a refund; "True" or "1" counts as a sale.
    entry.isRefund = sale.value(QStringLiteral("is_refund")) == u"true";
    entry.payments = *payments;
    // The sum is worked out from the payments and not taken from the map: payments of 5000 and
    // 1250 cents give sumCents 6250.
    for (const auto &[code, cents] : *payments)
        entry.sumCents += cents;
    entry.sale = sale;
    return entry;
}

} // namespace

const QStringList &acquirerKeys() {
    // Built once on the first call, so the returned reference stays valid while the program runs.
    static const QStringList keys{"name",   "acquirenm", "acquiretransid", "epzdetails",
                                  "authcd", "deviceid",  "date",           "time"};
    return keys;
}

std::optional<QList<SalePayment>> salePayments(const QString &paymentsJson) {
    QList<SalePayment> payments;
    // Blank text means no payments, which is a valid answer and differs from the nothing returned
    // for text that is not a JSON array.
    if (paymentsJson.trimmed().isEmpty())
        return payments;
    const QJsonDocument document = QJsonDocument::fromJson(paymentsJson.toUtf8());
    if (!document.isArray())
        return std::nullopt;
    for (const QJsonValue payment : document.array()) {
        const auto code = payCodeOf(payment[QStringLiteral("pay_code")]);
        const auto cents = num::cents(payment[QStringLiteral("value")].toString());
        if (!code || !cents)
            return std::nullopt;
        // A payment without a "module" gets "", the mark of a plain payment.
        payments.append({*code, *cents, payment[QStringLiteral("module")].toString()});
    }
    return payments;
}

std::optional<QList<std::pair<qint64, qint64>>> paymentCents(const QString &paymentsJson) {
    const std::optional<QList<SalePayment>> payments = salePayments(paymentsJson);
    if (!payments)
        return std::nullopt;
    QList<std::pair<qint64, qint64>> amounts;
    for (const SalePayment &payment : *payments)
        amounts.append({payment.code, payment.cents});
    return amounts;
}

// Returns the first payment whose module matches and does not add up later ones: with 3000 and
// 2000 cents under the same module the result is 3000. Pass a module that is not empty, because ""
// would match the first plain payment.
std::optional<qint64> cardCents(const SaleMap &sale, const QString &module) {
    const std::optional<QList<SalePayment>> payments = salePayments(sale.value(QStringLiteral("payments")));
    if (!payments)
        return std::nullopt;
    for (const SalePayment &payment : *payments)
        if (payment.module == module)
            return payment.cents;
    return std::nullopt;
}

SaleJournal::SaleJournal(QString folder)
    : m_records(std::move(folder), QStringLiteral("sale journal")) {}

bool SaleJournal::write(const JournalEntry &entry) const {
    return m_records.write(entry.id, toObject(entry));
}

std::optional<JournalEntry> SaleJournal::begin(const SaleMap &sale, const QDateTime &now) {
    std::optional<JournalEntry> entry = drafted(sale, now);
    // The caller gets an entry only after it is on disk, so the id it holds can be settled later,
    // even after a restart.
    if (!entry || !write(*entry))
        return std::nullopt;
    return entry;
}

std::optional<JournalEntry> SaleJournal::beginAcquiring(const SaleMap &sale, const QString &module,
                                                        const QDateTime &now) {
    std::optional<JournalEntry> entry = drafted(sale, now);
    if (!entry)
        return std::nullopt;
    // Set before the first write, so that no file of this sale ever lacks its module; without it
    // unresolvedDirect() would take the entry for one sent straight to "rro/sale".
    entry->acquiringModule = module;
    if (!write(*entry))
        return std::nullopt;
    return entry;
}

// Reads the entry from disk, changes it and writes it back whole, so a JournalEntry the caller
// already holds keeps its old state. The earlier state is not checked: a Refused entry can become
// Issued and keeps its old reason. False means the entry could not be read or the new one not
// written.
bool SaleJournal::markIssued(const QString &id, const QString &guid, const QString &fiscalNumber,
                             const QDateTime &now) {
    std::optional<JournalEntry> found = entry(id);
    if (!found)
        return false;
    found->state = JournalEntry::State::Issued;
    found->guid = guid;
    found->fiscalNumber = fiscalNumber;
    found->settledAt = now.toUTC();
    return write(*found);
}

// Works like markIssued(), but leaves guid and fiscalNumber as they were.
bool SaleJournal::markRefused(const QString &id, const QString &reason, const QDateTime &now) {
    std::optional<JournalEntry> found = entry(id);
    if (!found)
        return false;
    found->state = JournalEntry::State::Refused;
    found->reason = reason;
    found->settledAt = now.toUTC();
    return write(*found);
}

std::optional<JournalEntry> SaleJournal::entry(const QString &id) const {
    const std::optional<QJsonObject> record = m_records.read(id);
    // A missing file, a damaged one and a record without its required fields all give the same
    // result: nothing.
    return record ? fromObject(*record) : std::nullopt;
}

QList<JournalEntry> SaleJournal::entries() const {
    QList<JournalEntry> list;
    for (const QJsonObject &record : m_records.readAll())
        if (std::optional<JournalEntry> read = fromObject(record))
            list.append(std::move(*read));
    // Record files are named by random ids, so their order says nothing of age. Entries with the
    // same sentAt keep the order in which they were read.
    std::stable_sort(list.begin(), list.end(),
                     [](const JournalEntry &a, const JournalEntry &b) { return a.sentAt < b.sentAt; });
    return list;
}

// Filters entries(), so each call reads the whole folder; the oldest-first order is kept, and
// unresolvedFor() and unresolvedDirect() rely on it.
QList<JournalEntry> SaleJournal::unresolved() const {
    QList<JournalEntry> list = entries();
    list.removeIf([](const JournalEntry &entry) { return entry.state != JournalEntry::State::Sending; });
    return list;
}

QList<JournalEntry> SaleJournal::unresolvedFor(const QString &saleId) const {
    QList<JournalEntry> list = unresolved();
    list.removeIf([&saleId](const JournalEntry &entry) { return entry.saleId != saleId; });
    return list;
}

std::optional<JournalEntry> SaleJournal::unresolvedDirect(const QString &saleId) const {
    // An entry stored without a sale id reads back with "", so an empty id could match a sale it
    // has nothing to do with.
    if (saleId.isEmpty())
        return std::nullopt;
    // The list is oldest first, so with several direct entries still open the oldest is returned.
    for (const JournalEntry &sending : unresolvedFor(saleId))
        if (sending.acquiringModule.isEmpty())
            return sending;
    return std::nullopt;
}

QStringList SaleJournal::issuedGuids() const {
    QStringList guids;
    for (const JournalEntry &entry : entries())
        if (entry.state == JournalEntry::State::Issued && !entry.guid.isEmpty())
            guids.append(entry.guid);
    return guids;
}

void SaleJournal::dropSettled(const QDateTime &now, qint64 keepSeconds) {
    // entries() has read everything into a list before the first removal, so deleting files does
    // not disturb the loop. Files it cannot read are not in the list and so are never dropped.
    for (const JournalEntry &entry : entries()) {
        const bool settled = entry.state != JournalEntry::State::Sending;
        // The age must exceed the limit: with the default of 172800 seconds an entry settled
        // exactly that long ago stays and one of 172801 seconds goes. A settled entry without a
        // valid settledAt has no known age and is kept.
        if (settled && entry.settledAt.isValid() && entry.settledAt.secsTo(now) > keepSeconds)
            m_records.remove(entry.id);
    }
}

} // namespace tovira
