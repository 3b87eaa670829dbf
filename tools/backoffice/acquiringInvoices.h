#pragma once
#include <QString>

namespace tovira::backoffice {

class Database;

// What became of an invoice the bank was told about.
enum class Settlement {
    Unknown,  // no invoice has that token
    Paid,     // the invoice is paid (now or before)
    Declined, // the invoice is declined (now or before)
    Conflict, // it was settled the other way before
};

// Settles the card invoice the token names, as the acquiring bank does once the cardholder has paid or
// the payment failed. A paid invoice gets the bank's details of the payment (payment system, acquirer,
// RRN, masked card, authorisation code, device), which its check carries.
Settlement settleInvoice(const Database &db, const QString &token, bool paid);

} // namespace tovira::backoffice
