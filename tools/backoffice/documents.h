#pragma once
#include <QString>
#include <boost/json/object.hpp>
#include <optional>
#include <vector>

namespace tovira::backoffice {

class Database;
struct CashRegister;

// The operation types of the day's documents, as the till reads them.
namespace operation {
inline const QString kSale = QStringLiteral("Продажа");
inline const QString kRefund = QStringLiteral("Возврат");
inline const QString kDeposit = QStringLiteral("Внесение");
inline const QString kWithdrawal = QStringLiteral("Видача");
} // namespace operation

struct DocumentPayment {
    qint64 typeId = 0;
    QString label;
    qint64 cents = 0;
    bool cash = false;
};

// A check or a service check (cash deposit or withdrawal) about to be recorded.
struct NewDocument {
    QString operationType;
    qint64 sumCents = 0;
    std::optional<qint64> refundOf; // the check a refund returns goods of
    std::vector<DocumentPayment> payments;
    boost::json::object record; // the document's own members; recordDocument adds the common ones
};

struct RecordedDocument {
    qint64 id = 0;
    QString guid;
    qint64 shiftId = 0;
};

// Records the document in the register's open shift, opening one first when the shift is closed, as
// cloud registers do; numbers it in the register's sequences and stores its record with the members
// every document carries (ids, numbers, date and time, register, organisation, cashier). Runs inside
// the caller's transaction.
RecordedDocument recordDocument(const Database &db, const CashRegister &cashRegister, NewDocument document);

// The stored record of a document of the organisation by its guid.
std::optional<boost::json::object> documentByGuid(const Database &db, qint64 orgId, const QString &guid);
// ... of any organisation: a guid is hard to guess, so it opens the check's own page.
std::optional<boost::json::object> documentByGuid(const Database &db, const QString &guid);

// A stored record read back.
boost::json::object storedRecord(const QString &json);

} // namespace tovira::backoffice
