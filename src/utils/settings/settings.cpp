/*
 * Fills a Settings from the compiled-in defaults and, where an INI file is named, from that file
 * key by key. Both compiledDefaults and load go through apply, the former with a null file, so a
 * field added to Settings needs its line there to get a value either way. Loading reports no
 * errors: a missing key or an unreadable number falls back to the default. The hosts are judged
 * separately by unsafeHostError, which the caller has to ask.
 */
#include "settings/settings.h"

#include "toviraSettings.h"

#include <QHostAddress>
#include <QSettings>

namespace tovira {

namespace {

// A key that is present but empty still wins over the default, so "TOVIRA_PRINTER=" switches a
// default printer off.
QString overridden(const QSettings *file, const char *key, const QString &fallback) {
    return file && file->contains(QLatin1String(key)) ? file->value(QLatin1String(key)).toString() : fallback;
}

// The fallback makes the trip through text too, so one conversion serves both sources. "abc" or an
// empty value gives the fallback, but no range is checked: -5 is taken as it is.
int overriddenInt(const QSettings *file, const char *key, int fallback) {
    bool ok = false;
    const int value = overridden(file, key, QString::number(fallback)).toInt(&ok);
    return ok ? value : fallback;
}

// A comma-separated list; QSettings reads an unquoted "a, b" in an INI file as a list already.
QStringList overriddenList(const QSettings *file, const char *key, const QString &fallback) {
    QString joined = fallback;
    if (file && file->contains(QLatin1String(key))) {
        const QVariant value = file->value(QLatin1String(key));
        // Joining a list that QSettings has already split brings both forms back to one text, so
        // the splitting below treats them and the default alike.
        joined = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                          : value.toString();
    }
    // Blanks around items and empty items are dropped: "a, ,b," gives a and b. Empty text gives an
    // empty list.
    QStringList items;
    for (const QString &item : joined.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    return items;
}

// Sets every field, with `file` null for defaults only. Each key is looked up independently, so a
// file may override just a few.
void apply(Settings &s, const QSettings *file) {
    s.apiBase = QUrl(overridden(file, "TOVIRA_API_BASE", QLatin1String(defaults::apiBase)));
    s.cabinetUrl = QUrl(overridden(file, "TOVIRA_CABINET_URL", QLatin1String(defaults::cabinetUrl)));
    s.imageHost = QUrl(overridden(file, "TOVIRA_IMAGE_HOST", QLatin1String(defaults::imageHost)));
    s.stockBase = QUrl(overridden(file, "TOVIRA_STOCK_BASE", QLatin1String(defaults::stockBase)));
    s.chatHost = QUrl(overridden(file, "TOVIRA_CHAT_HOST", QLatin1String(defaults::chatHost)));
    s.secret = overridden(file, "TOVIRA_SECRET", QLatin1String(defaults::secret)).toUtf8();
    s.demoEmail = overridden(file, "TOVIRA_DEMO_EMAIL", QString::fromUtf8(defaults::demoEmail));
    s.demoPassword = overridden(file, "TOVIRA_DEMO_PASSWORD", QString::fromUtf8(defaults::demoPassword));
    s.receiptFooter = overridden(file, "TOVIRA_RECEIPT_FOOTER", QString::fromUtf8(defaults::receiptFooter));
    s.terminalHost = overridden(file, "TOVIRA_TERMINAL_HOST", QLatin1String(defaults::terminalHost));
    s.terminalPort = overriddenInt(file, "TOVIRA_TERMINAL_PORT", defaults::terminalPort);
    s.bridgePort = overriddenInt(file, "TOVIRA_BRIDGE_PORT", defaults::bridgePort);
    s.bridgeOrigins =
        overriddenList(file, "TOVIRA_BRIDGE_ORIGINS", QString::fromUtf8(defaults::bridgeOrigins));
    s.terminalAppSocket =
        overridden(file, "TOVIRA_TERMINAL_APP_SOCKET", QString::fromUtf8(defaults::terminalAppSocket));
    s.stockTimeoutMs = overriddenInt(file, "TOVIRA_STOCK_TIMEOUT_MS", defaults::stockTimeoutMs);
    s.requestTimeoutMs = overriddenInt(file, "TOVIRA_REQUEST_TIMEOUT_MS", defaults::requestTimeoutMs);
    s.transferIdleMs = overriddenInt(file, "TOVIRA_TRANSFER_IDLE_MS", defaults::transferIdleMs);
    s.printer = overridden(file, "TOVIRA_PRINTER", QString::fromUtf8(defaults::printer));
    s.printerProfile =
        overridden(file, "TOVIRA_PRINTER_PROFILE", QString::fromUtf8(defaults::printerProfile));
    // Only "true" in any letter case and "1" turn it on; other words, "yes" included, leave it
    // off.
    const QString fullScreen = overridden(file, "TOVIRA_FULLSCREEN", QStringLiteral("false")).toLower();
    s.fullScreen = fullScreen == u"true" || fullScreen == u"1";
    s.cashDrawer = overridden(file, "TOVIRA_CASH_DRAWER", QString::fromUtf8(defaults::cashDrawer));
    s.cashDrawerPin = overridden(file, "TOVIRA_CASH_DRAWER_PIN", QString::fromUtf8(defaults::cashDrawerPin));
}

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

Settings Settings::compiledDefaults() {
    Settings s;
    apply(s, nullptr);
    return s;
}

Settings Settings::load() {
    const QString path = qEnvironmentVariable("TOVIRA_SETTINGS");
    // An unset and an empty variable mean the same. A path to a file that does not exist gives no
    // keys, and so the defaults.
    if (path.isEmpty())
        return compiledDefaults();
    const QSettings file(path, QSettings::IniFormat);
    Settings s;
    apply(s, &file);
    return s;
}

std::optional<QString> Settings::unsafeHostError() const {
    const std::pair<const char *, const QUrl *> hosts[] = {
        {"TOVIRA_API_BASE", &apiBase},     {"TOVIRA_CABINET_URL", &cabinetUrl},
        {"TOVIRA_IMAGE_HOST", &imageHost}, {"TOVIRA_STOCK_BASE", &stockBase},
        {"TOVIRA_CHAT_HOST", &chatHost},
    };
    for (const auto &[name, url] : hosts) {
        const QString scheme = url->scheme().toLower();
        if (scheme == QLatin1String("https") && !url->host().isEmpty())
            continue;
        if (scheme == QLatin1String("http") && isLoopbackHost(url->host()))
            continue;
        // Both texts go into one arg() call, so a percent sequence inside the URL is not mistaken
        // for a place marker.
        return QStringLiteral("%1 must be an https address (plain http only on a loopback address): %2")
            .arg(QLatin1String(name), url->toString());
    }
    return std::nullopt;
}

} // namespace tovira
