#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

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
    QStringList goods;        // "name × quantity" of each line
    QString reference;        // the vendor's: RRN, invoice
    QString module;           // the card's acquiring module
    bool saleSending = false; // its sale has an entry in the sale journal whose outcome is not known
};

// Everything still open in the sale journal, the card ledger and the cash journal, oldest first.
QList<OpenItem> openItems(const AppContext &context);
// How many there are: the drawer's badge. Read again only when one of the records was written since.
class OpenItemsCount {
public:
    int of(const AppContext &context);

private:
    std::array<quint64, 3> m_revisions{};
    std::optional<int> m_count;
};

} // namespace tovira
