#pragma once
#include "posterminal/ledger.h"

#include <QDateTime>
#include <QString>
#include <boost/json/object.hpp>

namespace tovira::posterminal {

// Identity of the simulated terminal, printed on its answers and receipts.
struct TerminalIdentity {
    QString terminalId = QStringLiteral("S1A00001");
    QString merchant = QStringLiteral("ТОВ \"Товіра Демо\"");
};

// An approved card transaction as the terminal reports it.
struct Approval {
    QString method; // "Purchase" or "Refund"
    qint64 amount = 0;
    QString rrn;
    QString pan;
    QString paymentSystem;
    QString approvalCode;
    QDateTime at;
};

boost::json::object approvedAnswer(const Approval &approval, const TerminalIdentity &identity);
boost::json::object declinedAnswer(const QString &method, const QString &code, const QString &description);
boost::json::object busyAnswer(const QString &method);

// The terminal's own text for a refusal code (the cash register shows its own for the codes it knows).
QString declineDescription(const QString &code);

} // namespace tovira::posterminal
