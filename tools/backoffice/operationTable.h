#pragma once
#include "backoffice/outcome.h"

#include <QString>
#include <boost/json/value.hpp>
#include <functional>
#include <map>

namespace tovira::backoffice {

class Database;

// What an operation needs in its token: nothing more, a known authorisation key, or a key under which
// an account is signed in (the operation then works on that account's organisation only).
enum class KeyRule { NotNeeded, Required, SignedIn };

// One request that passed the token check, as an operation sees it.
struct Call {
    const Database &db;
    const boost::json::value &q; // the token's "q" claim
    QString authKey;             // a known key when the operation requires one
    qint64 accountId = 0;        // with KeyRule::SignedIn: the account signed in under the key
    qint64 orgId = 0;            // ... and its organisation
    QString linkBase;            // "http://127.0.0.1:<port>": where the office's own pages are
};

// Whether an operation changes what the office holds. A request of one that does, sent again as it was,
// gets the first answer again instead of being carried out twice (see ReplayedAnswers).
enum class Effect { Reads, Changes };

class OperationTable {
public:
    using Handler = std::function<Outcome(const Call &)>;
    struct Entry {
        KeyRule keyRule;
        Handler handler;
        Effect effect;
    };

    void add(const QString &path, KeyRule keyRule, Handler handler, Effect effect = Effect::Reads);
    // The operation answering the path ("users/account_login"), or null.
    const Entry *find(const QString &path) const;

private:
    std::map<QString, Entry> m_entries;
};

// The refusal for a key under which nobody is signed in.
QString notSignedInRefusal();

// Every operation the back office answers. Each group lives in a file of its own and adds itself here.
OperationTable allOperations();

void addSessionOperations(OperationTable &table);   // sessionOperations.cpp
void addCatalogueOperations(OperationTable &table); // catalogueOperations.cpp
void addCustomerOperations(OperationTable &table);  // customerOperations.cpp
void addCheckOperations(OperationTable &table);     // checkOperations.cpp
void addShiftOperations(OperationTable &table);     // shiftOperations.cpp
void addAcquiringOperations(OperationTable &table); // acquiringOperations.cpp

} // namespace tovira::backoffice
