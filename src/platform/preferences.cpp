/*
 * Implements the text key-value store twice, over an INI file and over a hash, with the flag
 * reading shared in the base class through the virtual `getString`. The INI store syncs after each
 * change, so nothing waits in memory for a later save.
 */
#include "platform/preferences.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tovira {

bool Preferences::getBool(const QString &key, bool fallback) const {
    const auto value = getString(key);
    // The fallback serves an absent key only: a stored "1" or "TRUE" reads as false even when the
    // fallback is true.
    return value ? *value == QLatin1String("true") : fallback;
}

struct SettingsPreferences::Impl {
    explicit Impl(const QString &path)
        : settings(path, QSettings::IniFormat) {}
    QSettings settings;
};

SettingsPreferences::SettingsPreferences(const QString &iniPath)
    : d(std::make_unique<Impl>(iniPath)) {}
// Defined here because unique_ptr needs the complete `Impl` to delete it.
SettingsPreferences::~SettingsPreferences() = default;

QString SettingsPreferences::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/preferences.ini");
}

std::optional<QString> SettingsPreferences::getString(const QString &key) const {
    // Tells an absent key from one stored with an empty text.
    if (!d->settings.contains(key))
        return std::nullopt;
    return d->settings.value(key).toString();
}

bool SettingsPreferences::setString(const QString &key, const QString &value) {
    d->settings.setValue(key, value);
    // The status is read after the sync, so that a failed write to the file shows in the result.
    d->settings.sync();
    return d->settings.status() == QSettings::NoError;
}

void SettingsPreferences::remove(const QString &key) {
    // QSettings also removes the keys below this one: removing "a" takes "a/b" with it.
    d->settings.remove(key);
    d->settings.sync();
}

void SettingsPreferences::clear() {
    d->settings.clear();
    d->settings.sync();
}

QStringList SettingsPreferences::keys() const {
    return d->settings.allKeys();
}

std::optional<QString> MemoryPreferences::getString(const QString &key) const {
    const auto it = values.constFind(key);
    return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
}

bool MemoryPreferences::setString(const QString &key, const QString &value) {
    // Only `setString` looks at this flag; `remove` and `clear` still change the hash.
    if (failWrites)
        return false;
    values.insert(key, value);
    return true;
}

void MemoryPreferences::remove(const QString &key) {
    values.remove(key);
}
void MemoryPreferences::clear() {
    values.clear();
}
QStringList MemoryPreferences::keys() const {
    return values.keys();
}

} // namespace tovira
