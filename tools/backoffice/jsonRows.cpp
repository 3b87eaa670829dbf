/*
 * Runs a SELECT and writes its rows as JSON text while stepping through them. Rows prepares the
 * statement, binds the values and writes one row at a time as an object; the functions at the end
 * differ only in what they put around those objects. Strings, keys and values alike, go through
 * appendJsonText, which is where escaping happens.
 */
#include "backoffice/jsonRows.h"

#include "backoffice/database.h"

#include <QByteArrayList>
#include <sqlite3.h>

namespace tovira::backoffice {

namespace {

void appendEscaped(QByteArray &out, char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        out += "\\u00";
        out += kHex[(c >> 4) & 0xf];
        out += kHex[c & 0xf];
    }
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there, fall
// below 0x20 and be escaped, breaking every non-ASCII letter.
bool needsEscape(char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

// One SELECT on the database's own connection, stepped row by row.
class Rows {
public:
    Rows(const Database &db, const QString &sql, const QVariantList &values)
        : m_db(db.sqliteHandle()) {
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_statement, nullptr));
        // SQLite numbers its parameters from 1, the list from 0.
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values[i]);
        // Column names are the same for all rows, so they are escaped once here and merely copied
        // for each object.
        for (int i = 0; i < sqlite3_column_count(m_statement); ++i) {
            QByteArray key;
            appendJsonText(key, sqlite3_column_name(m_statement, i));
            m_keys << key + ':';
        }
    }
    ~Rows() { sqlite3_finalize(m_statement); }
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // Moves to the next row and returns false at the end. Any other result throws, so that an
    // error halfway is not taken for the end of the rows.
    bool next() {
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            check(result);
        return result == SQLITE_ROW;
    }

    // sqlite3_column_text comes first because it may convert the value, and the byte count must be
    // that of the converted text. The view points into SQLite's memory and holds only until the
    // next step or the statement's end.
    QByteArrayView text(int column) const {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return {text, sqlite3_column_bytes(m_statement, column)};
    }

    void appendObject(QByteArray &out) const {
        out += '{';
        for (int i = 0; i < m_keys.size(); ++i) {
            if (i > 0)
                out += ',';
            out += m_keys[i];
            // NULL has to be told by its type: its text would be an empty view, the same as for an
            // empty string.
            if (sqlite3_column_type(m_statement, i) == SQLITE_NULL)
                out += "null";
            else
                appendJsonText(out, text(i));
        }
        out += '}';
    }

private:
    // An invalid QVariant has the unknown type and becomes NULL. Types other than the two integer
    // ones, a double for instance, are bound as their text.
    void bind(int index, const QVariant &value) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            check(sqlite3_bind_null(m_statement, index));
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
            check(sqlite3_bind_int64(m_statement, index, value.toLongLong()));
            return;
        default:
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local bytes are
            // gone before the statement is stepped.
            check(
                sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
        }
    }

    void check(int result) const {
        if (result != SQLITE_OK)
            throw DatabaseError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    QByteArrayList m_keys; // each already written as "name":
};

} // namespace

// Copies runs of plain bytes in one go and stops only at those to escape. For a"b it appends a,
// then the escaped quote, sets plainFrom to 2 and appends the rest, b, after the loop.
void appendJsonText(QByteArray &out, QByteArrayView utf8) {
    out += '"';
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (!needsEscape(utf8[i]))
            continue;
        out += utf8.sliced(plainFrom, i - plainFrom);
        appendEscaped(out, utf8[i]);
        plainFrom = i + 1;
    }
    out += utf8.sliced(plainFrom);
    out += '"';
}

void appendJsonArray(QByteArray &out, const Database &db, const QString &sql, const QVariantList &values) {
    // Built before the bracket is written, so a statement that cannot be prepared leaves out
    // untouched. An error while stepping leaves a partial array in it.
    Rows rows(db, sql, values);
    out += '[';
    for (bool first = true; rows.next(); first = false) {
        if (!first)
            out += ',';
        rows.appendObject(out);
    }
    out += ']';
}

QByteArray jsonArray(const Database &db, const QString &sql, const QVariantList &values) {
    QByteArray out;
    appendJsonArray(out, db, sql, values);
    return out;
}

// Rows are not merged: two rows with the same first column give two members of the same name, so
// the SELECT should make that column unique.
QByteArray jsonObjectByFirstColumn(const Database &db, const QString &sql, const QVariantList &values) {
    Rows rows(db, sql, values);
    QByteArray out = "{";
    for (bool first = true; rows.next(); first = false) {
        if (!first)
            out += ',';
        appendJsonText(out, rows.text(0));
        out += ':';
        rows.appendObject(out);
    }
    out += '}';
    return out;
}

QByteArray jsonFirstRow(const Database &db, const QString &sql, const QVariantList &values) {
    Rows rows(db, sql, values);
    QByteArray out;
    // Only one step is taken, and further rows are ignored.
    if (rows.next())
        rows.appendObject(out);
    return out;
}

} // namespace tovira::backoffice
