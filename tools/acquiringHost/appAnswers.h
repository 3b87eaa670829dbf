#pragma once
#include "acquiringHost/hostBehaviour.h"

#include <QString>

namespace tovira::acquiring {

// What the till asked the host to start.
enum class App {
    PrivatPayment, // "startTerminalApp": the PrivatBank terminal app
    MonoCheck,     // "checkTapXPhoneApp": the TapXPhone app checks the device
    MonoPayment    // "startTapXPhoneApp": the TapXPhone app takes the payment
};

// What the back office is told about the invoice behind the payment token.
enum class InvoiceAction { None, MarkPaid, MarkDeclined };

// How the back office took it.
enum class InvoiceMark { Done, UnknownInvoice, OfficeUnreachable };

InvoiceAction invoiceAction(App app, const Behaviour &behaviour);

// The host's call back to the till when the app has finished.
QString callBackMethod(App app);
// Its one argument, a JSON text (or, by request, something that is not JSON). `mark` is the back
// office's word on the invoice; a payment that the office could not mark paid is not reported paid.
QString callBackArgument(App app, const Behaviour &behaviour, InvoiceMark mark);

} // namespace tovira::acquiring
