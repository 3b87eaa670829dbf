/*
 * Lays out the receipt of a check as a list of printer calls and sends that list to the printer.
 * receiptOperations builds a ReceiptLayout for one use; its operations() runs the sections from
 * top to bottom, all adding to the same PrinterCalls page. The payment lines also add up the money
 * provided and the change in two counters that totals() reads, so the payments must come before
 * the totals. printReceipt hands the finished list to runPrinterCalls, so nothing is printed until
 * the whole layout exists.
 */
#include "receipt/receipt.h"

#include "text/numberText.h"

#include <cmath>
#include <optional>

namespace tovira {

namespace {

// These are values compared with the check's operation_type, not printed text: translating them
// would leave receipts without a heading.
const QString saleType = QStringLiteral("Продажа");
const QString refundType = QStringLiteral("Возврат");

// A money text as printed: two decimals, 0 for a text that is not a number.
QString money(const QString &text) {
    return num::fixed(num::parse(text).value_or(0.0), 2);
}

// A money text in whole cents, so sums and comparisons stay exact; 0 for a text that is not a number.
qint64 centsOf(const QString &text) {
    // "12.50" becomes "1250" and then 1250; "-0.50" becomes "-050" and then -50. This holds only
    // while money() gives exactly two decimals after a dot.
    QString printed = money(text);
    return printed.remove(QLatin1Char('.')).toLongLong();
}

// The sign is written separately because -5 / 100 is 0 and would lose it: -5 gives "-0.05". The
// remainder is padded to two digits, so 1205 gives "12.05".
QString centsText(qint64 cents) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// A whole quantity without decimals (2 for 2.0), any other as its shortest text (0.375).
QString quantityText(double quantity) {
    return std::trunc(quantity) == quantity ? num::fixed(quantity, 0) : num::shortest(quantity);
}

std::optional<QString> headingOf(const QString &operationType) {
    if (operationType == saleType)
        return QStringLiteral("Касовий чек ПРОДАЖ");
    if (operationType == refundType)
        return QStringLiteral("Касовий чек ПОВЕРНЕННЯ");
    return std::nullopt;
}

// Collects the operations of one receipt in order.
class ReceiptLayout {
public:
    // Keeps references to both arguments, so they must outlive the layout.
    ReceiptLayout(const Check &check, const ReceiptOptions &options)
        : m_check(check)
        , m_options(options) {}

    // Call it once per layout: a second call would append the page again and double the two
    // counters.
    QList<PrinterCall> operations() {
        opening();
        for (const SaleProduct &line : m_check.sales)
            productLine(line);
        add(PrinterOperation::SeparatorLine);
        for (const Payment &payment : m_check.payments)
            paymentLines(payment);
        totals();
        taxes();
        fiscalLines();
        closing();
        return m_page.calls();
    }

private:
    void opening();
    void heading();
    void productLine(const SaleProduct &line);
    void amountRow(const SaleProduct &line);
    void paymentLines(const Payment &payment);
    void totals();
    void taxes();
    void fiscalLines();
    void closing();
    void textIfGiven(const QString &caption, const QString &value);

    void add(PrinterOperation operation) { m_page.add(operation); }
    void text(QString text) { m_page.text(std::move(text)); }
    void centre() { m_page.centre(); }
    void wrap(int lines) { m_page.wrap(lines); }
    void twoColumns(QString left, int leftWidth, QString right) {
        m_page.twoColumns(std::move(left), leftWidth, std::move(right));
    }

