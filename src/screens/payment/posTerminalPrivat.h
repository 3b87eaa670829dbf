#pragma once
#include "common/saleSeams.h"
#include "jsonTerminal/terminalClient.h"
#include "sales/saleJournal.h"
#include "sales/saleSubmission.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tovira {

struct AppContext;
class CatalogueCache;
struct Settings;
class TerminalBridge;

// Where the card terminal listens.
struct PosTerminalSettings {
    QString ip;
    quint16 port = 0;

    bool operator==(const PosTerminalSettings &) const = default;
};

// The terminal of the settings when the user has a payment type of the module "pos_terminal_privat";
// nothing otherwise.
std::optional<PosTerminalSettings> posTerminalPrivatSettings(const CatalogueCache &catalogue,
                                                             const Settings &settings);

// The card payment on the bank's POS terminal: the card amount is charged on the terminal, the
// approval's acquirer keys go into the card's payment entry, and the sale is submitted. An approval
// is kept in the sale journal until a check is issued for it, so a failed sale paid again is
// submitted with the same approval instead of charging the card twice. It also keeps the standing
// link that local programs reach through the WebSocket bridge. Lives as long as the program.
class PosTerminalPrivat final : public QObject, public AcquiringFlows {
public:
    static QString moduleName() { return QStringLiteral("pos_terminal_privat"); }

    // `bridge` must outlive this object; `limits` shorten the link's waits in tests.
    PosTerminalPrivat(AppContext &context, TerminalBridge &bridge, TerminalLimits limits = {});
    ~PosTerminalPrivat() override;

    bool takes(const QString &module) const override { return module == moduleName(); }
    QCoro::Task<std::optional<Check>> pay(QString module, SaleMap sale) override;
    void userLoaded() override { initPosTerminalPrivet(); }

    // After the user was loaded: a new standing link to the user's terminal, served by the bridge
    // (started if it does not run yet). Nothing when the user has no such payment type.
    void initPosTerminalPrivet();
    // Charges the card (or takes the open charge of this very sale), then submits the sale. The
    // issued check, or nothing once the cashier has been told why.
    QCoro::Task<std::optional<Check>> startPosTerminalPrivat(SaleMap sale);

    TerminalClient *standingLink() const { return m_standing.get(); }
    // The link of the last card payment; closed once its exchange ended.
    TerminalClient *paymentLink() const { return m_paymentLink.get(); }

private:
    struct Charge {
        SaleMap sale; // with the acquirer keys in the card entries
        QString rrn;
        QString entryId; // the journal's "charged" entry ("" when it could not be written)
    };

    QCoro::Task<std::optional<Charge>> chargeCard(SaleMap sale);
    QCoro::Task<std::optional<QString>> askTerminal(const PosTerminalSettings &terminal,
                                                    boost::json::object request);
    bool lastRequestUnanswered(const SaleMap &sale) const;
    std::optional<QString> journalRequest(const SaleMap &sale, qint64 cardCents);
    // The approval as a charge; a refusal or an unreadable answer told to the cashier.
    std::optional<Charge> takeAnswer(const QString &answer, SaleMap sale, const QString &requestId);
    Charge keepCharge(SaleMap sale, const QString &rrn, const QString &requestId);
    QCoro::Task<std::optional<Check>> submitCharged(const Charge &charge);
    QCoro::Task<std::optional<Check>> lookUpLost(const Charge &charge, const QString &entryId);
    // Looks a sale with this charge up among the day's checks; says so when it cannot.
    QCoro::Task<SaleResolution> lookUp(const Charge &charge, const JournalEntry &entry);
    std::optional<Check> issued(const Charge &charge, Check check);
    void failExchange(const QString &error);
    void say(const QString &title, const QString &message);

    AppContext &m_context;
    TerminalBridge &m_bridge;
    TerminalLimits m_limits;
    std::unique_ptr<TerminalClient> m_standing;
    std::unique_ptr<TerminalClient> m_paymentLink;
};

} // namespace tovira
