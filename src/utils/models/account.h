#pragma once
#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <optional>

// Who is signed in and on which cash register, read from the answer to "users/get_user_by_token".
// Every `fromJson` gives nothing for an object that breaks the reading rules (fieldReading.h) and
// then, when asked, puts the path and reason into `*error`.
namespace tovira {

struct Store {
    QString label;
    QString phone;

    static std::optional<Store> fromJson(const boost::json::object &object, QString *error = nullptr);
    QString toString() const;
    bool operator==(const Store &) const = default;
};

struct Terminal {
    QString id;
    QString terminalNo; // "" when the user may use no cash register
    QString label;
    QString numFiscal;
    QString fiscalMode; // "0" for a non-fiscal cash register
    Store address;

    static std::optional<Terminal> fromJson(const boost::json::object &object, QString *error = nullptr);
    QString toString() const;
    bool operator==(const Terminal &) const = default;
};

struct PaymentType {
    QString id;
    QString label;
    QString fiscal;
    QString code;
    QString module; // "pos_terminal_privat", "nfc_privat_acquiring", "nfc_mono_acquiring" or ""

    static std::optional<PaymentType> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const PaymentType &) const = default;
};

struct Unit {
    QString units_code;
    QString units_name;

    static std::optional<Unit> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const Unit &) const = default;
};

struct TaxGroup {
    QString group_id;
    QString group_name;
    QString tax_letters;
    QString tax_prc;    // percent, decimal text
    QString excise_prc; // percent, decimal text; above 0 asks for an excise label

    static std::optional<TaxGroup> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const TaxGroup &) const = default;
};

struct User {
    QString id;
    QString email;
    QString orgId;
    QString name;
    QString sname;
    QString cashiername;
    QString tin;
    Terminal currentTerminal;
    QList<PaymentType> paytypes; // "org"."paytypes", in order
    QList<Unit> units;           // member values of "units", in member order
    QList<TaxGroup> tax_groups;  // member values of "tax_groups", in member order

    static std::optional<User> fromJson(const boost::json::object &object, QString *error = nullptr);
    QString toString() const;
    bool operator==(const User &) const = default;
};

} // namespace tovira
