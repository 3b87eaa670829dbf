#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tovira {

struct AppContext;

// One payment the shop still has to settle, whichever record holds it.
struct OpenItem {
    enum class Kind {
        Sale,           // a sale sent to the back office whose outcome is not known
        CardApproved,   // a card charged and no check carries it
        CardUnanswered, // a card request whose answer never came: it may have been charged
        Deposit,        // cash put in whose answer was lost
        Withdrawal,     // cash taken out whose answer was lost
    };
    Kind kind = Kind::Sale;
    QString id; // the sale journal's entry, the card ledger's request or the cash journal's entry
    QString saleId;
    QDateTime at; // UTC
    QString cashier;
    qint64 cents = 0;
    bool isRefund = false;
    QStringList goods; // "name × quantity" of each line
    QString reference; // the vendor's: RRN, invoice
    QString module;    // the card's acquiring module
};

// Everything still open in the sale journal, the card ledger and the cash journal, oldest first.
QList<OpenItem> openItems(const AppContext &context);
// How many there are: the drawer's badge.
int openItemsCount(const AppContext &context);

} // namespace tovira
