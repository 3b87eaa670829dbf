#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tovira {

// Deployment settings: compiled-in defaults, optionally overridden by the INI file named by
// the TOVIRA_SETTINGS environment variable (keys are the TOVIRA_* names).
struct Settings {
    QUrl apiBase;
    QUrl cabinetUrl;
    QUrl imageHost;
    QUrl stockBase;
    QUrl chatHost;
    QByteArray secret; // never shown, logged or stored in preferences
    QString demoEmail;
    QString demoPassword;
    QString receiptFooter;
    QString terminalHost;
    int terminalPort = 0;
    int bridgePort = 0;
    // Browser origins ("http://host:port") allowed to open the bridge; empty lets no browser page in.
    QStringList bridgeOrigins;
    QString terminalAppSocket; // local socket name of the acquiring apps' host process
    int stockTimeoutMs = 0;
    int requestTimeoutMs = 0; // a back-office write, the whole request
    int transferIdleMs = 0;   // a back-office read: given up when no byte has moved for this long
    QString printer;          // empty: no receipt printer
    QString printerProfile;
    bool fullScreen = false; // TOVIRA_FULLSCREEN: a counter's till starts full screen
    QString cashDrawer;      // "on" or "off": a cash drawer hangs on the printer's drawer port
    QString cashDrawerPin;   // "2" or "5": the drawer port's pin that kicks it

    static Settings compiledDefaults();
    // Defaults with the settings file (if any) applied.
    static Settings load();
    // A start-up error text when a host is neither HTTPS nor plain http on a loopback address.
    std::optional<QString> unsafeHostError() const;
};

} // namespace tovira
