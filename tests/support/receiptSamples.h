/*
 * Builds sample checks whose amounts agree with each other. Small helpers fill one goods line or
 * one payment, fiscalSale() assembles a whole check from them, and cardRefund() and
 * nonFiscalSale() start from that check and change only what differs. An edit to fiscalSale()
 * therefore reaches the other two, and cardRefund() also relies on the order of its goods and
 * taxes. Amounts are strings written out by hand, so changing one means working out the related
 * ones again.
 */
#pragma once
// Issued checks as the back office answers them, for the receipt tests and the screen tour.
#include "models/check.h"

namespace receiptsamples {

// `letters` ties the line to its taxes: each character matches the `letter` of a Tax in the check,
// so "АБ" falls under two of them.
inline tovira::SaleProduct goodsLine(QString name, QString quantity, QString price, QString letters = {}) {
    tovira::SaleProduct line;
    line.product_name = std::move(name);
    line.quantity = std::move(quantity);
    line.price = std::move(price);
    line.letters = std::move(letters);
    return line;
}

// When `provided` and `remains` are given, they should differ by `value`; left out, they stay
// empty, as in nonFiscalSale().
inline tovira::Payment cashPayment(QString value, QString provided = {}, QString remains = {}) {
    tovira::Payment payment;
    payment.pay_code = 0;
    payment.value = std::move(value);
    payment.label = QStringLiteral("Готівка");
    payment.provided = std::move(provided);
    payment.remains = std::move(remains);
    return payment;
}

// Only the amount varies; the card and terminal details are fixed, and `provided` and `remains`
// are left unset because no change is given.
inline tovira::Payment cardPayment(QString value) {
    tovira::Payment payment;
    payment.pay_code = 1;
    payment.value = std::move(value);
    payment.label = QStringLiteral("Картка Приват");
    payment.name = QStringLiteral("MASTERCARD");
    payment.acquirenm = QStringLiteral("ПриватБанк");
    payment.acquiretransid = QStringLiteral("438716251093");
    payment.deviceid = QStringLiteral("S1T00731");
    payment.epzdetails = QStringLiteral("5168********4407");
    payment.authcd = QStringLiteral("A7K29Q");
    return payment;
}

// A fiscal sale: weighed cheese, two bottles of water and an excise-labelled bottle, paid in cash
// with change.
inline tovira::Check fiscalSale() {
    tovira::Check check;
    check.operation_type = QStringLiteral("Продажа");
    check.orgnm = QStringLiteral("ТОВ \"Світанок\"");
    check.pointnm = QStringLiteral("Магазин №3");
    check.pointaddr = QStringLiteral("м. Київ, вул. Січових Стрільців, 12");
    check.ipn = QStringLiteral("412345678901");
    check.tin = QStringLiteral("41234567");
    tovira::SaleProduct cheese = goodsLine(QStringLiteral("Сир Гауда"), "0.375", "120", QStringLiteral("А"));
    cheese.uktzed = QStringLiteral("0406");
    cheese.barcode = QStringLiteral("2200375012000");
    tovira::SaleProduct wine =
        goodsLine(QStringLiteral("Вино біле сухе"), "1", "225.50", QStringLiteral("АБ"));
    // Two labels on a line of quantity 1, so a receipt has to cope with more than one label for a
    // single product.
    wine.excise_labels = {QStringLiteral("AAAB123456"), QStringLiteral("AAAB123457")};
    // The lines come to 0.375 × 120 = 45.00, 2 × 18.25 = 36.50 and 225.50, together 307.00. The
    // wine must stay last, because cardRefund() picks it by position.
    check.sales = {cheese, goodsLine(QStringLiteral("Вода мінеральна"), "2.0", "18.25", QStringLiteral("А")),
                   wine};
    // 307.00 less the 5.00 discount leaves 302.00 to pay, and 500.00 handed over gives 198.00
    // back.
    check.payments = {cashPayment("302.00", "500.00", "198.00")};
    check.total_discount = QStringLiteral("5.00");
    check.sum = QStringLiteral("302.00");
    tovira::Tax vat;
    vat.name = QStringLiteral("ПДВ");
    vat.letter = QStringLiteral("А");
    vat.prc = QStringLiteral("20");
    // The 20% contained in the 307.00 of goods before the discount: 307.00 × 20 / 120 = 51.17.
    vat.sum = QStringLiteral("51.17");
    tovira::Tax excise;
    excise.name = QStringLiteral("Акциз");
    excise.letter = QStringLiteral("Б");
    excise.prc = QStringLiteral("5");
    // The 5% contained in the wine's price alone: 225.50 × 5 / 105 = 10.74.
    excise.sum = QStringLiteral("10.74");
    // cardRefund() removes the first entry and keeps the second, so this order matters.
    check.taxes = {vat, excise};
    check.ordertaxnum = QStringLiteral("3018765432");
    check.ordernum = QStringLiteral("154");
    check.orderdate = QStringLiteral("15.12.2026");
    check.ordertime = QStringLiteral("14:32:07");
    check.cashier = QStringLiteral("Олена Петренко");
    check.numfiscal = QStringLiteral("4000123456");
    check.cashdesknum = QStringLiteral("3");
    // The id at the end of the link repeats `ordertaxnum`; change both together, here and in
    // cardRefund().
    check.fiscal_link = QStringLiteral("https://cabinet.tax.gov.ua/cashregs/check?id=3018765432");
    return check;
}

// The refund of the wine, paid back to the card through the bank's terminal.
inline tovira::Check cardRefund() {
    tovira::Check check = fiscalSale();
    check.operation_type = QStringLiteral("Возврат");
    // The braces copy the last line before the old list is replaced, leaving the wine as the only
    // product.
    check.sales = {check.sales.last()};
    check.payments = {cardPayment("225.50")};
    // The discount belonged to the whole sale; the refund is the plain 225.50 of the wine.
    check.total_discount.clear();
    check.sum = QStringLiteral("225.50");
    // Drops the 20% tax, so first() on the next line is the excise entry. Its sum stays 10.74
    // because it came from the wine alone.
    check.taxes.removeFirst();
    check.taxes.first().sum = QStringLiteral("10.74");
    check.ordertaxnum = QStringLiteral("3018765470");
    check.ordernum = QStringLiteral("161");
    check.ordertime = QStringLiteral("16:05:44");
    check.fiscal_link = QStringLiteral("https://cabinet.tax.gov.ua/cashregs/check?id=3018765470");
    return check;
}

// A sale the back office issued without fiscalising it.
inline tovira::Check nonFiscalSale() {
    tovira::Check check = fiscalSale();
    // No `provided` or `remains` this time, so this sample also covers a cash payment without
    // change.
    check.payments = {cashPayment("302.00")};
    // Both fiscal numbers go, while goods, taxes and totals stay those of the fiscal sale.
    check.ordertaxnum.clear();
    check.numfiscal.clear();
    check.fiscal_link = QStringLiteral("https://cabinet.example/check/7f3e2a");
    return check;
}

} // namespace receiptsamples
