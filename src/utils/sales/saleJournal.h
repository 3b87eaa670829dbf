#pragma once
#include "config/orderedMap.h"
#include "models/check.h"
#include "sales/recordFolder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace tovira {

using SaleMap = OrderedMap<QString, QString>;

// The keys a sale map carries for the till alone (never sent: the check is built from its own
// fields): the sale's identity, the register that sent it and the cashier who took it.
namespace saleKeys {
inline QString saleId() {
    return QStringLiteral("sale_id");
}
inline QString registerNo() {
    return QStringLiteral("register_no");
}
inline QString cashier() {
    return QStringLiteral("cashier_name");
}
} // namespace saleKeys

// One sale on its way to the back office, as the journal keeps it.
struct JournalEntry {
    enum class State {
        Sending, // written before the request left; the outcome is not known yet
        Issued,  // the back office issued its check
        Refused, // the back office said no or never issued it: nothing was fiscalised
    };

    QString id;
    QString saleId;     // the sale's identity, kept from its first "Сплатити" to its check
    QString registerNo; // the register's local number as the session knew it
    State state = State::Sending;
    QDateTime sentAt; // UTC, just before the request left
    bool isRefund = false;
    qint64 sumCents = 0; // what the payments come to
    // (pay_code, value in cents) of every payment, in the order sent.
    QList<std::pair<qint64, qint64>> payments;
    SaleMap sale; // the map as sent
    QString guid; // Issued: the check's
    QString fiscalNumber;
    QString reason;      // Refused: why
    QDateTime settledAt; // UTC, when it became Issued or Refused
    // A card paid through an NFC acquiring app: its module; "" for a sale sent to "rro/sale". Such a
    // sale is written when its payment token is issued, before the app takes the card.
    QString acquiringModule;

    bool operator==(const JournalEntry &) const = default;
};

// The till's record of the sales it sent: one small file per sale in its own folder, written before
// the request leaves and again when the outcome is known, so that a sale whose answer was lost (the
// program stopped, the connection broke) is looked up rather than sent twice or forgotten. Card
// money has a ledger of its own (CardLedger).
class SaleJournal {
public:
    explicit SaleJournal(QString folder);

    const QString &folder() const { return m_records.folder(); }
    quint64 revision() const { return m_records.revision(); }

    // A new "sending" entry for the sale map about to be sent; nothing when it cannot be written
    // (or the map names no sale), and then the sale must not be sent.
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
    // The entries of this sale whose outcome is still not known.
    QList<JournalEntry> unresolvedFor(const QString &saleId) const;
    // The sale's entry sent straight to "rro/sale" whose outcome is still not known: an acquiring
    // app's sale is its card flow's to settle.
    std::optional<JournalEntry> unresolvedDirect(const QString &saleId) const;
    // The checks the journal already knows as issued: a lookup never takes one of them for another sale.
    QStringList issuedGuids() const;

    // Drops the issued and refused entries settled more than `keepSeconds` ago; one still sending
    // always stays.
    void dropSettled(const QDateTime &now = QDateTime::currentDateTimeUtc(), qint64 keepSeconds = 2 * 86400);

private:
    bool write(const JournalEntry &entry) const;

    RecordFolder m_records;
};

// The acquirer keys a card payment entry gets from the terminal's approval.
const QStringList &acquirerKeys();
// One payment of a sale map's "payments" text, as the till counts it.
struct SalePayment {
    qint64 code = 0;  // pay_code
    qint64 cents = 0; // value
    QString module;   // the payment type's acquiring module; "" for a plain one
};

// Every payment of a "payments" text, in the order sent; nothing when one cannot be read.
std::optional<QList<SalePayment>> salePayments(const QString &paymentsJson);

// The payments of a sale map's "payments" text as (pay_code, value in cents); nothing when unreadable.
std::optional<QList<std::pair<qint64, qint64>>> paymentCents(const QString &paymentsJson);

// The amount of the sale's payment by the acquiring `module`; nothing when it has none or it cannot
// be read.
std::optional<qint64> cardCents(const SaleMap &sale, const QString &module);

} // namespace tovira
