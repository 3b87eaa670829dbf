#pragma once
#include "common/screenArgs.h"
#include "common/screenState.h"
#include "settings/deviceSettings.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// "Пристрої": the receipt printer, the POS terminal and the bridge of this counter, set up on screen.
// Saved only when every field is right (else the first problem is said and nothing changes), they
// take effect at once and win over the build's and the settings file's values.
class DevicesActivityState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QVariantMap form READ form NOTIFY changed)
    Q_PROPERTY(QStringList profiles READ profiles CONSTANT)
    Q_PROPERTY(QStringList usbDevices READ usbDevices NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    static inline const QString title = QStringLiteral("Пристрої");

    explicit DevicesActivityState(AppContext &context);

    // The fields by name: printerKind ("none", "network", "usb", "file"), printerHost, printerPort,
    // printerDevice, printerFile, printerProfile, terminalHost, terminalPort, bridgePort.
    QVariantMap form() const;
    const DeviceForm &deviceForm() const { return m_form; }
    QStringList profiles() const;
    QStringList usbDevices() const { return m_usbDevices; }
    bool busy() const { return m_busy; }

    // A field typed or picked; an unknown field changes nothing.
    Q_INVOKABLE void set(const QString &field, const QString &value);
    // "Зберегти".
    Q_INVOKABLE void save();
    // "Перевірити зв'язок": connects to the terminal and says what happened; no purchase is made.
    Q_INVOKABLE void checkTerminal();
    // The same, for tests: ends when the cashier has been told.
    QCoro::Task<> checkTerminalLink();

    // Looks for USB printers again (one was plugged in).
    Q_INVOKABLE void findUsbPrinters();

private:
    void say(const QString &text);

    DeviceForm m_form;
    QStringList m_usbDevices;
    bool m_busy = false;
};

} // namespace tovira
