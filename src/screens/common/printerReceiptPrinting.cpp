#include "common/printerReceiptPrinting.h"

#include "common/printCheck.h"

#include <QCoroSignal>

namespace tovira {

PrinterReceiptPrinting::PrinterReceiptPrinting(ReceiptPrinter &printer, QString footer, Dialogs &dialogs,
                                               std::optional<DrawerPin> drawer)
    : m_printer(printer)
    , m_footer(std::move(footer))
    , m_dialogs(dialogs)
    , m_drawer(drawer) {}

QCoro::Task<> PrinterReceiptPrinting::takePrinter() {
    // Every waiter wakes at the end of a run; the first takes the printer, the others wait again.
    while (m_running)
        co_await qCoro(this, &PrinterReceiptPrinting::runEnded);
    m_running = true;
}

void PrinterReceiptPrinting::release() {
    m_running = false;
    emit runEnded();
}

QCoro::Task<> PrinterReceiptPrinting::printReceipt(Check check) {
    co_await takePrinter();
    // No screen to name: the dialog opens over whatever shows when the printer answers.
    co_await printCheck(&m_printer, check, m_footer, m_dialogs, nullptr);
    release();
}

QCoro::Task<PrintResult> PrinterReceiptPrinting::printShiftReport(ShiftReport report) {
    co_await takePrinter();
    const PrintResult result = co_await tovira::printShiftReport(m_printer, report);
    release();
    co_return result;
}

QCoro::Task<PrintResult> PrinterReceiptPrinting::openDrawer() {
    if (!m_drawer)
        co_return PrintResult::done();
    co_await takePrinter();
    const PrintResult result = co_await m_printer.openDrawer(*m_drawer);
    release();
    co_return result;
}

} // namespace tovira
