#pragma once
#include "settings/settings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovira {

// How the receipt printer is reached, as the shop picks it on "Пристрої".
enum class PrinterLinkKind { None, Network, Usb, File };

// The counter's devices as the shop typed them on "Пристрої", before they are checked.
struct DeviceForm {
    PrinterLinkKind printerKind = PrinterLinkKind::None;
    QString printerHost;
    QString printerPort;
    QString printerDevice; // /dev/usb/lpN
    QString printerFile;
    QString printerProfile;
    QString terminalHost;
    QString terminalPort;
    QString bridgePort;
};

// The counter's devices once checked: they win over the build's and the settings file's values,
// which stay the defaults.
struct DeviceSettings {
    QString printer; // "" none; tcp://host:port; a device path; file:/path
    QString printerProfile;
    QString terminalHost;
    int terminalPort = 0;
    int bridgePort = 0;

    // What the devices are while the shop has set nothing.
    static DeviceSettings of(const Settings &settings);
    // The form that shows them.
    DeviceForm form() const;
    // `settings` with these devices in place of its own.
    Settings appliedTo(Settings settings) const;

    bool operator==(const DeviceSettings &) const = default;
};

// The checked devices, or the message that says what is wrong with the form (the first thing).
struct CheckedDevices {
    std::optional<DeviceSettings> devices;
    QString problem;
};
// `knownProfiles`: the names of the printer profiles the till has.
CheckedDevices checkDevices(const DeviceForm &form, const QStringList &knownProfiles);
// Whether `host` can be dialled: an IPv4 or IPv6 address, or a host name.
bool isAddress(const QString &host);
// The USB printers present: /dev/usb/lp*.
QStringList usbPrinterDevices(const QString &folder = QStringLiteral("/dev/usb"));

// Where the devices set on screen are kept: a small file of their own, since the device's preferences
// are emptied at sign-out. Tells when they change, so the program uses them without a restart.
class DeviceSettingsStore : public QObject {
    Q_OBJECT
public:
    explicit DeviceSettingsStore(QString file, QObject *parent = nullptr);
    static QString defaultPath();

    // Nothing while the shop has set nothing (or the file cannot be read as a whole set).
    std::optional<DeviceSettings> load() const;
    // False when the file cannot be written; then nothing changed.
    bool save(const DeviceSettings &devices);

signals:
    void changed(const tovira::DeviceSettings &devices);

private:
    QString m_file;
};

} // namespace tovira
