/*
 * Edits a private copy of the device settings and lets it out only through checkDevices. The text
 * fields are matched by name against one table that serves both form() and set(). Saving checks
 * the whole form and hands the result to the settings store. The terminal check runs the same
 * checks on a copy without the printer and then tries a TCP connection, with the busy flag raised
 * meanwhile.
 */
#include "devices/devicesActivityState.h"

#include "platform/printer/printerProfiles.h"
#include "settings/settings.h"
#include "utils/standardDialogs.h"

#include <QCoroAbstractSocket>
#include <QPointer>
#include <QTcpSocket>

namespace tovira {

namespace {

using Field = QString DeviceForm::*;

// These names pass both ways: kindName writes them into form() and set() reads them back. A link
// kind without a row here would show as an empty name and could not be picked.
const std::pair<PrinterLinkKind, const char *> kindNames[] = {
    {PrinterLinkKind::None, "none"},
    {PrinterLinkKind::Network, "network"},
    {PrinterLinkKind::Usb, "usb"},
    {PrinterLinkKind::File, "file"},
};

// Each name is paired with a pointer to its member, so a new text field needs only a row here to
// be both shown and settable.
const std::pair<const char *, Field> textFields[] = {
    {"printerHost", &DeviceForm::printerHost},       {"printerPort", &DeviceForm::printerPort},
    {"printerDevice", &DeviceForm::printerDevice},   {"printerFile", &DeviceForm::printerFile},
    {"printerProfile", &DeviceForm::printerProfile}, {"terminalHost", &DeviceForm::terminalHost},
    {"terminalPort", &DeviceForm::terminalPort},     {"bridgePort", &DeviceForm::bridgePort},
};

QString kindName(PrinterLinkKind kind) {
    for (const auto &[known, name] : kindNames)
        if (known == kind)
            return QLatin1String(name);
    return {};
}

// timeoutText gives this limit in words, so the two have to change together.
constexpr std::chrono::milliseconds terminalConnectLimit{5000};

// Out of the coroutine below: g++ 12 rejects QStringLiteral inside a coroutine body.
QString checkTitle() {
    return QStringLiteral("Перевірити зв'язок");
}
QString reachedText(const QString &host, int port) {
    return QStringLiteral("Термінал %1:%2 на зв'язку. Оплату не проводили.").arg(host).arg(port);
}
QString unreachedText(const QString &host, int port, const QString &why) {
    return QStringLiteral("Термінал %1:%2 не відповідає: %3. Перевірте, що він увімкнений, у режимі "
                          "«Касове суміщення» і в тій самій мережі.")
        .arg(host)
        .arg(port)
        .arg(why);
}
QString timeoutText() {
    return QStringLiteral("немає з'єднання за 5 секунд");
}

} // namespace

DevicesActivityState::DevicesActivityState(AppContext &context)
    : ScreenState(context)
    , m_form(DeviceSettings::of(context.settings).form())
    , m_usbDevices(usbPrinterDevices()) {}

QVariantMap DevicesActivityState::form() const {
    QVariantMap fields{{QStringLiteral("printerKind"), kindName(m_form.printerKind)}};
    for (const auto &[name, field] : textFields)
        fields.insert(QLatin1String(name), m_form.*field);
    return fields;
}

QStringList DevicesActivityState::profiles() const {
    QStringList names;
    for (const PrinterProfile &profile : printerProfiles())
        names.append(profile.name);
    return names;
}

void DevicesActivityState::set(const QString &field, const QString &value) {
    if (field == u"printerKind") {
        // A value that matches no row leaves the previous kind in place, and changed() is emitted
        // all the same.
        for (const auto &[kind, name] : kindNames)
            if (value == QLatin1String(name))
                m_form.printerKind = kind;
    } else {
        for (const auto &[name, member] : textFields)
            if (field == QLatin1String(name))
                m_form.*member = value;
    }
    emit changed();
}

void DevicesActivityState::findUsbPrinters() {
    m_usbDevices = usbPrinterDevices();
    emit changed();
}

void DevicesActivityState::say(const QString &text) {
    oneButtonDialog(context().dialogs, this, title, text);
}

void DevicesActivityState::save() {
    const CheckedDevices checked = checkDevices(m_form, profiles());
    // Without devices the check has failed and problem holds the text for the cashier; the form
    // keeps what was typed, so it can be corrected.
    if (!checked.devices) {
        say(checked.problem);
        return;
    }
    DeviceSettingsStore *store = context().devices;
    if (!store || !store->save(*checked.devices)) {
        say(QStringLiteral("Налаштування не збережено: файл налаштувань каси недоступний."));
        return;
    }
    say(QStringLiteral("Налаштування пристроїв збережено. Вони вже діють."));
}

void DevicesActivityState::checkTerminal() {
    checkTerminalLink();
}

QCoro::Task<> DevicesActivityState::checkTerminalLink() {
    // One check at a time: a second press during the wait ends here without a message.
    if (m_busy)
        co_return;
    // Works on a copy, so dropping the printer below leaves the cashier's choice in m_form
    // untouched.
    DeviceForm terminalOnly = m_form;
    terminalOnly.printerKind = PrinterLinkKind::None; // the printer is not this button's business
    const CheckedDevices checked = checkDevices(terminalOnly, profiles());
    if (!checked.devices) {
        say(checked.problem);
        co_return;
    }
    // Both come from the checked copy, so the message names the address that was tried even when
    // the form is edited during the wait.
    const QString host = checked.devices->terminalHost;
    const int port = checked.devices->terminalPort;
    const QPointer<DevicesActivityState> self(this);
    m_busy = true;
    emit changed();
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    const bool connected = co_await qCoro(socket).waitForConnected(terminalConnectLimit);
    // The screen can be destroyed during the wait, so no member may be touched before this test.
    // The socket belongs to the coroutine and goes with it.
    if (!self)
        co_return;
    // The error text is taken before abort(), because closing the device clears it.
    const QString why =
        socket.error() == QAbstractSocket::SocketTimeoutError || socket.errorString().isEmpty()
            ? timeoutText()
            : socket.errorString();
    socket.abort();
    m_busy = false;
    emit changed();
    oneButtonDialog(context().dialogs, this, checkTitle(),
                    connected ? reachedText(host, port) : unreachedText(host, port, why));
}

} // namespace tovira
