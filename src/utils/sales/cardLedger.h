#pragma once
#include "config/orderedMap.h"
#include "sales/recordFolder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace tovira {

using SaleMap = OrderedMap<QString, QString>;

// One request for card money to a terminal or an acquiring app, whatever its vendor.
struct CardAttempt {
    enum class State {
        Requested,     // written before the request left; no answer yet
        Approved,      // the card was charged (or refunded, for a refund sale)
        Declined,      // the vendor said no: nothing moved
        Unanswered,    // the answer was lost: the card may have been charged
        Refunded,      // an approval given back on the terminal
        SettledByHand, // the shop checked it against the vendor's own report
    };

    QString id;
    QString saleId;
    QString module; // the payment type's acquiring module
    qint64 cents = 0;
    bool isRefund = false; // money back to a card
    State state = State::Requested;
    // The vendor's own name for it: the RRN of a terminal's approval, the invoice of an acquiring app.
    QString reference;
    // The payment entry's keys the approval filled, in their order.
    QList<std::pair<QString, QString>> acquirer;
    QString checkGuid;     // the check the approval went out on
    QString note;          // why it was declined, refunded or settled by hand
    QDateTime requestedAt; // UTC
    QDateTime settledAt;   // UTC
    QString cashier;
    SaleMap sale; // the sale as the card was asked for it

    // Still the shop's to settle: no answer yet, an answer lost, or money taken without a check.
    bool open() const;
    // An approval no check carries yet.
    bool approvedWithoutCheck() const { return state == State::Approved && checkGuid.isEmpty(); }

    bool operator==(const CardAttempt &) const = default;
};

// What a new card request is for.
struct CardRequest {
    QString saleId;
    QString module;
    qint64 cents = 0;
    bool isRefund = false;
    QString reference; // known before the card is taken (an invoice); "" otherwise
    QString cashier;
    SaleMap sale;
};

// The sale with the approval's acquirer keys in the payment entries of `module`.
SaleMap withApproval(SaleMap sale, const QString &module, const QList<std::pair<QString, QString>> &acquirer);

// The till's record of every card request: one small file per request in a folder of its own,
// written before the request leaves and again when its answer comes, so that a card charged
// without a check is never forgotten nor charged twice, whichever vendor took it.
class CardLedger {
public:
    explicit CardLedger(QString folder);

    const QString &folder() const { return m_records.folder(); }
    quint64 revision() const { return m_records.revision(); }

    // The request as written; nothing when it cannot be written, and then it must not be sent.
    std::optional<CardAttempt> request(const CardRequest &request,
                                       const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool approve(const QString &id, const QString &reference,
                 const QList<std::pair<QString, QString>> &acquirer,
                 const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool decline(const QString &id, const QString &reason,
                 const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool markUnanswered(const QString &id, const QString &why);
    bool attachCheck(const QString &id, const QString &checkGuid);
    // The sale's check was found: its approvals that no check carried are on it.
    void attachCheckToSale(const QString &saleId, const QString &checkGuid);
    bool markRefunded(const QString &id, const QString &note,
                      const QDateTime &now = QDateTime::currentDateTimeUtc());
    bool settleByHand(const QString &id, const QString &note,
                      const QDateTime &now = QDateTime::currentDateTimeUtc());

    std::optional<CardAttempt> attempt(const QString &id) const;
    // Every readable attempt, oldest first.
    QList<CardAttempt> attempts() const;
    // The attempts still the shop's to settle, oldest first.
    QList<CardAttempt> open() const;
    QList<CardAttempt> openFor(const QString &saleId) const;
    // The sale's approval that no check carries yet.
    std::optional<CardAttempt> approvedWithoutCheck(const QString &saleId) const;
    // An open attempt of the sale that a payment by `module` for `cents` would not carry on (another
    // module or another amount): paying the sale that way could take its money twice.
    std::optional<CardAttempt> openOtherThan(const QString &saleId, const QString &module,
                                             std::optional<qint64> cents) const;
    // The open request of `module` whose vendor's reference is `reference`.
    std::optional<CardAttempt> openByReference(const QString &module, const QString &reference) const;
    // Whether a request of this sale went out and its answer never came.
    bool unansweredFor(const QString &saleId) const;

    // Drops the settled attempts older than `keepSeconds`; an open one always stays.
    void dropSettled(const QDateTime &now = QDateTime::currentDateTimeUtc(), qint64 keepSeconds = 2 * 86400);

private:
    bool update(const QString &id, const std::function<void(CardAttempt &)> &change);

    RecordFolder m_records;
};

} // namespace tovira
