#include "sales/saleJournal.h"

#include "text/numberText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>

namespace tovira {

Q_LOGGING_CATEGORY(lcJournal, "tovira.journal")

namespace {

const QString suffix = QStringLiteral(".json");

QString stateText(JournalEntry::State state) {
    switch (state) {
    case JournalEntry::State::Issued:
        return QStringLiteral("issued");
    case JournalEntry::State::Refused:
        return QStringLiteral("refused");
    case JournalEntry::State::Charged:
        return QStringLiteral("charged");
    case JournalEntry::State::CardRequested:
        return QStringLiteral("card requested");
    case JournalEntry::State::Sending:
        break;
    }
    return QStringLiteral("sending");
}

std::optional<JournalEntry::State> stateOf(const QString &text) {
    for (const auto state :
         {JournalEntry::State::Sending, JournalEntry::State::Issued, JournalEntry::State::Refused,
          JournalEntry::State::Charged, JournalEntry::State::CardRequested})
        if (stateText(state) == text)
            return state;
    return std::nullopt;
}

QString timeText(const QDateTime &moment) {
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime timeOf(const QJsonValue &value) {
    // Written with its "Z", so it reads back as UTC.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
}

// A pay_code as the sale map writes it (digits) or as a check carries it (a number).
std::optional<qint64> payCodeOf(const QJsonValue &value) {
    if (value.isDouble())
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 code = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(code) : std::nullopt;
}

QJsonObject toObject(const JournalEntry &entry) {
    QJsonArray payments;
    for (const auto &[code, cents] : entry.payments)
        payments.append(QJsonArray{QString::number(code), num::centsText(cents)});
    QJsonArray sale;
    for (const auto &[key, value] : entry.sale)
        sale.append(QJsonArray{key, value});
    return {
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("state"), stateText(entry.state)},
        {QStringLiteral("sentAt"), timeText(entry.sentAt)},
        {QStringLiteral("isRefund"), entry.isRefund},
        {QStringLiteral("sum"), num::centsText(entry.sumCents)},
        {QStringLiteral("payments"), payments},
        {QStringLiteral("guid"), entry.guid},
        {QStringLiteral("fiscalNumber"), entry.fiscalNumber},
        {QStringLiteral("reason"), entry.reason},
        {QStringLiteral("settledAt"), timeText(entry.settledAt)},
        {QStringLiteral("rrn"), entry.rrn},
        {QStringLiteral("card"), num::centsText(entry.cardCents)},
        {QStringLiteral("sale"), sale},
        {QStringLiteral("acquiringModule"), entry.acquiringModule},
    };
}

std::optional<JournalEntry> fromObject(const QJsonObject &object) {
    JournalEntry entry;
    const auto state = stateOf(object.value(QStringLiteral("state")).toString());
    const auto sum = num::cents(object.value(QStringLiteral("sum")).toString());
    entry.id = object.value(QStringLiteral("id")).toString();
    if (!state || !sum || entry.id.isEmpty())
        return std::nullopt;
    entry.state = *state;
    entry.sumCents = *sum;
    entry.sentAt = timeOf(object.value(QStringLiteral("sentAt")));
    entry.settledAt = timeOf(object.value(QStringLiteral("settledAt")));
    entry.isRefund = object.value(QStringLiteral("isRefund")).toBool();
    entry.guid = object.value(QStringLiteral("guid")).toString();
    entry.fiscalNumber = object.value(QStringLiteral("fiscalNumber")).toString();
    entry.reason = object.value(QStringLiteral("reason")).toString();
    entry.rrn = object.value(QStringLiteral("rrn")).toString();
    // Entries written before card requests were kept have no card amount.
    entry.cardCents = num::cents(object.value(QStringLiteral("card")).toString()).value_or(0);
    entry.acquiringModule = object.value(QStringLiteral("acquiringModule")).toString();
    for (const QJsonValue pair : object.value(QStringLiteral("payments")).toArray()) {
        const auto code = payCodeOf(pair[0]);
        const auto cents = num::cents(pair[1].toString());
        if (!code || !cents)
            return std::nullopt;
        entry.payments.append({*code, *cents});
    }
    for (const QJsonValue pair : object.value(QStringLiteral("sale")).toArray())
        entry.sale.insert(pair[0].toString(), pair[1].toString());
    return entry;
}

std::optional<JournalEntry> readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? fromObject(document.object()) : std::nullopt;
}

// A new entry for the sale map, not yet written; nothing when its payments cannot be read.
std::optional<JournalEntry> drafted(const SaleMap &sale, const QDateTime &now) {
    const auto payments = paymentCents(sale.value(QStringLiteral("payments")));
    if (!payments)
        return std::nullopt;
    JournalEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.sentAt = now.toUTC();
    entry.isRefund = sale.value(QStringLiteral("is_refund")) == u"true";
    entry.payments = *payments;
    for (const auto &[code, cents] : *payments)
        entry.sumCents += cents;
    entry.sale = sale;
    return entry;
}

// The sale map as the cashier made it, without what the terminal's approval added to its payments.
SaleMap withoutAcquirerKeys(SaleMap sale) {
    const QString key = QStringLiteral("payments");
    const QJsonDocument document = QJsonDocument::fromJson(sale.value(key).toUtf8());
    if (!document.isArray())
        return sale;
    QJsonArray payments;
    for (const QJsonValue payment : document.array()) {
        QJsonObject entry = payment.toObject();
        for (const QString &acquirerKey : acquirerKeys())
            entry.remove(acquirerKey);
        payments.append(entry);
    }
    sale.insert(key, QString::fromUtf8(QJsonDocument(payments).toJson(QJsonDocument::Compact)));
    return sale;
}

} // namespace

