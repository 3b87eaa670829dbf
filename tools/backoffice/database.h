#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <stdexcept>

struct sqlite3;

namespace tovira::backoffice {

// A failed statement. The server answers such a request with a generic error and logs the reason.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The back office's SQLite database: one connection, brought to the newest schema on open.
class Database {
public:
    // path is a file name or ":memory:". Throws DatabaseError when it cannot be opened or migrated.
    explicit Database(const QString &path);
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs one statement with its values bound in order; throws DatabaseError on failure. An invalid
    // QVariant binds NULL; a QString, even a null one, binds a text.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;

    // Runs work inside a transaction: committed when it returns, rolled back when it throws.
    void inTransaction(const std::function<void()> &work) const;

    // The SQLite connection itself, for readers that write answers straight from its UTF-8 text.
    sqlite3 *sqliteHandle() const;

    // One statement prepared once and run many times (bulk seeding).
    class Statement {
    public:
        // Runs the statement with its values bound in order; throws DatabaseError on failure.
        QSqlQuery &run(const QVariantList &values);

    private:
        friend class Database;
        explicit Statement(QSqlQuery query)
            : m_query(std::move(query)) {}
        QSqlQuery m_query;
    };
    Statement prepare(const QString &sql) const;

private:
    // Owns the registration of the named connection, so a constructor that throws leaves none behind.
    class Connection {
    public:
        Connection();
        ~Connection();
        Connection(const Connection &) = delete;
        Connection &operator=(const Connection &) = delete;
        QSqlDatabase handle() const;

    private:
        QString m_name;
    };

    Connection m_connection;
};

} // namespace tovira::backoffice
