/*
 * Registers receipts as texts instead of pictures: each entry prints a sample check to a preview
 * printer and gives the resulting paper, which must hold the listed sums and numbers.
 */
#include "receipt/receipt.h"
#include "platform/printer/textPreviewPrinter.h"
#include "settings/settings.h"
#include "support/receiptSamples.h"
#include "tour/tourEntry.h"

#include <QCoroTask>

namespace tovira {

namespace {

// The paper of a check as a 58 mm printer would give it.
QString paperOf(const Check &check) {
    TextPreviewPrinter preview(*findPrinterProfile(QStringLiteral("epson-58")));
    // The footer is the compiled default, as a text entry has no stage to take settings from.
    const ReceiptOptions options{Settings::compiledDefaults().receiptFooter};
    const PrintResult result = QCoro::waitFor(printReceipt(preview, check, options));
    // A failed print gives an empty string, which the tour reports as an empty text.
    return result.ok() ? preview.paper() : QString();
}

} // namespace

static const TourTexts texts{
    {"receipt-sale",
     [] { return paperOf(receiptsamples::fiscalSale()); },
     {"302.00", "3018765432", "AAAB123456"}},
    {"receipt-refund",
     [] { return paperOf(receiptsamples::cardRefund()); },
     {"225.50", "3018765470", "MASTERCARD", "438716251093"}},
    {"receipt-nonfiscal", [] { return paperOf(receiptsamples::nonFiscalSale()); }, {"302.00"}},
};

} // namespace tovira
