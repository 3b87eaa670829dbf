#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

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

private:
    QString pathOf(const QString &id) const;

    QString m_folder;
    QString m_kind;
};

} // namespace tovira
