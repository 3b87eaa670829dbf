#pragma once
#include "backoffice/documents.h"

namespace tovira::backoffice {

class Database;
struct CashRegister;
struct SalePlan;

// Issues the planned sale or refund: the check in the register's open shift (opened
// first when closed), its lines and payments, the stock of tracked goods lowered by a sale and raised
// by a refund, and a stock movement for every line. Runs inside the caller's transaction, so that all
// of it or nothing is kept. Gives the recorded check.
RecordedDocument issueCheck(const Database &db, const CashRegister &cashRegister, const SalePlan &plan);

} // namespace tovira::backoffice
