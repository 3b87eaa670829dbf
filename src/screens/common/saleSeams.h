#pragma once
#include "config/saleMap.h"
#include "models/check.h"
#include "platform/receiptPrinter.h"
#include "receipt/shiftReport.h"
#include "sales/cardLedger.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

namespace tovira {

// The card payments of the acquiring modules ("pos_terminal_privat", "nfc_privat_acquiring",
// "nfc_mono_acquiring"): the card is paid first, its acquirer keys go into the card's payment entry
// and the sale is then submitted. Each flow tells the cashier itself what went wrong.
class AcquiringFlows {
public:
    virtual ~AcquiringFlows() = default;
    // Whether this till can take a card payment of `module`.
    virtual bool takes(const QString &module) const = 0;
    // The check issued for the sale after the card payment of `module`, or nothing.
    virtual QCoro::Task<std::optional<Check>> pay(QString module, SaleMap sale) = 0;
    // The signed-in user has been loaded (their payment types are in the cache): a flow that keeps
    // links to its devices sets them up here.
    virtual void userLoaded() {}
    // Whether an approved card request of `module` can be given back on its device.
    virtual bool refundsOnDevice(const QString &module) const {
        Q_UNUSED(module);
        return false;
    }
    // Gives the money of an approved card request back on its device and records it in the card
    // ledger: nothing when it was given back, else why not (told to the cashier by the caller).
    virtual QCoro::Task<std::optional<QString>> refundApproval(CardAttempt attempt) {
        Q_UNUSED(attempt);
        co_return noDeviceRefund();
    }
    // What the vendor's reference of a card request of `module` is called where the shop sees it.
    virtual QString referenceName(const QString &module) const {
        Q_UNUSED(module);
        return invoiceName();
    }
    static QString invoiceName() { return QStringLiteral("Рахунок"); }
    static QString noDeviceRefund() {
        return QStringLiteral("Повернення на пристрої для цієї оплати недоступне.");
    }
    // The screen the next pay() is called from. A flow whose card is paid after pay() has returned
    // (the NFC apps) finishes the sale on that screen while it is still open; others ignore it.
    virtual void payingFrom(QObject *screen) { Q_UNUSED(screen); }
};

// Records each hand-over and answers `answer`.
class RecordingAcquiringFlows final : public AcquiringFlows {
public:
    bool takes(const QString &) const override { return true; }
    QCoro::Task<std::optional<Check>> pay(QString module, SaleMap sale) override {
        calls.append({module, sale});
        co_return answer;
    }
    QList<std::pair<QString, SaleMap>> calls;
    std::optional<Check> answer;
};

// The flows of the acquiring modules this till has, each under its module's name.
class AcquiringModules final : public AcquiringFlows {
public:
    // `flow` must outlive this object.
    void add(const QString &module, AcquiringFlows &flow) { m_flows.insert(module, &flow); }
    bool takes(const QString &module) const override { return m_flows.contains(module); }
    void payingFrom(QObject *screen) override {
        for (AcquiringFlows *flow : std::as_const(m_flows))
            flow->payingFrom(screen);
    }
    QCoro::Task<std::optional<Check>> pay(QString module, SaleMap sale) override {
        AcquiringFlows *flow = m_flows.value(module);
        if (!flow)
            co_return std::nullopt;
        co_return co_await flow->pay(std::move(module), std::move(sale));
    }
    bool refundsOnDevice(const QString &module) const override {
        const AcquiringFlows *flow = m_flows.value(module);
        return flow && flow->refundsOnDevice(module);
    }
    QString referenceName(const QString &module) const override {
        const AcquiringFlows *flow = m_flows.value(module);
        return flow ? flow->referenceName(module) : AcquiringFlows::referenceName(module);
    }
    QCoro::Task<std::optional<QString>> refundApproval(CardAttempt attempt) override {
        AcquiringFlows *flow = m_flows.value(attempt.module);
        if (!flow)
            co_return noDeviceRefund();
        co_return co_await flow->refundApproval(std::move(attempt));
    }

    // Each flow once, however many modules it serves.
    void userLoaded() override {
        QList<AcquiringFlows *> told;
        for (AcquiringFlows *flow : std::as_const(m_flows))
            if (!told.contains(flow)) {
                told.append(flow);
                flow->userLoaded();
            }
    }

private:
    QHash<QString, AcquiringFlows *> m_flows;
};

// The shop's receipt printer as the screens use it: the receipt of an issued check, the shift's
// reports and the cash drawer behind the printer.
class ReceiptPrinting {
public:
    virtual ~ReceiptPrinting() = default;
    // Prints the receipt of the check; ends when the printer has taken the last operation.
    virtual QCoro::Task<> printReceipt(Check check) = 0;
    // Prints the shift's X or Z report and answers how it went; the caller tells the cashier.
    virtual QCoro::Task<PrintResult> printShiftReport(ShiftReport report) = 0;
    // Whether a cash drawer is set up behind the printer.
    virtual bool hasDrawer() const = 0;
    // Kicks the cash drawer open; without one set up, nothing happens and the answer is done.
    virtual QCoro::Task<PrintResult> openDrawer() = 0;
};

// Records what it is asked to print and the drawer kicks; a report or kick fails with `failure` when set.
class RecordingReceiptPrinting final : public ReceiptPrinting {
public:
    QCoro::Task<> printReceipt(Check check) override {
        printed.append(std::move(check));
        co_return;
    }
    QCoro::Task<PrintResult> printShiftReport(ShiftReport report) override {
        reports.append(std::move(report));
        co_return answer();
    }
    bool hasDrawer() const override { return drawer; }
    QCoro::Task<PrintResult> openDrawer() override {
        drawerKicks += drawer ? 1 : 0;
        co_return answer();
    }
    QList<Check> printed;
    QList<ShiftReport> reports;
    bool drawer = false;
    int drawerKicks = 0;
    QString failure;

private:
    PrintResult answer() const {
        return failure.isEmpty() ? PrintResult::done() : PrintResult::failed(failure);
    }
};

} // namespace tovira
