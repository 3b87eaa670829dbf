#pragma once
#include "check.h"
#include "saleMap.h"

#include <QCoroTask>
#include <QList>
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
    // The check issued for the sale after the card payment of `module`, or nothing.
    virtual QCoro::Task<std::optional<Check>> pay(QString module, SaleMap sale) = 0;
};

// Records each hand-over and answers `answer`.
class RecordingAcquiringFlows final : public AcquiringFlows {
public:
    QCoro::Task<std::optional<Check>> pay(QString module, SaleMap sale) override {
        calls.append({module, sale});
        co_return answer;
    }
    QList<std::pair<QString, SaleMap>> calls;
    std::optional<Check> answer;
};

// The receipt of an issued check on the shop's receipt printer.
class ReceiptPrinting {
public:
    virtual ~ReceiptPrinting() = default;
    // Prints the receipt of the check; ends when the printer has taken the last operation.
    virtual QCoro::Task<> printReceipt(Check check) = 0;
};

class RecordingReceiptPrinting final : public ReceiptPrinting {
public:
    QCoro::Task<> printReceipt(Check check) override {
        printed.append(std::move(check));
        co_return;
    }
    QList<Check> printed;
};

} // namespace tovira
