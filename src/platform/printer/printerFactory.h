#pragma once
#include "platform/printer/printerLinks.h"
#include "platform/receiptPrinter.h"

#include <QString>
#include <memory>
#include <optional>

namespace tovira {

struct Settings;

// The configured printer, or none (`printer` empty) when no printer is set; `error` says what is
// wrong with a setting that names no usable printer.
struct PrinterSetup {
    std::unique_ptr<ReceiptPrinter> printer;
    QString error;
    // The pin of the cash drawer behind the printer; nothing when no drawer is set up.
    std::optional<DrawerPin> drawer;
};

// `target`: empty for no printer, tcp://host:port, a device path such as /dev/usb/lp0, or file:/path.
PrinterSetup makeReceiptPrinter(const QString &target, const QString &profileName,
                                PrinterTimeLimits limits = {});
// With the cash drawer of TOVIRA_CASH_DRAWER ("on"/"off") and TOVIRA_CASH_DRAWER_PIN ("2"/"5"); a
// drawer without a printer is an error, as is any other value.
PrinterSetup makeReceiptPrinter(const Settings &settings);

} // namespace tovira
