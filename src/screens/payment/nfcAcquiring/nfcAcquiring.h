#pragma once
#include "common/appContext.h"
#include "common/saleSeams.h"
#include "config/saleMap.h"
#include "models/check.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace tovira {

struct AppOutcome;
class ChannelResult;
class Preferences;
class TerminalAppChannel;
class ToviraAPI;

// The card payments through the NFC acquiring apps on the device: PrivatBank's terminal app
// ("nfc_privat_acquiring") and monobank's TapXPhone ("nfc_mono_acquiring"). pay() asks the back
// office for the sale's payment token and hands it to the app through the host channel; the app's
// result comes later as a call from the host, which this object handles for as long as the program
// runs, whether or not the payment screen is still open. A paid card always gets its check: the
// sale is in the journal from the moment its token is issued, and the check is fetched and recorded
// even when the cashier has left the payment screen.
//
// One payment is in flight at a time; a new pay() replaces it. Paying the same sale again while its
// app has not answered asks the back office first: a paid card gets its check, an unpaid one is
// told to the cashier and the press after starts anew (the journal keeps the first one open).
// Every app is started for one invoice and its outcome names that invoice again: an outcome is applied
// only to the payment in flight of that invoice. One that names another invoice (a replaced app's
// late word) is written on that invoice's card request; one that names none, or an invoice the ledger
// does not know, is logged and, when it may mean money, kept in the ledger for the shop to settle.
// A start whose reply from the host never came may have started the app: the request stays open.
class NfcAcquiring final : public QObject, public AcquiringFlows {
    Q_OBJECT
public:
    static constexpr QLatin1String privatModule{"nfc_privat_acquiring"};
    static constexpr QLatin1String monoModule{"nfc_mono_acquiring"};

    NfcAcquiring(AppContext &context, TerminalAppChannel &channel, QObject *parent = nullptr);

    bool takes(const QString &module) const override;
    // Starts the app; gives nothing, as the check comes with the app's result.
    QCoro::Task<std::optional<Check>> pay(QString module, SaleMap sale) override;
    void payingFrom(QObject *screen) override { m_nextScreen = screen; }

    // The handling of one call from the host, ended when its follow-up requests have.
    QCoro::Task<> handleHostCall(QString method, QString argument, QString invoice);

    // Whether a payment waits for the app or for its check.
    bool inFlight() const { return m_flight.has_value(); }

signals:
    // A call from the host has been handled to its end (tests wait for it).
    void hostCallHandled(const QString &method);

private:
    enum class Stage {
        Starting,        // asking for the token, starting the app
        CheckingDevice,  // TapXPhone checks the device: "checkTapXPhoneResult" awaited
        AwaitingPayment, // the app takes the card: its payment result awaited
        Settling,        // binding the device or fetching the check
        CheckOwed,       // paid, but the check could not be fetched: asked again at the next pay()
                         // of the same sale or the app's next word
    };
    struct Flight {
        quint64 serial = 0;
        QString module;
        SaleMap sale;
        QPointer<QObject> screen;
        Stage stage = Stage::Starting;
        QString token;     // the terminal token: the payment token of the sale
        QString invoice;   // what the ledger and the host call the invoice: a digest of the token
        QString entryId;   // its journal entry, once the token is issued
        QString attemptId; // its card request in the ledger, once the token is issued
        bool saleMovedOn = false;
    };

    struct CheckAnswer {
        std::optional<Check> check;
        QString reason; // the back-office client's last error when no check came
    };

    QCoro::Task<> startTerminalApp(quint64 serial);
    QCoro::Task<> startTapXPhoneApp(quint64 serial, std::optional<QString> connectionToken);
    QCoro::Task<bool> networkUp(quint64 serial);
    QCoro::Task<bool> tokenIssued(quint64 serial);
    void appStarted(quint64 serial, const ChannelResult &started);
    bool deviceBound() const;
    Preferences *preferences() const;

    bool awaits(const QString &method, const QString &invoice) const;
    void keepStrayResult(const QString &method, const QString &invoice, const AppOutcome &outcome);
    QCoro::Task<> actOn(quint64 serial, AppOutcome outcome);
    QCoro::Task<> unreadablePayment(quint64 serial, QString title, QString text);
    QCoro::Task<> fetchCheck(quint64 serial);
    QCoro::Task<> bindDevice(quint64 serial, QString merchantDeviceId);
    static QCoro::Task<CheckAnswer> askForCheck(ToviraAPI &api, QString module, QString token);
    bool anotherSalesCheck(const Check &check) const;
    void handleCheck(quint64 serial, const CheckAnswer &answer);
    void presentCheck(const Flight &done, const Check &check);

    Flight *flight(quint64 serial);
    void fail(const QString &title, const QString &text, bool nothingPaid);
    bool recordRequest(Flight &flight);
    void recordPaid(const Flight &flight, const QString &checkGuid);
    void endFlight();
    QObject *dialogContext() const;

    AppContext &m_context;
    TerminalAppChannel &m_channel;
    QPointer<QObject> m_nextScreen;
    std::optional<Flight> m_flight;
    quint64 m_lastSerial = 0;
};

} // namespace tovira
