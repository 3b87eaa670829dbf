#include "common/printerReceiptPrinting.h"

#include "common/printCheck.h"

#include <QCoroSignal>

namespace tovira {

PrinterReceiptPrinting::PrinterReceiptPrinting(ReceiptPrinter &printer, QString footer, Dialogs &dialogs)
    : m_printer(printer)
    , m_footer(std::move(footer))
    , m_dialogs(dialogs) {}

QCoro::Task<> PrinterReceiptPrinting::printReceipt(Check check) {
    // Every waiter wakes at the end of a run; the first takes the printer, the others wait again.
    while (m_running)
        co_await qCoro(this, &PrinterReceiptPrinting::runEnded);
    m_running = true;
    // No screen to name: the dialog opens over whatever shows when the printer answers.
    co_await printCheck(&m_printer, check, m_footer, m_dialogs, nullptr);
    m_running = false;
    emit runEnded();
}

} // namespace tovira
