#pragma once
#include "common/saleSeams.h"

#include <QObject>
#include <QString>

namespace tovira {

class Dialogs;
class ReceiptPrinter;

// The receipt on the shop's receipt printer: a failed run is told in the dialog "Принтер" with the
// printer's reason (printCheck), and the cashier may print again. Runs go to the printer one after
// another: a receipt asked for while another is still printing waits for it, so that two jobs
// never mix on one printer. `printer` and `dialogs` must outlive this object.
class PrinterReceiptPrinting final : public QObject, public ReceiptPrinting {
    Q_OBJECT
public:
    // `footer`: the web address printed at the foot of every receipt.
    PrinterReceiptPrinting(ReceiptPrinter &printer, QString footer, Dialogs &dialogs);

    QCoro::Task<> printReceipt(Check check) override;

signals:
    void runEnded();

private:
    ReceiptPrinter &m_printer;
    QString m_footer;
    Dialogs &m_dialogs;
    bool m_running = false;
};

} // namespace tovira
