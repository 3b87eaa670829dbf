#pragma once
#include "platform/receiptPrinter.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace tovira {

// Collects printer operations in the order a printed page takes them. Rows are given in shares of
// 30, so the same page lays itself out on 58 and 80 mm paper.
class PrinterCalls {
public:
    void add(PrinterOperation operation) { m_calls.append(PrinterCall{operation, {}, {}, {}, 0}); }
    void text(QString text) {
        m_calls.append(PrinterCall{PrinterOperation::PrintText, std::move(text), {}, {}, 0});
    }
    void centre() {
        m_calls.append(PrinterCall{PrinterOperation::SetAlignment, {}, PrintAlignment::Centre, {}, 0});
    }
    void wrap(int lines) { m_calls.append(PrinterCall{PrinterOperation::LineWrap, {}, {}, {}, lines}); }
    void qrCode(QString payload) {
        m_calls.append(PrinterCall{PrinterOperation::PrintQrCode, std::move(payload), {}, {}, 0});
    }
    void row(QList<PrintColumn> columns) {
        m_calls.append(PrinterCall{PrinterOperation::PrintRow, {}, {}, std::move(columns), 0});
    }
    // A caption on the left and a figure on the right, the caption taking `leftShare` of 30.
    void twoColumns(QString left, int leftShare, QString right) {
        row({PrintColumn{std::move(left), leftShare, PrintAlignment::Left},
             PrintColumn{std::move(right), 30 - leftShare, PrintAlignment::Right}});
    }
    void boldRow(QString left, int leftShare, QString right) {
        add(PrinterOperation::BoldOn);
        twoColumns(std::move(left), leftShare, std::move(right));
        add(PrinterOperation::BoldOff);
    }

    const QList<PrinterCall> &calls() const { return m_calls; }

private:
    QList<PrinterCall> m_calls;
};

// Issues one operation as a `PrinterCall` names it.
QCoro::Task<PrintResult> issuePrinterCall(ReceiptPrinter &printer, const PrinterCall &call);

// Issues the operations in turn, awaiting each; stops at the first that fails and answers its reason.
// The list is copied, so the caller's need not outlive the run.
QCoro::Task<PrintResult> runPrinterCalls(ReceiptPrinter &printer, QList<PrinterCall> operations);

} // namespace tovira
