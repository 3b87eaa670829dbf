#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <stdexcept>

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

    // Runs one statement with its values bound in order; throws DatabaseError on failure.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;

    // Runs work inside a transaction: committed when it returns, rolled back when it throws.
    void inTransaction(const std::function<void()> &work) const;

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
