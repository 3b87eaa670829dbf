/*
 * Turns a parsed sale or refund request into a SalePlan, or into a reason for refusing it.
 * planSale matches the lines to products and prices them, matches the payments to payment types,
 * compares the two sums and looks up the customer; for a refund it then consults the original sale
 * and the cash drawer. Later steps read what earlier ones left in the plan, and the first problem
 * ends the work with its text in *refusal. Money is counted in whole cents and quantities in
 * thousandths, so comparisons are exact.
 */
#include "backoffice/salePlan.h"

#include "backoffice/database.h"
#include "backoffice/documents.h"
#include "backoffice/money.h"
#include "backoffice/shifts.h"

#include <QHash>
#include <QSqlQuery>

namespace tovira::backoffice {

namespace {

// No check may come to more: 1,000,000,000.00.
constexpr qint64 kMostCents = 100'000'000'000;

// rule stays empty when the product has no tax group, and listed is false when its status is not
// '1'. planLine decides what either means for the sale.
struct FoundProduct {
    SoldProduct product;
    std::optional<TaxRule> rule;
    bool listed = false;
};

// The LEFT JOINs keep a product that has no unit or tax group, so that planLine can refuse a
// missing group with its own message instead of reporting an unknown code.
std::optional<FoundProduct> productWithCode(const Database &db, qint64 orgId, const QString &code) {
    QSqlQuery query =
        db.run(QStringLiteral(
                   "SELECT p.id, p.code, p.name, p.barcode, p.code_uktzed, IFNULL(p.unit_id, ''),"
                   " IFNULL(u.units_name, ''), IFNULL(u.units_code, ''), IFNULL(u.is_weight, '0'), p.track,"
                   " IFNULL(p.tax_group_id, ''), g.tax_letters, g.tax_prc, g.excise_prc, p.status"
                   " FROM products p LEFT JOIN units u ON u.id = p.unit_id"
                   " LEFT JOIN tax_groups g ON g.id = p.tax_group_id WHERE p.org_id = ? AND p.code = ?"),
               {orgId, code});
    if (!query.next())
        return std::nullopt;
    const auto text = [&query](int column) { return query.value(column).toString(); };
    FoundProduct found;
    // The values fill SoldProduct by position, so the first eleven columns of the SELECT, this
    // list and the struct's fields must keep the same order.
    found.product = {query.value(0).toLongLong(),
                     text(1),
                     text(2),
                     text(3),
                     text(4),
                     text(5),
                     text(6),
                     text(7),
                     text(8) == QLatin1String("1"),
                     text(9) == QLatin1String("1"),
                     text(10)};
    if (!query.value(11).isNull())
        found.rule = TaxRule::fromGroup(text(11), text(12), text(13));
    found.listed = text(14) == QLatin1String("1");
    return found;
}

std::optional<PlannedLine> planLine(const Database &db, qint64 orgId, const SaleLine &line, bool refund,
                                    QString *refusal) {
    const auto found = productWithCode(db, orgId, line.productCode);
    // A refund may name goods that were delisted after they were sold; a sale may not.
    if (!found || (!refund && !found->listed)) {
        *refusal = QStringLiteral("Товар з кодом «%1» не знайдено").arg(line.productCode);
        return std::nullopt;
    }
    const SoldProduct &product = found->product;
    if (!found->rule) {
        *refusal = QStringLiteral("Товар «%1» не має податкової групи з вірною ставкою").arg(product.name);
        return std::nullopt;
    }
    // 2000 thousandths are two pieces and pass; 1500 leave a remainder of 500 and are refused. The
    // message asks for the weighed form, because the whole-piece form would show 1500 as 1.
    if (!product.weighed && line.quantity % 1000 != 0) {
        *refusal = QStringLiteral("Товар «%1» продається поштучно: кількість %2 має бути цілою")
                       .arg(product.name, quantityText(line.quantity, true));
        return std::nullopt;
    }
    const qint64 gross = money::lineCents(line.price, line.quantity);
    // Bounding the line also bounds the running sums: 1000 lines at the limit come to 10^14 cents,
    // far within a qint64.
    if (gross > kMostCents) {
        *refusal = QStringLiteral("Сума рядка «%1» завелика").arg(product.name);
        return std::nullopt;
    }
    // Keeps the line's amount from falling below zero. A discount equal to the gross is allowed
    // and leaves 0.
    if (line.discount > gross) {
        *refusal = QStringLiteral("Знижка на «%1» (%2) більша за суму рядка (%3)")
                       .arg(product.name, money::centsText(line.discount), money::centsText(gross));
        return std::nullopt;
    }
    return PlannedLine{line, product, *found->rule, gross, gross - line.discount};
}

// On a refusal the plan is left partly filled, and planSale then discards it.
bool planLines(const Database &db, qint64 orgId, SalePlan &plan, QString *refusal) {
    for (const SaleLine &line : plan.request.lines) {
        auto planned = planLine(db, orgId, line, plan.request.isRefund, refusal);
        if (!planned)
            return false;
        plan.subtotal += planned->gross;
        plan.discount += planned->sent.discount;
        plan.goods += planned->amount;
        plan.lines.push_back(std::move(*planned));
    }
    return true;
}

// The label and the code must both match. The result points into types, so it lasts only as long
// as that vector; planPayments copies the type into the plan.
const PaymentType *typeOf(const std::vector<PaymentType> &types, const SalePayment &payment) {
    for (const PaymentType &type : types)
        if (type.label == payment.label && type.code == QString::number(payment.payCode))
            return &type;
    return nullptr;
}

// A null type stands for a payment that matched nothing, so that test has to stay ahead of those
// that read the type.
std::optional<QString> paymentProblem(const PaymentType *type, const SalePayment &payment,
                                      const QString &module) {
    if (!type)
        return QStringLiteral("Невідомий тип оплати «%1»").arg(payment.label);
    if (payment.remains.value_or(0) > 0 && !type->cash)
        return QStringLiteral("Решту можна видати лише готівкою, а не «%1»").arg(type->label);
    // A type tied to a module is accepted only in a sale that goes through that module, so an
    // empty module refuses it. pos_terminal_privat is exempt and passes with any module.
    if (!type->module.isEmpty() && type->module != QLatin1String("pos_terminal_privat") &&
        type->module != module)
        return QStringLiteral("Оплату «%1» приймає NFC-еквайринг банку: її не можна провести інакше")
            .arg(type->label);
    return std::nullopt;
}

bool planPayments(const Database &db, qint64 orgId, const QString &module, SalePlan &plan, QString *refusal) {
    const std::vector<PaymentType> types = paymentTypesOf(db, orgId);
    bool throughModule = false;
    for (const SalePayment &payment : plan.request.payments) {
        const PaymentType *type = typeOf(types, payment);
        if (const auto problem = paymentProblem(type, payment, module)) {
            *refusal = *problem;
            return false;
        }
        // One payment through the module is enough; the rest of the check may be paid in another
        // way that paymentProblem accepts.
        throughModule = throughModule || (!module.isEmpty() && type->module == module);
        plan.paid += payment.value;
        plan.payments.push_back({payment, *type});
    }
    if (!module.isEmpty() && !throughModule) {
        *refusal = QStringLiteral("У чеку немає оплати через «%1»").arg(module);
        return false;
    }
    return true;
}

// The till sums its figures in binary floating point and rounds once, on the whole check; the check
// rounds every line to the cent. The two can part by half a cent for every line whose amount or
// discount had to be rounded, and by half a cent on the total. A wider gap is a wrong sum.
qint64 roundingAllowance(const std::vector<PlannedLine> &lines) {
    // A price of 12.35 for a quantity of 0.333 gives 1235 * 333 = 411255; the remainder of 255
    // means the line was rounded, so it counts. A discounted line counts whatever its product.
    const auto rounded = std::count_if(lines.begin(), lines.end(), [](const PlannedLine &line) {
        return (line.sent.price * line.sent.quantity) % 1000 != 0 || line.sent.discount > 0;
    });
    // Half a cent for each counted line and half for the total, cut to whole cents: no lines allow
    // 0, one or two allow 1, three allow 2.
    return (qint64(rounded) + 1) / 2;
}

// Needs the sums left by both planLines and planPayments. The rounding is negative when the
// payments come to less than the goods: 9999 paid for 10000 gives -1, which passes if at least one
// line was rounded or discounted.
bool checkSums(SalePlan &plan, QString *refusal) {
    if (plan.goods > kMostCents || plan.paid > kMostCents) {
        *refusal = QStringLiteral("Сума чека завелика");
        return false;
    }
    plan.rounding = plan.paid - plan.goods;
    if (std::abs(plan.rounding) > roundingAllowance(plan.lines)) {
        *refusal = QStringLiteral("Сума оплат %1 не дорівнює сумі чека %2")
                       .arg(money::centsText(plan.paid), money::centsText(plan.goods));
        return false;
    }
    return true;
}

// What lines of one product come to: quantity in thousandths, money after discounts in cents.
struct Taken {
    qint64 quantity = 0;
    qint64 cents = 0;
};

// where becomes part of the SQL text, so it has to be a column name fixed in the code, while
// checkId is bound as a value. With "c.id" the sums cover one check; with "c.refund_of" they cover
// all the refunds made against it.
QHash<qint64, Taken> takenByProduct(const Database &db, const QString &where, qint64 checkId) {
    QSqlQuery query = db.run(QStringLiteral("SELECT l.product_id, SUM(l.quantity), SUM(l.amount_cents)"
                                            " FROM check_lines l JOIN checks c ON c.id = l.check_id"
                                            " WHERE %1 = ? GROUP BY l.product_id")
                                 .arg(where),
                             {checkId});
    QHash<qint64, Taken> taken;
    while (query.next())
        taken.insert(query.value(0).toLongLong(), {query.value(1).toLongLong(), query.value(2).toLongLong()});
    return taken;
}

std::optional<RefundSource> refundedSale(const Database &db, qint64 orgId, const SaleRequest &request,
                                         QString *refusal) {
    // The operation type restricts the match to sales, so a refund cannot serve as the source of
    // another refund.
    QSqlQuery query = db.run(QStringLiteral("SELECT id, ordertaxnum FROM checks WHERE org_id = ? AND guid = ?"
                                            " AND operation_type = ?"),
                             {orgId, request.refundFrom, operation::kSale});
    if (request.refundFrom.isEmpty() || !query.next()) {
        *refusal =
            request.refundFrom.isEmpty()
                ? QStringLiteral("Не вказано чек, за яким повертають товар")
                : QStringLiteral("Чек «%1», за яким повертають товар, не знайдено").arg(request.refundFrom);
        return std::nullopt;
    }
    RefundSource source{query.value(0).toLongLong(), request.refundFrom, query.value(1).toString()};
    // The fiscal number may be left out, but one that is given has to agree with the stored check.
    if (!request.refundFromFiscal.isEmpty() && request.refundFromFiscal != source.fiscalNumber) {
        *refusal = QStringLiteral("Фіскальний номер «%1» не відповідає чеку, за яким повертають товар")
                       .arg(request.refundFromFiscal);
        return std::nullopt;
    }
    return source;
}

// A refund returns no more of a product than the sale sold, less what earlier refunds returned, and
// pays back no more for it than the sale took for it, less what earlier refunds paid back.
bool checkRefundedGoods(const Database &db, const SalePlan &plan, QString *refusal) {
    const QHash<qint64, Taken> sold = takenByProduct(db, QStringLiteral("c.id"), plan.refundOf->checkId);
    const QHash<qint64, Taken> returned =
        takenByProduct(db, QStringLiteral("c.refund_of"), plan.refundOf->checkId);
    QHash<qint64, Taken> asked;
    for (const PlannedLine &line : plan.lines) {
        const SoldProduct &product = line.product;
        // Accumulates over the lines, so splitting a product between lines does not get round the
        // limit. With 3 pieces sold and 1 returned, lines of 1 and 2 pieces fail at the second:
        // 3000 is more than 3000 - 1000.
        Taken &wanted = asked[product.id];
        wanted.quantity += line.sent.quantity;
        wanted.cents += line.amount;
        if (!sold.contains(product.id)) {
            *refusal = QStringLiteral("Товару «%1» немає в чеку, за яким повертають товар").arg(product.name);
            return false;
        }
        const Taken bought = sold.value(product.id);
        const Taken back = returned.value(product.id);
        if (wanted.quantity > bought.quantity - back.quantity) {
            *refusal = QStringLiteral("Товару «%1» продано %2, вже повернуто %3: повернути ще %4 не можна")
                           .arg(product.name, quantityText(bought.quantity, product.weighed),
                                quantityText(back.quantity, product.weighed),
                                quantityText(wanted.quantity, product.weighed));
            return false;
        }
        // Checked apart from the quantity, since the refund's lines carry their own prices: one
        // piece of two sold for 50.00 in all could otherwise be refunded at 60.00.
        if (wanted.cents > bought.cents - back.cents) {
            *refusal = QStringLiteral("За товар «%1» сплачено %2, вже повернуто %3: повернути ще %4 не можна")
                           .arg(product.name, money::centsText(bought.cents), money::centsText(back.cents),
                                money::centsText(wanted.cents));
            return false;
        }
    }
    return true;
}

bool checkRefundCash(const Database &db, const CashRegister &cashRegister, const SalePlan &plan,
                     QString *refusal) {
    qint64 cash = 0;
    for (const PlannedPayment &payment : plan.payments)
        if (payment.type.cash)
            cash += payment.sent.value;
    const auto shift = openShiftOf(db, cashRegister.terminalId);
    // Without an open shift the drawer counts as empty, so any cash refund is refused, while a
    // refund without cash still passes.
    const qint64 left = shift ? shiftTotals(db, *shift).cashLeft : 0;
    if (cash > left) {
        *refusal = QStringLiteral("Недостатньо готівки в касі: залишок %1, а повернути треба %2")
                       .arg(money::centsText(left), money::centsText(cash));
        return false;
    }
    return true;
}

bool planRefund(const Database &db, const CashRegister &cashRegister, SalePlan &plan, QString *refusal) {
    plan.refundOf = refundedSale(db, cashRegister.orgId, plan.request, refusal);
    // The order matters: checkRefundedGoods reads refundOf, which is empty when refundedSale has
    // refused.
    return plan.refundOf && checkRefundedGoods(db, plan, refusal) &&
           checkRefundCash(db, cashRegister, plan, refusal);
}

// A request without a client id succeeds and leaves the plan's customer empty; an id that is given
// must belong to an active customer of the organisation.
bool findCustomer(const Database &db, qint64 orgId, SalePlan &plan, QString *refusal) {
    if (!plan.request.clientId)
        return true;
    QSqlQuery query = db.run(QStringLiteral("SELECT name, tel FROM customers WHERE org_id = ? AND id = ?"
                                            " AND status = '1'"),
                             {orgId, *plan.request.clientId});
    if (!query.next()) {
        *refusal = QStringLiteral("Клієнта з кодом «%1» не знайдено").arg(*plan.request.clientId);
        return false;
    }
    plan.customer = {*plan.request.clientId, query.value(0).toString(), query.value(1).toString()};
    return true;
}

} // namespace

std::optional<SalePlan> planSale(const Database &db, const CashRegister &cashRegister, SaleRequest request,
                                 const QString &module, QString *refusal) {
    SalePlan plan;
    plan.request = std::move(request);
    const qint64 orgId = cashRegister.orgId;
    if (!planLines(db, orgId, plan, refusal) || !planPayments(db, orgId, module, plan, refusal) ||
        !checkSums(plan, refusal) || !findCustomer(db, orgId, plan, refusal))
        return std::nullopt;
    // Comes after the general checks because it compares the planned lines and payments with what
    // was sold and what is in the drawer.
    if (plan.request.isRefund && !planRefund(db, cashRegister, plan, refusal))
        return std::nullopt;
    std::vector<TaxedAmount> amounts;
    // Taxes are worked out from the amounts after discounts, one entry per line with that line's
    // own rule.
    for (const PlannedLine &line : plan.lines)
        amounts.push_back({line.rule, line.amount});
    plan.taxes = taxTotals(amounts);
    return plan;
}

// The whole-piece form divides and drops any remainder, so it suits only multiples of 1000: 2000
// gives "2".
QString quantityText(qint64 thousandths, bool weighed) {
    return weighed ? money::text(thousandths, 3) : QString::number(thousandths / 1000);
}

} // namespace tovira::backoffice
