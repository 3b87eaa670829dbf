#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace tovira::backoffice {

class Database;

// The cash register an account works on, with everything its documents print about it.
struct CashRegister {
    qint64 orgId = 0;
    qint64 accountId = 0;
    qint64 terminalId = 0;
    QString terminalNo; // the register's local number
    QString numFiscal;  // its fiscal number
    QString fiscalMode; // "0": non-fiscal, its checks get no fiscal number
    QString orgName;
    QString tin;
    QString pointName;
    QString pointAddress;
    QString cashier; // the account's cashier name, or its first name and surname

    bool isFiscal() const { return fiscalMode != QLatin1String("0"); }
};

// The account's current cash register; nothing for an account without one.
std::optional<CashRegister> cashRegisterOf(const Database &db, qint64 accountId);

// The refusal for an account without a cash register.
QString noCashRegisterRefusal();

// The register's next internal document number. Numbers are kept in the database and only grow.
QString takeOrderNumber(const Database &db, const CashRegister &cashRegister);
// Its next fiscal number; "" on a non-fiscal register, whose documents carry none.
QString takeFiscalNumber(const Database &db, const CashRegister &cashRegister);

// A payment type of the organisation. The first in the organisation's order is cash: the till takes
// it so, and it alone gives change and fills the drawer.
struct PaymentType {
    qint64 id = 0;
    QString label;
    QString fiscal;
    QString code;
    QString module; // "" for plain types, else the acquiring module that takes the payment
    bool cash = false;
};

std::vector<PaymentType> paymentTypesOf(const Database &db, qint64 orgId);

} // namespace tovira::backoffice
