#pragma once
#include "models/account.h"

#include <QString>

namespace tovira {

// Who is signed in and at which cash register: all "" until a user is loaded.
class Session {
public:
    const QString &cashierName() const { return m_cashierName; }
    const QString &userId() const { return m_userId; }
    const QString &orgId() const { return m_orgId; }
    const QString &terminalNo() const { return m_terminalNo; }
    const QString &terminalLabel() const { return m_terminalLabel; }
    const QString &terminalAddress() const { return m_terminalAddress; }
    const QString &fiscalMode() const { return m_fiscalMode; }

    // The cashier's name is their own "cashiername", or "name sname" when they have none.
    void apply(const User &user);
    // After a shift operation, until the user is loaded again.
    void setTerminalLabel(const QString &label) { m_terminalLabel = label; }
    void clear() { *this = Session(); }

private:
    QString m_cashierName;
    QString m_userId;
    QString m_orgId;
    QString m_terminalNo;
    QString m_terminalLabel;
    QString m_terminalAddress;
    QString m_fiscalMode;
};

} // namespace tovira
