#pragma once
#include "common/saleSeams.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tovira {

class Dialogs;
class ReceiptPrinter;

// The receipt on the shop's receipt printer: a failed run is told in the dialog "Принтер" with the
// printer's reason (printCheck), and the cashier may print again. Runs go to the printer one after
// another: a receipt, report or drawer kick asked for while another run is going waits for it, so
// that two jobs never mix on one printer. `printer` and `dialogs` must outlive this object.
class PrinterReceiptPrinting final : public QObject, public ReceiptPrinting {
    Q_OBJECT
public:
    // `footer`: the web address printed at the foot of every receipt; `drawer`: the pin of the cash
    // drawer behind the printer, none without a drawer.
    PrinterReceiptPrinting(ReceiptPrinter &printer, QString footer, Dialogs &dialogs,
                           std::optional<DrawerPin> drawer = std::nullopt);

    QCoro::Task<> printReceipt(Check check) override;
    QCoro::Task<PrintResult> printShiftReport(ShiftReport report) override;
    bool hasDrawer() const override { return m_drawer.has_value(); }
    QCoro::Task<PrintResult> openDrawer() override;

signals:
    void runEnded();

private:
    // Waits until no other run holds the printer, then holds it until `release`.
    QCoro::Task<> takePrinter();
    void release();

    ReceiptPrinter &m_printer;
    QString m_footer;
    Dialogs &m_dialogs;
    std::optional<DrawerPin> m_drawer;
    bool m_running = false;
};

} // namespace tovira
