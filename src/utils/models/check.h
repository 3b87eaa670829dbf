#pragma once
#include "models/fieldReading.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <boost/json/object.hpp>
#include <optional>

// A check (fiscal receipt) with its goods lines, payments and taxes: read from the back office's
// answers to a sale and to "check/get_check", and built from the payment screen's sale map to be
// sent as a sale. Money, quantities and ids are texts as the back office sends them. Every
// `fromJson` gives nothing for an object that breaks the reading rules (fieldReading.h) and then,
// when asked, puts the path and reason into `*error`; every `toJson` likewise for a record that
// cannot be written. The JSON forms keep their members in a fixed order: write them with
// json::KeyOrder::AsStored to keep it, or Sorted where a map is wanted.
namespace tovira {

// One goods line of a check.
struct SaleProduct {
    QString code; // product code; sent as "product_code"
    QString product_name;
    QString quantity;     // decimal text
    QString discount_sum; // money, decimal text
    QString barcode;
    QStringList excise_labels;
    QString uktzed; // commodity code
    QString unit_id;
    QString units_name;
    QString units_code;
    QString letters;   // tax letters, printed on the receipt; never sent
    QString is_weight; // "1" for weighed goods
    QString is_refund; // as received
    QString price;     // unit price, decimal text
    QString product;   // catalogue code the refund start puts into the cart
    QString tax_group;

    static std::optional<SaleProduct> fromJson(const boost::json::object &object, QString *error = nullptr);
    // The line as a sale sends it; nothing when quantity, discount or price is not a number, or the
    // unit id, tax group or a non-empty commodity code is not an integer.
    std::optional<boost::json::object> toJson(QString *error = nullptr,
                                              boost::json::storage_ptr storage = {}) const;
    bool operator==(const SaleProduct &) const = default;
};

// One payment of a check.
struct Payment {
    qint64 pay_code = 0;
    QString value; // amount paid with this payment
    QString label;
    QString fiscal;
    QString provided; // amount handed over
    QString remains;  // change
    QString name;     // payment system
    QString acquirenm;
    QString acquiretransid; // RRN
    QString deviceid;
    QString epzdetails; // masked card number
    QString authcd;

    static std::optional<Payment> fromJson(const boost::json::object &object, QString *error = nullptr);
    // {"pay_code", "value", "label", "fiscal", "provided", "remains", "paysys": {"name",
    // "acquirenm", "acquiretransid", "epzdetails", "authcd", "deviceid"}}.
    boost::json::object toJson(boost::json::storage_ptr storage = {}) const;
    bool operator==(const Payment &) const = default;
};

// One tax total of a check.
struct Tax {
    QString name;
    QString letter;
    QString prc; // percent
    QString sum;

    static std::optional<Tax> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const Tax &) const = default;
};

struct Check {
    QList<SaleProduct> sales;
    QList<Payment> payments;
    QList<Tax> taxes;
    QString guid; // becomes the refund's `refundFrom`
    QString client_id;
    QString phone; // where to send the check
    QString email;
    QString subtotal;
    QString total_discount;
    bool is_refund = false; // only the text "true" is true
    QString refund_from;
    QString refund_from_fiscal;
    QString operation_type; // "Продажа" or "Возврат"
    QString comment;
    QString sum;
    QString ordertaxnum; // fiscal number of the check; "" for a non-fiscal one
    QString local_link;  // the check's web page
    QString local_link_qr_base64;
    QString orgnm;
    QString pointaddr;
    QString pointnm;
    QString cashier;
    QString tin;
    QString ipn;
    QString cashdesknum;
    QString numfiscal;
    QString ordernum;
    QString ordertime;
    QString orderdate;
    QString fiscal_link; // the check on the tax authority's site

    // "sales" and "payments" may come as arrays or as JSON texts holding arrays (a sale map);
    // "taxes" as either, where anything but a non-empty list means no taxes.
    static std::optional<Check> fromJson(const boost::json::object &object, QString *error = nullptr);
    // The check as "rro/sale" and the acquiring sale requests send it: "orgnm", "name" (the
    // subtotal), "is_refund", "refund_from", "refund_from_fiscal", "comment", "send_sms" (the phone),
    // "send_email", "client_id" (a number, or "" when not an integer), "sales", "payments",
    // "local_link", "operation_type". Nothing when a goods line cannot be written. A sale sends a
    // large check once and drops it: `storage` may be a monotonic resource shared by the whole form.
    std::optional<boost::json::object> toJson(QString *error = nullptr,
                                              boost::json::storage_ptr storage = {}) const;
    bool operator==(const Check &) const = default;
};

} // namespace tovira
