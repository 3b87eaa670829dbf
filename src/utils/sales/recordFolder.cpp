/*
 * Keeps JSON objects on disk, one file per id, and turns moments into record text and back. Reads
 * go to the disk each time and nothing is cached; a reader that keeps results of its own can
 * compare revision(), which write() and remove() raise. A file that cannot be read or parsed
 * yields no record and is never deleted here.
 */
#include "sales/recordFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

namespace tovira {

Q_LOGGING_CATEGORY(lcRecords, "tovira.journal")

namespace {

const QString suffix = QStringLiteral(".json");

std::optional<QJsonObject> readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Damaged or empty text parses to a null document, which is not an object either, so one test
    // covers both.
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

} // namespace

// An invalid moment becomes "", which recordTimeOf() reads back as an invalid moment, so "not
// settled yet" survives the round trip.
QString recordTime(const QDateTime &moment) {
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime recordTimeOf(const QJsonValue &value) {
    // Written with its "Z", so it reads back as UTC.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
}

RecordFolder::RecordFolder(QString folder, QString kind)
    : m_folder(std::move(folder))
    , m_kind(std::move(kind)) {}

QString RecordFolder::pathOf(const QString &id) const {
    return QDir(m_folder).filePath(id + suffix);
}

bool RecordFolder::write(const QString &id, const QJsonObject &record) const {
    // Raised before anything can fail, so a reader may reread for nothing but never misses a
    // change.
    ++m_revision;
    if (!QDir().mkpath(m_folder))
        return false;
    // QSaveFile writes beside the file, flushes it to disk and renames it over the old one.
    QSaveFile file(pathOf(id));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    // commit() also returns false when the write before it failed, so this one result covers both,
    // and the old file then stays.
    const bool written = file.commit();
    if (!written)
        qCWarning(lcRecords).noquote() << m_kind << ": cannot write" << id << file.errorString();
    return written;
}

std::optional<QJsonObject> RecordFolder::read(const QString &id) const {
    return readFile(pathOf(id));
}

QList<QJsonObject> RecordFolder::readAll() const {
    QList<QJsonObject> records;
    const QDir dir(m_folder);
    // The files come in name order, not by time; a caller that needs them by age must sort.
    for (const QString &name : dir.entryList({u'*' + suffix}, QDir::Files)) {
        std::optional<QJsonObject> record = readFile(dir.filePath(name));
        if (record)
            records.append(std::move(*record));
        else
            qCWarning(lcRecords).noquote() << m_kind << ": unreadable record left in place:" << name;
    }
    return records;
}

void RecordFolder::remove(const QString &id) const {
    ++m_revision;
    QFile::remove(pathOf(id));
}

} // namespace tovira
