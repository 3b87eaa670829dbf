#pragma once
#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <optional>

// The working shift of the cash register as "rro/shift" reports it. Unlike the other records it
// takes any value: each field is the value's text form, "null" for a missing key or null, so the
// shift screen tests a field against "null".
namespace tovira {

// A total of one payment type.
struct Pay {
    QString label;
    QString value;

    boost::json::object toJson() const; // {"label", "value"}
    bool operator==(const Pay &) const = default;
};

struct Shift {
    QString id = nullText(); // "null" when no shift is open
    QString terminal_no = nullText();
    QString terminal_num_fiscal = nullText();
    QString terminal_fiscal_mode = nullText();
    QString deposit_total = nullText();
    QString withdraw_total = nullText();
    QString shift_fiscal = nullText();
    QString sales_total = nullText();
    QString return_total = nullText();
    QString cash_lefts = nullText();
    QString open = nullText(); // opening time
    QString open_user = nullText();
    QString check_count = nullText();
    // Only in the record of a closed shift (the answer to the close): when it closed and the number
    // of its Z report.
    QString close = nullText();
    QString z_fiscal = nullText();
    QList<Pay> sales;   // sales totals per payment type
    QList<Pay> returns; // refund totals per payment type, from "return"

    static QString nullText() { return QStringLiteral("null"); }

    // "sales" and "return", when present and not empty, must be objects: one Pay per member, the
    // member's name as label. A non-empty array or text, a number or a boolean there spoil the shift.
    static std::optional<Shift> fromJson(const boost::json::object &object, QString *error = nullptr);
    // The thirteen texts of a shift in a fixed order, for the console; the lists and the closing
    // texts are not written.
    boost::json::object toJson() const;
    bool isOpen() const { return id != nullText(); }
    bool operator==(const Shift &) const = default;
};

} // namespace tovira
