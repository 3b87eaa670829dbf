#include "database.h"

#include "schema.h"

#include <QAtomicInteger>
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
    QSqlQuery query(m_connection.handle());
    if (!query.prepare(sql))
        fail(sql, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(sql, query.lastError());
    return query;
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
