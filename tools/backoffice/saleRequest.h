#pragma once
#include <QString>
#include <QStringList>
#include <boost/json/value.hpp>
#include <optional>
#include <vector>

namespace tovira::backoffice {

// What the bank reports of a card payment; empty for cash and plain cards.
struct AcquirerDetails {
    QString name; // payment system
    QString acquirenm;
    QString acquiretransid;
    QString epzdetails;
    QString authcd;
    QString deviceid;
};

struct SaleLine {
    QString productCode;
    qint64 quantity = 0; // thousandths
    qint64 price = 0;    // cents
    qint64 discount = 0; // cents
    QStringList exciseLabels;
};

struct SalePayment {
    qint64 payCode = 0;
    QString label;
    qint64 value = 0;               // cents charged to this payment type
    std::optional<qint64> provided; // cash handed over
    std::optional<qint64> remains;  // change given back
    AcquirerDetails acquirer;
};

// A check as the till sends it for a sale or a refund, read and checked for form only: amounts are
// decimal texts with at most two decimals (quantities three), references are present.
struct SaleRequest {
    bool isRefund = false;
    QString refundFrom;       // guid of the check being refunded
    QString refundFromFiscal; // its fiscal number, when the till knows it
    QString comment;
    QString phone;
    QString email;
    std::optional<qint64> clientId;
    std::vector<SaleLine> lines;
    std::vector<SalePayment> payments;
};

// Reads the "q" of a sale; nothing, with the reason for the cashier in *refusal, when it is not a
// readable check.
std::optional<SaleRequest> readSaleRequest(const boost::json::value &q, QString *refusal);

} // namespace tovira::backoffice
