/*
 * Lays out an X or Z shift report as printer calls and prints it. shiftReportOperations runs a
 * ReportLayout over one report, which collects the opening lines, the sales and refund totals, the
 * cash figures and the closing on one PrinterCalls page; printShiftReport gives that list to
 * runPrinterCalls. closingReport builds the report for a closed shift: it chooses between the
 * figures answered to the close and those known before it, and the kind it sets picks the note
 * under the heading.
 */
#include "receipt/shiftReport.h"

#include "receipt/printerCalls.h"
#include "text/numberText.h"

namespace tovira {

namespace {

// Captions take 20 of the 30 shares, figures the other 10.
constexpr int kCaptionShare = 20;

// A money figure as printed: two decimals; "0.00" for one the back office did not send; any other
// text as it came, so a figure the till cannot read is still shown rather than hidden.
QString money(const QString &value) {
    // So "null" gives "0.00", "1500.5" gives "1500.50", and a text that num::parse refuses comes
    // back unchanged.
    if (value == Shift::nullText())
        return QStringLiteral("0.00");
    const std::optional<double> number = num::parse(value);
    return number ? num::fixed(*number, 2) : value;
}

// Puts `absent` in place of both "null" and an empty text, so by default a caption is followed by
// a dash rather than by nothing.
QString given(const QString &value, const QString &absent = QStringLiteral("—")) {
    return value == Shift::nullText() || value.isEmpty() ? absent : value;
}

QString heading(ShiftReport::Kind kind) {
    // Both Z kinds share one heading; figuresNote tells them apart.
    return kind == ShiftReport::Kind::X ? QStringLiteral("X-ЗВІТ") : QStringLiteral("Z-ЗВІТ");
}

// What the figures are, so a report from the figures before the close is never taken for the final one.
QString figuresNote(ShiftReport::Kind kind) {
    switch (kind) {
    case ShiftReport::Kind::X:
        return QStringLiteral("Поточні підсумки відкритої зміни");
    case ShiftReport::Kind::ZAfterClose:
        return QStringLiteral("Підсумки після закриття зміни");
    case ShiftReport::Kind::ZBeforeClose:
        return QStringLiteral("Підсумки перед закриттям зміни");
    }
    return QString();
}

class ReportLayout {
public:
    explicit ReportLayout(const ShiftReport &report)
        : m_report(report)
        , m_shift(report.shift) {}

    // Use a layout for one call: m_page is not cleared, so a second call would return the page
    // twice over.
    QList<PrinterCall> operations() {
        opening();
        payTotals(QStringLiteral("Продажі"), m_shift.sales_total, m_shift.sales);
        payTotals(QStringLiteral("Повернення"), m_shift.return_total, m_shift.returns);
        m_page.add(PrinterOperation::SeparatorLine);
        cash();
        closing();
        return m_page.calls();
    }

private:
    void opening();
    void payTotals(const QString &caption, const QString &total, const QList<Pay> &byType);
    void cash();
    void closing();

    const ShiftReport &m_report;
    const Shift &m_shift;
    PrinterCalls m_page;
};

void ReportLayout::opening() {
    m_page.add(PrinterOperation::Initialise);
    m_page.add(PrinterOperation::BeginTransaction);
    m_page.centre();
    m_page.add(PrinterOperation::BoldOn);
    m_page.text(heading(m_report.kind));
    // Centred again because printing the heading reset the alignment; bold was reset with it, so
    // the note comes out plain.
    m_page.centre();
    m_page.text(figuresNote(m_report.kind));
    m_page.wrap(1);
    m_page.text(QStringLiteral("Каса: ") + given(m_shift.terminal_no));
    m_page.text(QStringLiteral("ФН ПРРО: ") + given(m_shift.terminal_num_fiscal));
    m_page.text(QStringLiteral("Касир: ") + given(m_shift.open_user));
    // Falls back to the shift's id rather than a dash when there is no fiscal number.
    m_page.text(QStringLiteral("Зміна № ") + given(m_shift.shift_fiscal, m_shift.id));
    m_page.text(QStringLiteral("Відкрито: ") + given(m_shift.open));
    // A closing text that is still "null" prints as a dash, as can happen with figures from before
    // the close.
    if (m_report.isZ()) {
        m_page.text(QStringLiteral("Закрито: ") + given(m_shift.close));
        m_page.text(QStringLiteral("Z-звіт № ") + given(m_shift.z_fiscal));
    }
    m_page.text(QStringLiteral("Надруковано: ") +
                m_report.printedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    m_page.add(PrinterOperation::SeparatorLine);
}

void ReportLayout::payTotals(const QString &caption, const QString &total, const QList<Pay> &byType) {
    m_page.boldRow(caption, kCaptionShare, money(total));
    for (const Pay &pay : byType)
        m_page.twoColumns(QStringLiteral("  ") + pay.label, kCaptionShare, money(pay.value));
}

void ReportLayout::cash() {
    m_page.twoColumns(QStringLiteral("Внесення готівки"), kCaptionShare, money(m_shift.deposit_total));
    m_page.twoColumns(QStringLiteral("Видача готівки"), kCaptionShare, money(m_shift.withdraw_total));
    m_page.boldRow(QStringLiteral("Залишок готівки"), kCaptionShare, money(m_shift.cash_lefts));
    // A count goes through given(), since money() would print 12 as 12.00.
    m_page.twoColumns(QStringLiteral("Кількість чеків"), kCaptionShare,
                      given(m_shift.check_count, QStringLiteral("0")));
}

void ReportLayout::closing() {
    m_page.wrap(4);
    m_page.add(PrinterOperation::Cut);
    m_page.add(PrinterOperation::EndTransaction);
}

} // namespace

ShiftReport closingReport(const std::optional<Shift> &answered, const Shift &before,
                          const QDateTime &printedAt) {
    // Both totals must be there: an answer with a sales_total but a "null" cash_lefts is passed
    // over as a whole, so figures of the two records are not mixed. `answered` is tested first
    // because an empty optional must not be dereferenced.
    const bool hasFigures =
        answered && answered->sales_total != Shift::nullText() && answered->cash_lefts != Shift::nullText();
    if (hasFigures)
        return {ShiftReport::Kind::ZAfterClose, *answered, printedAt};
    return {ShiftReport::Kind::ZBeforeClose, before, printedAt};
}

QList<PrinterCall> shiftReportOperations(const ShiftReport &report) {
    return ReportLayout(report).operations();
}

QCoro::Task<PrintResult> printShiftReport(ReceiptPrinter &printer, const ShiftReport &report) {
    return runPrinterCalls(printer, shiftReportOperations(report));
}

} // namespace tovira
