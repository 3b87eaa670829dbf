/*
 * Copies the loaded user and their current terminal into the session, overwriting all seven
 * fields, so nothing of an earlier user stays behind.
 */
#include "config/session.h"

namespace tovira {

void Session::apply(const User &user) {
    m_cashierName = user.cashiername.isEmpty() ? user.name + u' ' + user.sname : user.cashiername;
    m_userId = user.id;
    m_orgId = user.orgId;
    m_terminalNo = user.currentTerminal.terminalNo;
    m_terminalAddress = user.currentTerminal.address.label;
    m_terminalLabel = user.currentTerminal.label;
    m_fiscalMode = user.currentTerminal.fiscalMode;
}

} // namespace tovira
