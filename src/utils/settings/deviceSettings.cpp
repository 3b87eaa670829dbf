/*
 * Checks the printer, terminal and bridge details typed into a form, turns them into settings and
 * keeps those in an INI file. checkDevices turns a form into either a DeviceSettings or the first
 * problem found, and DeviceSettings::form goes the other way. The printer's kind is not stored
 * separately: the start of its target text tells it, so printerTarget and form() must agree on the
 * prefixes. The store writes a whole set and announces it after the write; when reading it back,
 * it tests the hosts and ports again, because the file may have been changed outside the program.
 */
#include "settings/deviceSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace tovira {

namespace {

// save() and load() share these keys, so renaming one makes values already on disk unreadable
// under the new name.
const QString printerKey = QStringLiteral("devices/printer");
const QString profileKey = QStringLiteral("devices/printerProfile");
const QString terminalHostKey = QStringLiteral("devices/terminalHost");
const QString terminalPortKey = QStringLiteral("devices/terminalPort");
const QString bridgePortKey = QStringLiteral("devices/bridgePort");

// Blanks around the number are allowed, and empty text fails the conversion. With lowest 1024, "
// 8080 " gives 8080, while "80" and "70000" give nothing.
std::optional<int> portOf(const QString &text, int lowest) {
    bool number = false;
    const int port = text.trimmed().toInt(&number);
    if (!number || port < lowest || port > 65535)
        return std::nullopt;
    return port;
}

QString portProblem(const QString &what, int lowest) {
    return QStringLiteral("Порт %1 має бути числом від %2 до 65535.").arg(what).arg(lowest);
}

// Opens the file as the printer would, without writing to it: a device or file the till cannot use
// is said now, not at the first receipt.
QString openProblem(const QString &path, bool device) {
    QFile file(path);
    // Opening for writing creates a missing file, so without this test an unplugged printer would
    // leave an ordinary file at the device path, or a less clear error.
    if (device && !QFileInfo::exists(path))
        return QStringLiteral("Пристрою %1 немає.").arg(path);
    // Append keeps the contents, since WriteOnly alone would empty an existing receipt file. A
    // missing file is created empty by this check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("%1 не відкривається для запису: %2").arg(path, file.errorString());
    return {};
}

// The pattern is matched before anything is opened, so a path such as /dev/sda is never touched.
// /dev/usb/lp0 and /dev/usb/lp12 pass.
QString usbProblem(const QString &device) {
    static const QRegularExpression usbPrinter(QStringLiteral("^/dev/usb/lp[0-9]+$"));
    if (!usbPrinter.match(device).hasMatch())
        return QStringLiteral("Оберіть принтер USB зі списку (/dev/usb/lp0, ...).");
    return openProblem(device, true);
}

QString fileProblem(const QString &path) {
    // A relative path would depend on the folder the program was started from.
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("Вкажіть повний шлях до файла, наприклад /home/kasa/receipts.txt.");
    return openProblem(path, false);
}

// The printer's target, or the problem with it.
std::pair<QString, QString> printerTarget(const DeviceForm &form) {
    // The pair is target first, problem second. At most one of them is filled, and both are empty
    // when no printer is chosen, so callers test the problem and not the target.
    switch (form.printerKind) {
    case PrinterLinkKind::None:
        return {};
    case PrinterLinkKind::Network: {
        const QString host = form.printerHost.trimmed();
        if (!isAddress(host))
            return {{}, QStringLiteral("Адреса принтера «%1» — не адреса.").arg(host)};
        const std::optional<int> port = portOf(form.printerPort, 1);
        if (!port)
            return {{}, portProblem(QStringLiteral("принтера"), 1)};
        const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
        return {QStringLiteral("tcp://%1:%2").arg(shown).arg(*port), {}};
    }
    case PrinterLinkKind::Usb: {
        const QString problem = usbProblem(form.printerDevice.trimmed());
        return {problem.isEmpty() ? form.printerDevice.trimmed() : QString(), problem};
    }
    case PrinterLinkKind::File: {
        const QString path = form.printerFile.trimmed();
        const QString problem = fileProblem(path);
        return {problem.isEmpty() ? QUrl::fromLocalFile(path).toString() : QString(), problem};
    }
    }
    return {};
}

} // namespace

// Only the spelling is judged; no name is looked up and no connection is tried. Callers trim
// first, since a blank at either end fails the pattern.
bool isAddress(const QString &host) {
    if (host.isEmpty())
        return false;
    if (!QHostAddress(host).isNull())
        return true;
    // A host name: labels of letters, digits and hyphens, not starting or ending with a hyphen, and
    // not all digits (that would be a broken IPv4 address).
    static const QRegularExpression name(
        QStringLiteral("^(?=.*[A-Za-z])([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-"
                       "9-]{0,61}[A-Za-z0-9])?)*$"));
    return host.size() <= 253 && name.match(host).hasMatch();
}

// QDir::System is needed because device nodes are not regular files and QDir::Files alone would
// leave them out. A folder that does not exist gives an empty list.
QStringList usbPrinterDevices(const QString &folder) {
    QStringList devices;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("lp*")}, QDir::System | QDir::Files))
        devices.append(QDir(folder).filePath(name));
    return devices;
}

