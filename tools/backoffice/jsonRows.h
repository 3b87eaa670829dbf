#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace tovira::backoffice {

class Database;

// Answers written straight from a SELECT as compact JSON, without building a document first and from
// SQLite's own UTF-8 text, so that a catalogue of a hundred thousand goods is written in one pass. The
// column names (or their aliases) are the keys, in column order; every value is written as a text and
// NULL as null. Values bind in order: integers, texts or an invalid QVariant for NULL.
// Throws DatabaseError when the statement fails.

// The rows as a JSON array of objects, appended to out.
void appendJsonArray(QByteArray &out, const Database &db, const QString &sql, const QVariantList &values);

// The rows as a JSON array of objects.
QByteArray jsonArray(const Database &db, const QString &sql, const QVariantList &values);

// The rows as a JSON object whose members, named by the text of the first column, are the row objects.
QByteArray jsonObjectByFirstColumn(const Database &db, const QString &sql, const QVariantList &values);

// The first row as a JSON object; empty when there is none.
QByteArray jsonFirstRow(const Database &db, const QString &sql, const QVariantList &values);

// text as a JSON string (quoted, with '"', '\' and the control characters escaped), appended to out.
void appendJsonText(QByteArray &out, QByteArrayView utf8);

} // namespace tovira::backoffice
