#pragma once
#include "backoffice/cashRegister.h"
#include "backoffice/saleRequest.h"
#include "backoffice/taxes.h"

#include <QString>
#include <optional>
#include <vector>

namespace tovira::backoffice {

class Database;

// A product of the organisation as a check line names it.
struct SoldProduct {
    qint64 id = 0;
    QString code;
    QString name;
    QString barcode;
    QString uktzed;
    QString unitId;
    QString unitsName;
    QString unitsCode;
    bool weighed = false;
    bool tracked = false;
    QString taxGroupId;
};

struct PlannedLine {
    SaleLine sent;
    SoldProduct product;
    TaxRule rule;
    qint64 gross = 0;  // price times quantity, in cents
    qint64 amount = 0; // after the line's discount
};

struct PlannedPayment {
    SalePayment sent;
    PaymentType type;
};

struct RefundSource {
    qint64 checkId = 0;
    QString guid;
    QString fiscalNumber;
};

struct CheckCustomer {
    qint64 id = 0;
    QString name;
    QString tel;
};

// A sale or refund that may be issued as it stands: every figure in cents.
struct SalePlan {
    SaleRequest request;
    std::vector<PlannedLine> lines;
    std::vector<PlannedPayment> payments;
    std::optional<RefundSource> refundOf;
    std::optional<CheckCustomer> customer;
    qint64 subtotal = 0; // the lines before their discounts
    qint64 discount = 0;
    qint64 goods = 0;    // the lines after their discounts
    qint64 paid = 0;     // what the payments come to: the check's sum
    qint64 rounding = 0; // paid - goods, within what the till's rounding explains
    std::vector<TaxTotal> taxes;
};

// Checks the sale before anything is issued: the goods are the organisation's (listed, for a sale),
// piece goods come in whole pieces, discounts stay within their lines, the payments name the
// organisation's payment types and add up to the goods to the cent, and a refund names a sale of the
// organisation and returns no more of any product than that sale sold, and pays back no more for it
// than that sale took, less what was returned before, with no more cash than the drawer holds. `module` is
// the acquiring module the sale is paid through,
// "" for a sale issued at once, which then may not hold a payment of a module. Nothing, with the reason
// for the cashier in *refusal, when the sale cannot be issued.
std::optional<SalePlan> planSale(const Database &db, const CashRegister &cashRegister, SaleRequest request,
                                 const QString &module, QString *refusal);

// A quantity in thousandths as the check writes it: three decimals for weighed goods, whole pieces
// otherwise.
QString quantityText(qint64 thousandths, bool weighed);

} // namespace tovira::backoffice
