#pragma once
#include "common/saleSeams.h"
#include "jsonTerminal/terminalClient.h"
#include "sales/cardLedger.h"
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
// approval's acquirer keys go into the card's payment entry, and the sale is submitted. Every request
// is in the card ledger before it leaves, named by the sale's id; an approval stays open there until
// a check carries it, so the same sale paid again is submitted with that approval instead of charging
// the card twice, and no other sale ever gets it. It also keeps the standing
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
    bool refundsOnDevice(const QString &module) const override { return takes(module); }
    QString referenceName(const QString &) const override { return QStringLiteral("RRN"); }
    QCoro::Task<std::optional<QString>> refundApproval(CardAttempt approval) override;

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
    QCoro::Task<std::optional<CardAttempt>> chargeCard(SaleMap sale);
    QCoro::Task<std::optional<ResolvedAnswer>> askTerminal(const PosTerminalSettings &terminal,
                                                           boost::json::object request);
    std::optional<CardAttempt> journalRequest(const SaleMap &sale, qint64 cents);
    // The request approved; a refusal or an unreadable answer told to the cashier.
    std::optional<CardAttempt> takeAnswer(const ResolvedAnswer &answer, CardAttempt request);
    QCoro::Task<std::optional<Check>> submitCharged(const CardAttempt &approval);
    void failExchange(const QString &error);
    void say(const QString &title, const QString &message);

    AppContext &m_context;
    TerminalBridge &m_bridge;
    TerminalLimits m_limits;
    std::unique_ptr<TerminalClient> m_standing;
    std::unique_ptr<TerminalClient> m_paymentLink;
};

} // namespace tovira
