#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tovira {

// The device's key-value store. Values are texts; flags are stored as "true"/"false".
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual bool getBool(const QString &key, bool fallback = false) const;
    virtual void remove(const QString &key) = 0;
    virtual void clear() = 0;
    virtual QStringList keys() const = 0;
};

// QSettings in INI form; the production store.
class SettingsPreferences final : public Preferences {
public:
    explicit SettingsPreferences(const QString &iniPath);
    ~SettingsPreferences() override;
    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void clear() override;
    QStringList keys() const override;
    static QString defaultPath();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// In-memory store for tests; `failWrites` makes every write fail.
class MemoryPreferences final : public Preferences {
public:
    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void clear() override;
    QStringList keys() const override;
    QHash<QString, QString> values;
    bool failWrites = false;
};

} // namespace tovira
