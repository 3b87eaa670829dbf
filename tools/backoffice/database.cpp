#include "backoffice/database.h"

#include "backoffice/schema.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>

namespace tovira::backoffice {

namespace {

// Qt keeps connections in a process-wide registry by name; every instance needs its own.
QString uniqueConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("tovira-backoffice-%1").arg(counter.fetchAndAddRelaxed(1));
}

[[noreturn]] void fail(const QString &what, const QSqlError &error) {
    throw DatabaseError(QStringLiteral("%1: %2").arg(what, error.text()).toStdString());
}

} // namespace

Database::Connection::Connection()
    : m_name(uniqueConnectionName()) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

Database::Connection::~Connection() {
    handle().close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::Connection::handle() const {
    return QSqlDatabase::database(m_name, false);
}

Database::Database(const QString &path) {
    QSqlDatabase db = m_connection.handle();
    db.setDatabaseName(path);
    if (!db.open())
        fail(QStringLiteral("cannot open %1").arg(path), db.lastError());
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    migrate(*this);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values) const {
    Statement statement = prepare(sql);
    statement.run(values);
    return std::move(statement.m_query);
}

sqlite3 *Database::sqliteHandle() const {
    // The Qt driver hands out its connection as a QVariant holding "sqlite3*".
    const QVariant handle = m_connection.handle().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError("the database driver is not SQLite");
    return *static_cast<sqlite3 *const *>(handle.constData());
}

Database::Statement Database::prepare(const QString &sql) const {
    QSqlQuery query(m_connection.handle());
    // Rows are read once, front to back; SQLite then need not keep them for going back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(sql, query.lastError());
    return Statement(std::move(query));
}

namespace {

// Qt binds a null QString as NULL; a text is never NULL here, only an invalid QVariant is.
QVariant boundValue(const QVariant &value) {
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

} // namespace

QSqlQuery &Database::Statement::run(const QVariantList &values) {
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, boundValue(values[i]));
    if (!m_query.exec())
        fail(m_query.lastQuery(), m_query.lastError());
    return m_query;
}

void Database::inTransaction(const std::function<void()> &work) const {
    QSqlDatabase db = m_connection.handle();
    if (!db.transaction())
        fail(QStringLiteral("begin"), db.lastError());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        fail(QStringLiteral("commit"), db.lastError());
}

} // namespace tovira::backoffice