const QStringList &acquirerKeys() {
    static const QStringList keys{"name",   "acquirenm", "acquiretransid", "epzdetails",
                                  "authcd", "deviceid",  "date",           "time"};
    return keys;
}

QStringList cardTransactions(const QString &paymentsJson) {
    QStringList found;
    for (const QJsonValue payment : QJsonDocument::fromJson(paymentsJson.toUtf8()).array()) {
        const QString rrn = payment[QStringLiteral("acquiretransid")].toString();
        if (!rrn.isEmpty())
            found.append(rrn);
    }
    return found;
}

std::optional<QList<std::pair<qint64, qint64>>> paymentCents(const QString &paymentsJson) {
    QList<std::pair<qint64, qint64>> payments;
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
        payments.append({*code, *cents});
    }
    return payments;
}

SaleJournal::SaleJournal(QString folder)
    : m_folder(std::move(folder)) {}

QString SaleJournal::pathOf(const QString &id) const {
    return QDir(m_folder).filePath(id + suffix);
}

bool SaleJournal::write(const JournalEntry &entry) const {
    if (!QDir().mkpath(m_folder))
        return false;
    // QSaveFile writes beside the file, flushes it to disk and renames it over the old one.
    QSaveFile file(pathOf(entry.id));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(toObject(entry)).toJson(QJsonDocument::Compact));
    const bool written = file.commit();
    if (!written)
        qCWarning(lcJournal).noquote() << "sale journal: cannot write" << entry.id << file.errorString();
    return written;
}

std::optional<JournalEntry> SaleJournal::begin(const SaleMap &sale, const QDateTime &now) {
    std::optional<JournalEntry> entry = drafted(sale, now);
    if (!entry || !write(*entry))
        return std::nullopt;
    return entry;
}

std::optional<JournalEntry> SaleJournal::beginAcquiring(const SaleMap &sale, const QString &module,
                                                        const QDateTime &now) {
    std::optional<JournalEntry> entry = begin(sale, now);
    if (!entry)
        return std::nullopt;
    entry->acquiringModule = module;
    if (!write(*entry))
        return std::nullopt;
    return entry;
}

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
    return readFile(pathOf(id));
}

