#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <span>
#include <utility>

namespace tovira {

// A folder of small JSON records, one file per record named by its id, for what must survive the
// program: every write goes to a temporary file that is flushed to disk and renamed over the old
// one, so a record is either its old or its new self, never half of each.
class RecordFolder {
public:
    // `kind` names the records in console lines ("sale journal", "card ledger").
    RecordFolder(QString folder, QString kind);

    const QString &folder() const { return m_folder; }

    bool write(const QString &id, const QJsonObject &record) const;
    std::optional<QJsonObject> read(const QString &id) const;
    // Every record that reads as a JSON object; the others are left where they are and named on the
    // console.
    QList<QJsonObject> readAll() const;
    void remove(const QString &id) const;
    // Goes up with every write and removal made through this object: a reader that counted the
    // records at one revision need not read them again while it stays.
    quint64 revision() const { return m_revision; }

private:
    QString pathOf(const QString &id) const;

    QString m_folder;
    QString m_kind;
    mutable quint64 m_revision = 0;
};

// How a record writes a moment: UTC with milliseconds and its "Z", "" for none.
QString recordTime(const QDateTime &moment);
QDateTime recordTimeOf(const QJsonValue &value);

// A record's state written by name: the name of `state` in `names`, and back.
template <typename State>
QString stateName(std::span<const std::pair<State, const char *>> names, State state) {
    for (const auto &[known, name] : names)
        if (known == state)
            return QLatin1String(name);
    return {};
}
template <typename State>
std::optional<State> stateNamed(std::span<const std::pair<State, const char *>> names, const QString &text) {
    for (const auto &[known, name] : names)
        if (text == QLatin1String(name))
            return known;
    return std::nullopt;
}

} // namespace tovira