// The fields are tested in a fixed order, printer, terminal, then bridge, and the first problem
// ends the check. With a USB or file printer this opens the target, so it touches the disk and can
// create the receipt file.
CheckedDevices checkDevices(const DeviceForm &form, const QStringList &knownProfiles) {
    const auto [printer, printerProblem] = printerTarget(form);
    if (!printerProblem.isEmpty())
        return {std::nullopt, printerProblem};
    // A profile matters only when there is a printer. With none chosen, the form's profile is kept
    // unchecked.
    if (form.printerKind != PrinterLinkKind::None && !knownProfiles.contains(form.printerProfile))
        return {std::nullopt, QStringLiteral("Оберіть профіль принтера.")};
    const QString terminalHost = form.terminalHost.trimmed();
    if (!isAddress(terminalHost))
        return {std::nullopt, QStringLiteral("Адреса термінала «%1» — не адреса.").arg(terminalHost)};
    const std::optional<int> terminalPort = portOf(form.terminalPort, 1);
    if (!terminalPort)
        return {std::nullopt, portProblem(QStringLiteral("термінала"), 1)};
    // The bridge listens: a port below 1024 is the system's.
    const std::optional<int> bridgePort = portOf(form.bridgePort, 1024);
    if (!bridgePort)
        return {std::nullopt, portProblem(QStringLiteral("мосту"), 1024)};
    return {DeviceSettings{.printer = printer,
                           .printerProfile = form.printerProfile,
                           .terminalHost = terminalHost,
                           .terminalPort = *terminalPort,
                           .bridgePort = *bridgePort},
            {}};
}

DeviceSettings DeviceSettings::of(const Settings &settings) {
    return {.printer = settings.printer,
            .printerProfile = settings.printerProfile,
            .terminalHost = settings.terminalHost,
            .terminalPort = settings.terminalPort,
            .bridgePort = settings.bridgePort};
}

// Works out the printer's kind from the start of its target, undoing printerTarget. A target with
// none of the known beginnings shows as no printer, and port 9100 is offered until a network
// target replaces it.
DeviceForm DeviceSettings::form() const {
    DeviceForm form{.printerKind = PrinterLinkKind::None,
                    .printerHost = QString(),
                    .printerPort = QStringLiteral("9100"),
                    .printerDevice = QString(),
                    .printerFile = QString(),
                    .printerProfile = printerProfile,
                    .terminalHost = terminalHost,
                    .terminalPort = QString::number(terminalPort),
                    .bridgePort = QString::number(bridgePort)};
    if (printer.startsWith(QLatin1String("tcp://"))) {
        const QUrl url(printer);
        form.printerKind = PrinterLinkKind::Network;
        form.printerHost = url.host();
        form.printerPort = QString::number(url.port(9100));
    } else if (printer.startsWith(QLatin1String("file:"))) {
        form.printerKind = PrinterLinkKind::File;
        form.printerFile = QUrl(printer).toLocalFile();
    } else if (printer.startsWith(u'/')) {
        form.printerKind = PrinterLinkKind::Usb;
        form.printerDevice = printer;
    }
    return form;
}

// Works on its own copy, so the caller's settings stay as they were and everything outside these
// five fields passes through.
Settings DeviceSettings::appliedTo(Settings settings) const {
    settings.printer = printer;
    settings.printerProfile = printerProfile;
    settings.terminalHost = terminalHost;
    settings.terminalPort = terminalPort;
    settings.bridgePort = bridgePort;
    return settings;
}

DeviceSettingsStore::DeviceSettingsStore(QString file, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file)) {}

QString DeviceSettingsStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("devices.ini"));
}

std::optional<DeviceSettings> DeviceSettingsStore::load() const {
    const QSettings store(m_file, QSettings::IniFormat);
    // The printer key marks a saved set. "No printer" is saved as a present but empty value, so
    // the test is for the key's presence and not for its text.
    if (!store.contains(printerKey))
        return std::nullopt;
    // A missing or non-numeric port reads as 0, which the range test below turns away together
    // with the whole set.
    const DeviceSettings read{.printer = store.value(printerKey).toString(),
                              .printerProfile = store.value(profileKey).toString(),
                              .terminalHost = store.value(terminalHostKey).toString(),
                              .terminalPort = store.value(terminalPortKey).toInt(),
                              .bridgePort = store.value(bridgePortKey).toInt()};
    // A file edited by hand that names no terminal or bridge the till can use is not used.
    if (!isAddress(read.terminalHost) || read.terminalPort <= 0 || read.terminalPort > 65535 ||
        read.bridgePort < 1024 || read.bridgePort > 65535)
        return std::nullopt;
    return read;
}

bool DeviceSettingsStore::save(const DeviceSettings &devices) {
    QSettings store(m_file, QSettings::IniFormat);
    store.setValue(printerKey, devices.printer);
    store.setValue(profileKey, devices.printerProfile);
    store.setValue(terminalHostKey, devices.terminalHost);
    store.setValue(terminalPortKey, devices.terminalPort);
    store.setValue(bridgePortKey, devices.bridgePort);
    // QSettings holds written values in memory, and status() can report a failed write only once
    // sync() has tried it.
    store.sync();
    if (store.status() != QSettings::NoError)
        return false;
    // Emitted after the sync, so a receiver that calls load() finds the new values in the file.
    emit changed(devices);
    return true;
}

} // namespace tovira
