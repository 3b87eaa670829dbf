/*
 * Keeps card attempts as JSON records, one per attempt id, and answers questions about them by
 * reading the records again. An attempt starts in request() as Requested; the later steps go
 * through update(), which reads the record, changes it and writes it back whole. The queries build
 * on each other: attempts() reads and sorts, open() keeps the unsettled ones, openFor() narrows
 * them to a sale. The id that request() returns is what the later steps need to find the record.
 */
#include "sales/cardLedger.h"

#include "text/numberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <algorithm>

namespace tovira {

namespace {

using State = CardAttempt::State;

// These texts are what the records hold, and the table serves both writing and reading. Changing a
// text makes records already written with it unreadable, and a new state needs a row here.
const std::pair<State, const char *> stateNames[] = {
    {State::Requested, "requested"}, {State::Approved, "approved"},
    {State::Declined, "declined"},   {State::Unanswered, "unanswered"},
    {State::Refunded, "refunded"},   {State::SettledByHand, "settled by hand"},
};

// An array of pairs rather than a JSON object, because QJsonObject sorts its keys and the order
// matters here: b=1, a=2 is stored as [["b","1"],["a","2"]]. It takes both the acquirer list and
// the sale map.
QJsonArray pairsJson(const auto &pairs) {
    QJsonArray array;
    for (const auto &[key, value] : pairs)
        array.append(QJsonArray{key, value});
    return array;
}

QJsonObject toObject(const CardAttempt &attempt) {
    return {
        {QStringLiteral("id"), attempt.id},
        {QStringLiteral("saleId"), attempt.saleId},
        {QStringLiteral("module"), attempt.module},
        {QStringLiteral("amount"), num::centsText(attempt.cents)},
        {QStringLiteral("isRefund"), attempt.isRefund},
        {QStringLiteral("state"), stateName<State>(stateNames, attempt.state)},
        {QStringLiteral("reference"), attempt.reference},
        {QStringLiteral("acquirer"), pairsJson(attempt.acquirer)},
        {QStringLiteral("checkGuid"), attempt.checkGuid},
        {QStringLiteral("note"), attempt.note},
        {QStringLiteral("requestedAt"), recordTime(attempt.requestedAt)},
        {QStringLiteral("settledAt"), recordTime(attempt.settledAt)},
        {QStringLiteral("cashier"), attempt.cashier},
        {QStringLiteral("sale"), pairsJson(attempt.sale)},
    };
}

// Without a known state, a readable amount, an id and a sale id the record is refused as a whole.
// The other members fall back quietly: a missing text reads as "", a missing isRefund as false.
std::optional<CardAttempt> fromObject(const QJsonObject &object) {
    CardAttempt attempt;
    const auto state = stateNamed<State>(stateNames, object.value(QStringLiteral("state")).toString());
    const auto cents = num::cents(object.value(QStringLiteral("amount")).toString());
    attempt.id = object.value(QStringLiteral("id")).toString();
    attempt.saleId = object.value(QStringLiteral("saleId")).toString();
    if (!state || !cents || attempt.id.isEmpty() || attempt.saleId.isEmpty())
        return std::nullopt;
    attempt.state = *state;
    attempt.cents = *cents;
    attempt.module = object.value(QStringLiteral("module")).toString();
    attempt.isRefund = object.value(QStringLiteral("isRefund")).toBool();
    attempt.reference = object.value(QStringLiteral("reference")).toString();
    attempt.checkGuid = object.value(QStringLiteral("checkGuid")).toString();
    attempt.note = object.value(QStringLiteral("note")).toString();
    attempt.requestedAt = recordTimeOf(object.value(QStringLiteral("requestedAt")));
    attempt.settledAt = recordTimeOf(object.value(QStringLiteral("settledAt")));
    attempt.cashier = object.value(QStringLiteral("cashier")).toString();
    for (const QJsonValue pair : object.value(QStringLiteral("acquirer")).toArray())
        attempt.acquirer.append({pair[0].toString(), pair[1].toString()});
    for (const QJsonValue pair : object.value(QStringLiteral("sale")).toArray())
        attempt.sale.insert(pair[0].toString(), pair[1].toString());
    return attempt;
}

} // namespace

// Rewrites the "payments" text of the sale's own copy. With module "m" and the key rrn=12,
// [{"module":"m"},{"module":"n"}] becomes [{"module":"m","rrn":"12"},{"module":"n"}]; a key the
// entry already has is overwritten. Payments that are missing or not a JSON array come out as [].
SaleMap withApproval(SaleMap sale, const QString &module,
                     const QList<std::pair<QString, QString>> &acquirer) {
    const QString key = QStringLiteral("payments");
    QJsonArray filled;
    for (const QJsonValue payment : QJsonDocument::fromJson(sale.value(key).toUtf8()).array()) {
        QJsonObject entry = payment.toObject();
        if (entry.value(QStringLiteral("module")).toString() == module)
            for (const auto &[name, value] : acquirer)
                entry.insert(name, value);
        filled.append(entry);
    }
    sale.insert(key, QString::fromUtf8(QJsonDocument(filled).toJson(QJsonDocument::Compact)));
    return sale;
}

// An approval stays open until a check guid is attached, so Approved alone does not mean settled;
// this holds for refunds too.
bool CardAttempt::open() const {
    return state == State::Requested || state == State::Unanswered || approvedWithoutCheck();
}

CardLedger::CardLedger(QString folder)
    : m_records(std::move(folder), QStringLiteral("card ledger")) {}

std::optional<CardAttempt> CardLedger::request(const CardRequest &request, const QDateTime &now) {
    CardAttempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attempt.saleId = request.saleId;
    attempt.module = request.module;
    attempt.cents = request.cents;
    attempt.isRefund = request.isRefund;
    attempt.reference = request.reference;
    attempt.cashier = request.cashier;
    attempt.sale = request.sale;
    attempt.requestedAt = now.toUTC();
    // The sale id is tested first, so an attempt without one is never written; fromObject would
    // refuse such a record anyway.
    if (request.saleId.isEmpty() || !m_records.write(attempt.id, toObject(attempt)))
        return std::nullopt;
    return attempt;
}

// False when the record is missing, unreadable or cannot be written. The present state is not
// looked at: a later change simply replaces an earlier one, so the order of the steps is up to the
// callers.
bool CardLedger::update(const QString &id, const std::function<void(CardAttempt &)> &change) {
    std::optional<CardAttempt> found = attempt(id);
    if (!found)
        return false;
    change(*found);
    return m_records.write(id, toObject(*found));
}

bool CardLedger::approve(const QString &id, const QString &reference,
                         const QList<std::pair<QString, QString>> &acquirer, const QDateTime &now) {
    return update(id, [&](CardAttempt &attempt) {
        attempt.state = State::Approved;
        // An empty reference keeps the one given with the request, such as an invoice id known
        // beforehand, which openByReference searches by.
        if (!reference.isEmpty())
            attempt.reference = reference;
        attempt.acquirer = acquirer;
        attempt.settledAt = now.toUTC();
    });
}

bool CardLedger::decline(const QString &id, const QString &reason, const QDateTime &now) {
    return update(id, [&](CardAttempt &attempt) {
        attempt.state = State::Declined;
        attempt.note = reason;
        attempt.settledAt = now.toUTC();
    });
}

// Leaves settledAt alone, since the attempt is still open; a later approve, decline or
// settleByHand closes the question.
bool CardLedger::markUnanswered(const QString &id, const QString &why) {
    return update(id, [&](CardAttempt &attempt) {
        attempt.state = State::Unanswered;
        attempt.note = why;
    });
}

// The state stays Approved; it is the guid being non-empty that takes the attempt out of open().
bool CardLedger::attachCheck(const QString &id, const QString &checkGuid) {
    return update(id, [&](CardAttempt &attempt) { attempt.checkGuid = checkGuid; });
}

void CardLedger::attachCheckToSale(const QString &saleId, const QString &checkGuid) {
    // The loop runs over a list already read, so rewriting records inside it does not disturb it.
    // Attempts of the sale still waiting for an answer are passed over and stay open.
    for (const CardAttempt &attempt : openFor(saleId))
        if (attempt.approvedWithoutCheck())
            attachCheck(attempt.id, checkGuid);
}

bool CardLedger::markRefunded(const QString &id, const QString &note, const QDateTime &now) {
    return update(id, [&](CardAttempt &attempt) {
        attempt.state = State::Refunded;
        attempt.note = note;
        attempt.settledAt = now.toUTC();
    });
}

bool CardLedger::settleByHand(const QString &id, const QString &note, const QDateTime &now) {
    return update(id, [&](CardAttempt &attempt) {
        attempt.state = State::SettledByHand;
        attempt.note = note;
        attempt.settledAt = now.toUTC();
    });
}

std::optional<CardAttempt> CardLedger::attempt(const QString &id) const {
    const std::optional<QJsonObject> record = m_records.read(id);
    return record ? fromObject(*record) : std::nullopt;
}

QList<CardAttempt> CardLedger::attempts() const {
    QList<CardAttempt> list;
    for (const QJsonObject &record : m_records.readAll())
        if (std::optional<CardAttempt> read = fromObject(record))
            list.append(std::move(*read));
    // Stable, so attempts with the same request time keep the order in which the records were
    // read.
    std::stable_sort(list.begin(), list.end(), [](const CardAttempt &a, const CardAttempt &b) {
        return a.requestedAt < b.requestedAt;
    });
    return list;
}

QList<CardAttempt> CardLedger::open() const {
    QList<CardAttempt> list = attempts();
    list.removeIf([](const CardAttempt &attempt) { return !attempt.open(); });
    return list;
}

QList<CardAttempt> CardLedger::openFor(const QString &saleId) const {
    QList<CardAttempt> list = open();
    list.removeIf([&saleId](const CardAttempt &attempt) { return attempt.saleId != saleId; });
    return list;
}

std::optional<CardAttempt> CardLedger::approvedWithoutCheck(const QString &saleId) const {
    for (const CardAttempt &attempt : openFor(saleId))
        if (attempt.approvedWithoutCheck())
            return attempt;
    return std::nullopt;
}

std::optional<CardAttempt> CardLedger::openOtherThan(const QString &saleId, const QString &module,
                                                     std::optional<qint64> cents) const {
    if (saleId.isEmpty())
        return std::nullopt;
    // An amount that is not known (nullopt) equals no attempt's cents, so any open attempt of the
    // sale is then returned. With one open for module "m" at 5000, asking for "m" and 5000 gives
    // nothing, while "m" and 4500 gives that attempt.
    for (const CardAttempt &attempt : openFor(saleId))
        if (attempt.module != module || cents != attempt.cents)
            return attempt;
    return std::nullopt;
}

std::optional<CardAttempt> CardLedger::openByReference(const QString &module,
                                                       const QString &reference) const {
    for (const CardAttempt &attempt : open())
        if (attempt.module == module && attempt.reference == reference)
            return attempt;
    return std::nullopt;
}

// Narrower than open(): an approval waiting for its check has had its answer and does not count.
bool CardLedger::unansweredFor(const QString &saleId) const {
    const QList<CardAttempt> list = openFor(saleId);
    return std::any_of(list.begin(), list.end(), [](const CardAttempt &attempt) {
        return attempt.state == State::Requested || attempt.state == State::Unanswered;
    });
}

void CardLedger::dropSettled(const QDateTime &now, qint64 keepSeconds) {
    for (const CardAttempt &attempt : attempts()) {
        // An attempt without a settling time is aged from its request. The comparison is strict:
        // with the default of 172800 seconds, one exactly that old stays and one a second older
        // goes.
        const QDateTime since = attempt.settledAt.isValid() ? attempt.settledAt : attempt.requestedAt;
        if (!attempt.open() && since.isValid() && since.secsTo(now) > keepSeconds)
            m_records.remove(attempt.id);
    }
}

} // namespace tovira
