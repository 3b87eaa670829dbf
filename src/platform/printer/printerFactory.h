#pragma once
#include "platform/printer/printerLinks.h"
#include "platform/receiptPrinter.h"

#include <QString>
#include <memory>

namespace tovira {

struct Settings;

// The configured printer, or none (`printer` empty) when no printer is set; `error` says what is
// wrong with a setting that names no usable printer.
struct PrinterSetup {
    std::unique_ptr<ReceiptPrinter> printer;
    QString error;
};

// `target`: empty for no printer, tcp://host:port, a device path such as /dev/usb/lp0, or file:/path.
PrinterSetup makeReceiptPrinter(const QString &target, const QString &profileName,
                                PrinterTimeLimits limits = {});
PrinterSetup makeReceiptPrinter(const Settings &settings);

} // namespace tovira
