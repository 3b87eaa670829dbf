#pragma once
#include "outcome.h"

#include <QString>
#include <boost/json/value.hpp>
#include <functional>
#include <map>

namespace tovira::backoffice {

class Database;

// Whether an operation needs a known authorisation key in its token.
enum class KeyRule { Required, NotNeeded };

// One request that passed the token check, as an operation sees it.
struct Call {
    const Database &db;
    const boost::json::value &q; // the token's "q" claim
    QString authKey;             // a known key when the operation requires one
};

class OperationTable {
public:
    using Handler = std::function<Outcome(const Call &)>;
    struct Entry {
        KeyRule keyRule;
        Handler handler;
    };

    void add(const QString &path, KeyRule keyRule, Handler handler);
    // The operation answering the path ("users/account_login"), or null.
    const Entry *find(const QString &path) const;

private:
    std::map<QString, Entry> m_entries;
};

// Every operation the back office answers. Each group lives in a file of its own and adds itself here.
OperationTable allOperations();

void addSessionOperations(OperationTable &table); // sessionOperations.cpp

} // namespace tovira::backoffice