QList<JournalEntry> SaleJournal::entries() const {
    QList<JournalEntry> list;
    const QDir dir(m_folder);
    for (const QString &name : dir.entryList({u'*' + suffix}, QDir::Files)) {
        std::optional<JournalEntry> read = readFile(dir.filePath(name));
        if (read)
            list.append(std::move(*read));
        else
            qCWarning(lcJournal).noquote() << "sale journal: unreadable entry left in place:" << name;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const JournalEntry &a, const JournalEntry &b) { return a.sentAt < b.sentAt; });
    return list;
}

std::optional<JournalEntry> SaleJournal::beginCardRequest(const SaleMap &sale, qint64 cardCents,
                                                          const QDateTime &now) {
    std::optional<JournalEntry> entry = drafted(sale, now);
    if (!entry)
        return std::nullopt;
    entry->state = JournalEntry::State::CardRequested;
    entry->cardCents = cardCents;
    if (!write(*entry))
        return std::nullopt;
    return entry;
}

std::optional<JournalEntry> SaleJournal::recordCharge(const QString &requestId, const SaleMap &sale,
                                                      const QString &rrn) {
    std::optional<JournalEntry> entry = this->entry(requestId);
    if (!entry)
        return std::nullopt;
    entry->state = JournalEntry::State::Charged;
    entry->sale = sale;
    entry->rrn = rrn;
    if (!write(*entry))
        return std::nullopt;
    return entry;
}

QList<JournalEntry> SaleJournal::entriesIn(JournalEntry::State state) const {
    QList<JournalEntry> list = entries();
    list.removeIf([state](const JournalEntry &entry) { return entry.state != state; });
    return list;
}

QList<JournalEntry> SaleJournal::unansweredCardRequests() const {
    return entriesIn(JournalEntry::State::CardRequested);
}

std::optional<JournalEntry> SaleJournal::lastCardRequest() const {
    const QList<JournalEntry> all = entries();
    const auto last =
        std::find_if(all.rbegin(), all.rend(), [](const JournalEntry &entry) { return entry.cardCents > 0; });
    return last == all.rend() ? std::nullopt : std::optional<JournalEntry>(*last);
}

QList<JournalEntry> SaleJournal::openCharges() const {
    const QList<JournalEntry> all = entries();
    QStringList issuedCards;
    for (const JournalEntry &entry : all)
        if (entry.state == JournalEntry::State::Issued)
            issuedCards += cardTransactions(entry.sale.value(QStringLiteral("payments")));
    QList<JournalEntry> open;
    for (const JournalEntry &entry : all)
        if (entry.state == JournalEntry::State::Charged && !issuedCards.contains(entry.rrn))
            open.append(entry);
    return open;
}

std::optional<JournalEntry> SaleJournal::openChargeFor(const SaleMap &sale) const {
    const SaleMap asMade = withoutAcquirerKeys(sale);
    for (const JournalEntry &charge : openCharges())
        if (withoutAcquirerKeys(charge.sale) == asMade)
            return charge;
    return std::nullopt;
}

QList<JournalEntry> SaleJournal::sendingWithCard(const QString &rrn) const {
    QList<JournalEntry> list = unresolved();
    list.removeIf([&rrn](const JournalEntry &entry) {
        return !cardTransactions(entry.sale.value(QStringLiteral("payments"))).contains(rrn);
    });
    return list;
}

QList<JournalEntry> SaleJournal::unresolved() const {
    return entriesIn(JournalEntry::State::Sending);
}

QStringList SaleJournal::issuedGuids() const {
    QStringList guids;
    for (const JournalEntry &entry : entries())
        if (entry.state == JournalEntry::State::Issued && !entry.guid.isEmpty())
            guids.append(entry.guid);
    return guids;
}

void SaleJournal::dropSettled(const QDateTime &now, qint64 keepSeconds) {
    for (const JournalEntry &entry : entries()) {
        const bool settled = entry.state != JournalEntry::State::Sending;
        if (settled && entry.settledAt.isValid() && entry.settledAt.secsTo(now) > keepSeconds)
            QFile::remove(pathOf(entry.id));
    }
}

} // namespace tovira
