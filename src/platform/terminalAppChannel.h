#pragma once
#include "platform/terminalAppLines.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QLocalSocket;

namespace tovira {

class PendingHostReply;

// The calls across the bridge to the host application that starts the acquiring apps.
namespace terminalApp {
// Calls to the host.
inline constexpr QLatin1String startTerminalApp{"startTerminalApp"};
inline constexpr QLatin1String checkTapXPhoneApp{"checkTapXPhoneApp"};
inline constexpr QLatin1String startTapXPhoneApp{"startTapXPhoneApp"};
// Calls from the host, each with one JSON text.
inline constexpr QLatin1String terminalActivityResult{"terminalActivityResult"};
inline constexpr QLatin1String checkTapXPhoneResult{"checkTapXPhoneResult"};
inline constexpr QLatin1String paymentTapXPhoneResult{"paymentTapXPhoneResult"};
// The argument of an app's start that names its invoice, echoed by the app's outcome.
inline constexpr QLatin1String invoiceArgument{"invoice"};
} // namespace terminalApp

// Whether the host took a call; a failure carries the message to show.
class ChannelResult {
public:
    ChannelResult() = default; // taken
    static ChannelResult success() { return ChannelResult(); }
    // The call never reached the host, or the host refused it: no app was started.
    static ChannelResult failure(QString message) { return ChannelResult(std::move(message), false); }
    // The call was written and its reply never came: the host may have started the app all the same.
    static ChannelResult unknown(QString message) { return ChannelResult(std::move(message), true); }
    bool ok() const { return !m_failure.has_value(); }
    bool mayHaveStarted() const { return m_mayHaveStarted; }
    QString message() const { return m_failure.value_or(QString()); }

private:
    ChannelResult(QString message, bool mayHaveStarted)
        : m_failure(std::move(message))
        , m_mayHaveStarted(mayHaveStarted) {}
    std::optional<QString> m_failure;
    bool m_mayHaveStarted = false;
};

// The method channel to the host application's terminal-app bridge. Calls out are awaited for the
// host's word that it took them; the apps' outcomes come back later as hostCalled. A call that starts
// an app names the invoice it pays, and the app's outcome names it again, so that an outcome is only
// ever applied to the payment it belongs to.
class TerminalAppChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<ChannelResult> invokeMethod(QString method, ChannelArguments arguments) = 0;

    // `invoice` names the payment (never the token itself, which is a secret).
    QCoro::Task<ChannelResult> startTerminalApp(const QString &terminalToken, const QString &invoice);
    QCoro::Task<ChannelResult> checkTapXPhoneApp(const std::optional<QString> &connectionToken);
    QCoro::Task<ChannelResult> startTapXPhoneApp(const QString &terminalToken,
                                                 const std::optional<QString> &connectionToken,
                                                 const QString &invoice);

signals:
    // A call from the host with its argument exactly as sent (decoding it is the handler's business)
    // and the invoice it names, "" when it names none.
    void hostCalled(const QString &method, const QString &argument, const QString &invoice);
};

// Speaks the line protocol of terminalAppLines.h to a host process over a local socket. Connects on
// the first call and again on the next call after the host went away.
class LocalSocketTerminalAppChannel final : public TerminalAppChannel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultReplyLimit{10000};

    explicit LocalSocketTerminalAppChannel(QString socketName,
                                           std::chrono::milliseconds replyLimit = defaultReplyLimit,
                                           QObject *parent = nullptr);
    ~LocalSocketTerminalAppChannel() override;

    QCoro::Task<ChannelResult> invokeMethod(QString method, ChannelArguments arguments) override;

    // The failures' messages, shown to the cashier.
    QString hostNotRunningMessage() const;
    static QString linkBrokenMessage();
    static QString noReplyMessage();

private:
    QCoro::Task<bool> connectedToHost();
    void readAvailable();
    void takeLine(QByteArrayView line);
    void settle(const terminalAppLines::Reply &reply);
    void losePending(const QString &message);

    QString m_socketName;
    std::chrono::milliseconds m_replyLimit;
    QLocalSocket *m_socket;
    QByteArray m_buffer;
    bool m_skippingLongLine = false;
    qint64 m_lastId = 0;
    QHash<qint64, PendingHostReply *> m_pending; // owned by the awaiting calls
};

// Records every call and plays calls from the host.
class FakeTerminalAppChannel final : public TerminalAppChannel {
    Q_OBJECT
public:
    struct Call {
        QString method;
        ChannelArguments arguments;
        bool operator==(const Call &) const = default;
    };

    using TerminalAppChannel::TerminalAppChannel;
    QCoro::Task<ChannelResult> invokeMethod(QString method, ChannelArguments arguments) override;
    // A call from the host naming `invoice`; by default the invoice of the last app started.
    void playHostCall(const QString &method, const QString &argument,
                      const std::optional<QString> &invoice = std::nullopt);
    QString lastInvoice() const;

    QList<Call> calls;
    std::optional<QString> failure; // while set, every call is recorded and fails with this message
    bool repliesLost = false;       // while set (and no failure), every call is written and never answered
};

} // namespace tovira