    const Check &m_check;
    const ReceiptOptions &m_options;
    PrinterCalls m_page;
    qint64 m_providedCents = 0;
    qint64 m_changeCents = 0;
};

void ReceiptLayout::opening() {
    add(PrinterOperation::Initialise);
    add(PrinterOperation::BeginTransaction);
    // Alignment goes back to the default after a text, so this centres the organisation's name and
    // not the lines below it.
    centre();
    text(m_check.orgnm);
    text(m_check.pointnm);
    text(m_check.pointaddr);
    text(QStringLiteral("ІД : ") + m_check.ipn + QLatin1Char(' ') + m_check.tin);
    wrap(1);
    heading();
    add(PrinterOperation::SeparatorLine);
}

void ReceiptLayout::heading() {
    if (const auto heading = headingOf(m_check.operation_type))
        text(*heading);
}

void ReceiptLayout::productLine(const SaleProduct &line) {
    text(line.product_name);
    if (!line.uktzed.isEmpty())
        text(QStringLiteral("  Код УКТЗЕД ") + line.uktzed);
    if (!line.barcode.isEmpty())
        text(QStringLiteral("  Штрихкод ") + line.barcode);
    for (const QString &label : line.excise_labels)
        text(QStringLiteral("  Акцизна марка: ") + label);
    amountRow(line);
}

void ReceiptLayout::amountRow(const SaleProduct &line) {
    const std::optional<double> quantity = num::parse(line.quantity);
    const std::optional<double> price = num::parse(line.price);
    // A line without a numeric quantity or price still goes on the paper, with "—" for its amount:
    // the sale is issued already, so a receipt missing a line would be worse than one showing it odd.
    if (!quantity || !price) {
        twoColumns(line.quantity + QStringLiteral(" X ") + line.price, 17, QStringLiteral("—"));
        return;
    }
    QString amount = num::fixed(*quantity * *price, 2);
    if (!line.letters.isEmpty())
        amount += QLatin1Char(' ') + line.letters;
    // Quantity "2" at price "10.5" prints "2 X 10.50" in 17 shares and "21.00" in the remaining
    // 13, followed by the letters if there are any.
    twoColumns(quantityText(*quantity) + QStringLiteral(" X ") + num::fixed(*price, 2), 17, amount);
}

void ReceiptLayout::paymentLines(const Payment &payment) {
    // Code 0 is printed as cash and any other code as cashless, but the label below appears only
    // for codes above 0.
    const QString kind = payment.pay_code == 0 ? QStringLiteral("ГОТІВКА") : QStringLiteral("БЕЗГОТІВКОВА");
    text(kind + QLatin1Char(' ') + money(payment.value) + QStringLiteral(" грн."));
    if (payment.pay_code > 0)
        text(payment.label);
    textIfGiven(QStringLiteral("Еквайр: "), payment.acquirenm);
    if (!payment.deviceid.isEmpty()) {
        text(QStringLiteral("Термінал: ") + payment.deviceid);
        // A payment with a terminal repeats the sale or refund heading under the terminal's line.
        heading();
    }
    textIfGiven(QStringLiteral("ЕПЗ: "), payment.epzdetails);
    textIfGiven(QStringLiteral("Транзакція RNN: "), payment.acquiretransid);
    textIfGiven(QStringLiteral("Платіжна система: "), payment.name);
    textIfGiven(QStringLiteral("Код авторизації: "), payment.authcd);
    m_providedCents += centsOf(payment.provided);
    m_changeCents += centsOf(payment.remains);
}

void ReceiptLayout::totals() {
    // Payments providing "100.00" and "50.00", the second with "7.50" remaining, print 150.00 and
    // 7.50; with nothing provided, both rows are left out.
    if (m_providedCents > 0) {
        twoColumns(QStringLiteral("Сплачено:"), 20, centsText(m_providedCents));
        twoColumns(QStringLiteral("Решта:"), 20, centsText(m_changeCents));
    }
    // Compared in cents, so a discount that would print as 0.00 gets no row.
    if (centsOf(m_check.total_discount) > 0)
        twoColumns(QStringLiteral("Знижка:"), 24, money(m_check.total_discount));
    add(PrinterOperation::BoldOn);
    twoColumns(QStringLiteral("СУМА:"), 20, money(m_check.sum));
    add(PrinterOperation::BoldOff);
}

void ReceiptLayout::taxes() {
    for (const Tax &tax : m_check.taxes)
        twoColumns(tax.name + QStringLiteral(" \"") + tax.letter + QStringLiteral("\" ") + tax.prc +
                       QLatin1Char('%'),
                   24, money(tax.sum));
}

void ReceiptLayout::fiscalLines() {
    // The fiscal number alone decides between the two forms of these lines; the QR code depends
    // separately on fiscal_link.
    const bool fiscal = !m_check.ordertaxnum.isEmpty();
    wrap(1);
    if (fiscal) {
        text(QStringLiteral("ЧЕК № ФН:") + m_check.ordertaxnum + QStringLiteral(" ВН:") + m_check.ordernum);
        text(m_check.orderdate + QLatin1Char(' ') + m_check.ordertime);
    } else {
        text(QStringLiteral("Не фіскальний чек"));
    }
    // Set again for the QR code, as the texts above have reset the alignment.
    centre();
    // A QR code of nothing cannot be printed: a check without a fiscal link goes on without one.
    if (!m_check.fiscal_link.isEmpty())
        m_page.qrCode(m_check.fiscal_link);
    wrap(1);
    if (fiscal) {
        text(QStringLiteral("\"Онлайн\""));
        text(QStringLiteral("Касир: ") + m_check.cashier);
        text(QStringLiteral("ФН ПРРО:") + m_check.numfiscal + QStringLiteral(" ЛН ПРРО:") +
             m_check.cashdesknum);
        text(QStringLiteral("Фіскальний чек"));
    } else {
        text(QStringLiteral("Не фіскальний чек"));
    }
}

void ReceiptLayout::closing() {
    add(PrinterOperation::BoldOn);
    text(m_options.footer);
    add(PrinterOperation::BoldOff);
    // The blank lines go in before the cut, so they stay on this receipt; the transaction begun in
    // opening() ends last.
    wrap(4);
    add(PrinterOperation::Cut);
    add(PrinterOperation::EndTransaction);
}

void ReceiptLayout::textIfGiven(const QString &caption, const QString &value) {
    if (!value.isEmpty())
        text(caption + value);
}

} // namespace

QList<PrinterCall> receiptOperations(const Check &check, const ReceiptOptions &options) {
    return ReceiptLayout(check, options).operations();
}

QCoro::Task<PrintResult> printReceipt(ReceiptPrinter &printer, const Check &check,
                                      const ReceiptOptions &options) {
    // receiptOperations has finished by the time runPrinterCalls starts, so the printer is the one
    // argument the running task still refers to.
    return runPrinterCalls(printer, receiptOperations(check, options));
}

} // namespace tovira
