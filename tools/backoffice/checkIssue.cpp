/*
 * Turns a finished SalePlan into stored data: a JSON record of the check, the recorded document
 * with its payments, then a check line and a stock movement for each planned line. issueCheck
 * drives it: saleRecord builds the record from the plan, recordDocument stores it and gives the
 * check id, and moveStock uses that id. Amounts are counted in cents and quantities in
 * thousandths, and become texts only when written. No transaction is opened here, so the caller
 * must hold one.
 */
#include "backoffice/checkIssue.h"

#include "backoffice/cashRegister.h"
#include "backoffice/database.h"
#include "backoffice/inputChecks.h"
#include "backoffice/money.h"
#include "backoffice/outcome.h"
#include "backoffice/salePlan.h"

#include <QSqlQuery>
#include <QStringList>

namespace tovira::backoffice {

namespace {

// Stock movement types, as the stock service reports them.
const QString kMovementAdded = QStringLiteral("1");
const QString kMovementSale = QStringLiteral("2");

boost::json::string money2(qint64 cents) {
    return jsonText(money::centsText(cents));
}

// "sum" is the line's gross and "total" its planned amount, with the discount given beside them.
// Quantities go through quantityText with the weighed flag, the same way as in the stock movement.
// Goods without excise labels get an empty array.
boost::json::object lineObject(const PlannedLine &line) {
    const SoldProduct &product = line.product;
    boost::json::array labels;
    for (const QString &label : line.sent.exciseLabels)
        labels.push_back(jsonText(label));
    return {{"code", jsonText(product.code)},
            {"product_name", jsonText(product.name)},
            {"quantity", jsonText(quantityText(line.sent.quantity, product.weighed))},
            {"discount_sum", money2(line.sent.discount)},
            {"barcode", jsonText(product.barcode)},
            {"excise_labels", std::move(labels)},
            {"uktzed", jsonText(product.uktzed)},
            {"unit_id", jsonText(product.unitId)},
            {"units_name", jsonText(product.unitsName)},
            {"units_code", jsonText(product.unitsCode)},
            {"letters", jsonText(line.rule.letters)},
            {"is_weight", product.weighed ? "1" : "0"},
            {"is_refund", "0"},
            {"price", money2(line.sent.price)},
            {"sum", money2(line.gross)},
            {"total", money2(line.amount)},
            {"product", jsonText(product.code)},
            {"tax_group", jsonText(product.taxGroupId)}};
}

boost::json::object paymentObject(const PlannedPayment &payment) {
    const SalePayment &sent = payment.sent;
    // An absent amount becomes an empty text, which keeps it distinct from an amount of zero.
    const auto optionalMoney = [](const std::optional<qint64> &cents) {
        return cents ? money2(*cents) : boost::json::string();
    };
    const AcquirerDetails &acquirer = sent.acquirer;
    return {{"pay_code", sent.payCode},
            {"value", money2(sent.value)},
            {"label", jsonText(payment.type.label)},
            {"fiscal", jsonText(payment.type.fiscal)},
            {"provided", optionalMoney(sent.provided)},
            {"remains", optionalMoney(sent.remains)},
            {"name", jsonText(acquirer.name)},
            {"acquirenm", jsonText(acquirer.acquirenm)},
            {"acquiretransid", jsonText(acquirer.acquiretransid)},
            {"deviceid", jsonText(acquirer.deviceid)},
            {"epzdetails", jsonText(acquirer.epzdetails)},
            {"authcd", jsonText(acquirer.authcd)}};
}

// The rate uses the same formatter as money because it is kept in hundredths of a percent: 2000
// stands for 20 percent.
boost::json::object taxObject(const TaxTotal &tax) {
    const bool vat = tax.kind == TaxTotal::Kind::Vat;
    return {{"type", vat ? "vat" : "excise"},
            {"name", vat ? "ПДВ" : "Акцизний податок"},
            {"letter", jsonText(tax.letter)},
            {"prc", jsonText(money::centsText(tax.rate))},
            {"turnover", money2(tax.turnover)},
            {"sourcesum", money2(tax.source)},
            {"sum", money2(tax.sum)}};
}

// Maps the items to JSON one by one in their given order; an empty vector gives an empty array.
template <typename Item, typename Write>
boost::json::array arrayOf(const std::vector<Item> &items, Write write) {
    boost::json::array array;
    for (const Item &item : items)
        array.push_back(write(item));
    return array;
}

// Splits the payments into cash and everything else, by the payment type's cash flag. Change is
// added up separately and not taken off the cash: 15000 in cash with 2500 returned plus 5000 by
// card gives cash 15000, card 5000 and change 2500, all in cents.
void putPaymentSummary(boost::json::object &record, const SalePlan &plan) {
    qint64 cash = 0, card = 0, change = 0;
    QStringList labels;
    for (const PlannedPayment &payment : plan.payments) {
        (payment.type.cash ? cash : card) += payment.sent.value;
        // A payment without a remainder adds nothing.
        change += payment.sent.remains.value_or(0);
        labels << payment.type.label;
    }
    record["cash"] = money2(cash);
    record["card"] = money2(card);
    record["change"] = money2(change);
    record["paytype"] = jsonText(labels.join(u' '));
}

// Everything is taken from the plan and nothing is looked up, so the record shows the sale as it
// was planned. Without a customer or a refunded check, the matching members are empty texts and
// not left out.
boost::json::object saleRecord(const SalePlan &plan) {
    const SaleRequest &request = plan.request;
    boost::json::object record;
    record["sales"] = arrayOf(plan.lines, lineObject);
    record["payments"] = arrayOf(plan.payments, paymentObject);
    record["taxes"] = arrayOf(plan.taxes, taxObject);
    record["client_id"] = jsonText(plan.customer ? QString::number(plan.customer->id) : QString());
    record["name"] = jsonText(plan.customer ? plan.customer->name : QString());
    // A phone sent with the request wins; the customer's own number only fills in when none was
    // sent.
    record["phone"] = jsonText(plan.customer && request.phone.isEmpty() ? plan.customer->tel : request.phone);
    record["email"] = jsonText(request.email);
    record["comment"] = jsonText(request.comment);
    record["subtotal"] = money2(plan.subtotal);
    record["total_discount"] = money2(plan.discount);
    record["total"] = money2(plan.goods);
    record["rounding"] = money2(plan.rounding);
    // Written as a text, not as a JSON boolean.
    record["is_refund"] = request.isRefund ? "true" : "false";
    record["refund_from"] = jsonText(plan.refundOf ? plan.refundOf->guid : QString());
    record["refund_from_fiscal"] = jsonText(plan.refundOf ? plan.refundOf->fiscalNumber : QString());
    putPaymentSummary(record, plan);
    return record;
}

// A stock text read in thousandths; the stock of a tracked good may have gone below zero.
qint64 stockThousandths(const QString &text) {
    // The sign is cut off before parsing and put back afterwards: "-2.5" is read as 2500 and
    // returned as -2500. A text that cannot be read counts as 0.
    const bool negative = text.startsWith(u'-');
    const qint64 magnitude = money::units(negative ? text.mid(1) : text, 3, 15).value_or(0);
    return negative ? -magnitude : magnitude;
}

// The counterpart of stockThousandths: quantityText gets the magnitude only, and the minus is put
// in front of its result.
QString stockText(qint64 thousandths, bool weighed) {
    const QString magnitude = quantityText(thousandths < 0 ? -thousandths : thousandths, weighed);
    return thousandths < 0 ? u'-' + magnitude : magnitude;
}

// Writes the check line and the movement for every product, tracked or not; only the stock change
// further down depends on tracking. Both rows carry the check id, so the check must be recorded
// first.
void moveStock(const Database &db, const CashRegister &cashRegister, const PlannedLine &line, qint64 checkId,
               bool refund) {
    const SoldProduct &product = line.product;
    db.run(QStringLiteral("INSERT INTO check_lines (check_id, product_id, quantity, amount_cents)"
                          " VALUES (?, ?, ?, ?)"),
           {checkId, product.id, line.sent.quantity, line.amount});
    // The quantity is stored without a sign; the movement type alone tells whether goods went out
    // or came back.
    db.run(QStringLiteral("INSERT INTO stock_movements (org_id, product_id, quantity, type, total, sale_u_id,"
                          " created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {cashRegister.orgId, product.id, quantityText(line.sent.quantity, product.weighed),
            refund ? kMovementAdded : kMovementSale, money::centsText(line.amount), QString::number(checkId),
            cashRegister.accountId, input::timestamp()});
    if (!product.tracked)
        return;
    // Read afresh for each line, so a product that stands on two lines is lowered twice: from
    // 10000, lines of 2000 and 3000 leave 8000 and then 5000. Nothing stops the result from going
    // below zero.
    QSqlQuery stock = db.run(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {product.id});
    const qint64 before = stock.next() ? stockThousandths(stock.value(0).toString()) : 0;
    const qint64 after = before + (refund ? line.sent.quantity : -line.sent.quantity);
    db.run(QStringLiteral("UPDATE products SET stock = ? WHERE id = ?"),
           {stockText(after, product.weighed), product.id});
}

} // namespace

// The document is completed before it is recorded, because recordDocument takes it over by move.
// The stock follows, since its rows need the new id.
RecordedDocument issueCheck(const Database &db, const CashRegister &cashRegister, const SalePlan &plan) {
    const bool refund = plan.request.isRefund;
    NewDocument document{refund ? operation::kRefund : operation::kSale,
                         plan.paid,
                         plan.refundOf ? std::optional(plan.refundOf->checkId) : std::nullopt,
                         {},
                         saleRecord(plan)};
    // Label and cash flag are copied from the payment type along with its id, so the document
    // carries them itself.
    for (const PlannedPayment &payment : plan.payments)
        document.payments.push_back(
            {payment.type.id, payment.type.label, payment.sent.value, payment.type.cash});
    const RecordedDocument recorded = recordDocument(db, cashRegister, std::move(document));
    // Done in the order of the plan; moveStock relies on one line being finished before the next
    // reads the stock.
    for (const PlannedLine &line : plan.lines)
        moveStock(db, cashRegister, line, recorded.id, refund);
    return recorded;
}

} // namespace tovira::backoffice
