/*
 * Maps request paths to their handlers, key rules and effects. allOperations() lets each group add
 * its entries to one table, which is then searched by exact path.
 */
#include "backoffice/operationTable.h"

namespace tovira::backoffice {

// Adding a path again replaces its earlier entry.
void OperationTable::add(const QString &path, KeyRule keyRule, Handler handler, Effect effect) {
    m_entries.insert_or_assign(path, Entry{keyRule, std::move(handler), effect});
}

// The pointer stays valid through later additions, since std::map does not move its nodes.
const OperationTable::Entry *OperationTable::find(const QString &path) const {
    const auto it = m_entries.find(path);
    return it == m_entries.end() ? nullptr : &it->second;
}

QString notSignedInRefusal() {
    return QStringLiteral("Користувач не увійшов під цим ключем авторизації");
}

OperationTable allOperations() {
    OperationTable table;
    addSessionOperations(table);
    addCatalogueOperations(table);
    addCustomerOperations(table);
    addCheckOperations(table);
    addShiftOperations(table);
    addAcquiringOperations(table);
    return table;
}

} // namespace tovira::backoffice
