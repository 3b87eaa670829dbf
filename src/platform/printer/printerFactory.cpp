/*
 * Turns the printer settings into a ready PrinterSetup or an error text that names the setting at
 * fault. The overload taking Settings checks the drawer settings first, then hands the target and
 * profile name to the other overload, which looks up the profile, picks a link by how the target
 * begins and wraps both in an EscPosPrinter. Helpers report failure through an `error` string
 * beside an empty result, and nothing here opens a connection or a file.
 */
#include "platform/printer/printerFactory.h"

#include "platform/printer/escPosPrinter.h"
#include "platform/printer/printerProfiles.h"
#include "settings/settings.h"

#include <QUrl>

namespace tovira {

namespace {

struct LinkChoice {
    std::unique_ptr<PrinterLink> link;
    QString error;
};

QString knownProfiles() {
    QStringList names;
    for (const PrinterProfile &profile : printerProfiles())
        names << profile.name;
    return names.join(QStringLiteral(", "));
}

// QUrl::port() gives -1 when the target has no port, so `port <= 0` refuses both a missing port
// and port 0. Even a lone slash after the port counts as a path and is refused.
LinkChoice tcpLink(const QString &target, const PrinterProfile &profile, PrinterTimeLimits limits) {
    const QUrl url(target, QUrl::StrictMode);
    const int port = url.port();
    if (!url.isValid() || url.host().isEmpty() || port <= 0 || !url.path().isEmpty())
        return {nullptr, QStringLiteral("TOVIRA_PRINTER %1 is not tcp://host:port").arg(target)};
    return {std::make_unique<TcpPrinterLink>(url.host(), quint16(port), profile.answersStatus, limits), {}};
}

LinkChoice chooseLink(const QString &target, const PrinterProfile &profile, PrinterTimeLimits limits) {
    if (target.startsWith(QLatin1String("tcp://")))
        return tcpLink(target, profile, limits);
    if (target.startsWith(QLatin1String("file:"))) {
        const QUrl url(target);
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (path.isEmpty())
            return {nullptr, QStringLiteral("TOVIRA_PRINTER %1 names no file").arg(target)};
        return {std::make_unique<FilePrinterLink>(path), {}};
    }
    if (target.startsWith(QLatin1Char('/')))
        return {std::make_unique<DevicePrinterLink>(target, limits), {}};
    return {nullptr,
            QStringLiteral("TOVIRA_PRINTER must be tcp://host:port, a device path such as /dev/usb/lp0 "
                           "or file:/path, not %1")
                .arg(target)};
}

struct DrawerChoice {
    std::optional<DrawerPin> pin;
    QString error;
};

DrawerChoice chooseDrawer(const QString &onOff, const QString &pinText) {
    const QString drawer = onOff.trimmed();
    // Neither a pin nor an error means no drawer. The pin text is not looked at here, so a wrong
    // pin goes unreported while the drawer is off.
    if (drawer == QLatin1String("off") || drawer.isEmpty())
        return {};
    if (drawer != QLatin1String("on"))
        return {std::nullopt, QStringLiteral("TOVIRA_CASH_DRAWER must be on or off, not %1").arg(onOff)};
    const QString pin = pinText.trimmed();
    if (pin == QLatin1String("2"))
        return {DrawerPin::Pin2, {}};
    if (pin == QLatin1String("5"))
        return {DrawerPin::Pin5, {}};
    return {std::nullopt, QStringLiteral("TOVIRA_CASH_DRAWER_PIN must be 2 or 5, not %1").arg(pinText)};
}

} // namespace

PrinterSetup makeReceiptPrinter(const QString &target, const QString &profileName, PrinterTimeLimits limits) {
    const QString trimmed = target.trimmed();
    // An empty setup without an error means no printer was asked for; the overload below relies on
    // that to tell it from a failed one. The profile name is not checked in this case.
    if (trimmed.isEmpty())
        return {};
    const auto profile = findPrinterProfile(profileName);
    if (!profile) {
        return {
            nullptr,
            QStringLiteral("TOVIRA_PRINTER_PROFILE %1 is not one of: %2").arg(profileName, knownProfiles()),
            std::nullopt};
    }
    LinkChoice choice = chooseLink(trimmed, *profile, limits);
    if (!choice.link)
        return {nullptr, choice.error, std::nullopt};
    return {std::make_unique<EscPosPrinter>(*profile, std::move(choice.link)), {}, std::nullopt};
}

PrinterSetup makeReceiptPrinter(const Settings &settings) {
    const DrawerChoice drawer = chooseDrawer(settings.cashDrawer, settings.cashDrawerPin);
    if (!drawer.error.isEmpty())
        return {nullptr, drawer.error, std::nullopt};
    PrinterSetup setup = makeReceiptPrinter(settings.printer, settings.printerProfile);
    // A printer setting that failed keeps its own error; this one is for a drawer that is on while
    // the target is empty.
    if (drawer.pin && setup.error.isEmpty() && !setup.printer)
        return {nullptr,
                QStringLiteral("TOVIRA_CASH_DRAWER is on, but TOVIRA_PRINTER names no printer to kick it"),
                std::nullopt};
    setup.drawer = drawer.pin;
    return setup;
}

} // namespace tovira
