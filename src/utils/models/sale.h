#pragma once
#include "models/fieldReading.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <optional>
#include <span>
#include <string_view>

// The short form of a check in the history list ("check/get_checks"), and the list itself. A day's
// list can hold thousands of checks: the client reads it straight from the answer's bytes
// (salesDecoder.h), by these same rules.
namespace tovira {

struct Sale {
    QString id;
    QString guid; // "check/get_check" is asked with it
    QString name; // the customer's
    QString phone;
    QString discount;
    QString sum;
    QString comment;
    QString created; // date, a blank, time
    QString operation_type;
    QString paytype;  // shown when `payments` is ""
    QString payments; // a JSON text holding the payments, or ""
    QString ordertaxnum;

    // One key of a history record, in reading order: a text, kept in `member` or (nullptr) read and
    // not kept; or, for `isFlag`, a value read and not kept that must be a boolean, null or missing.
    struct Key {
        std::string_view key;
        QString Sale::*member = nullptr;
        bool isFlag = false;
    };
    static std::span<const Key> keys();

    static std::optional<Sale> fromJson(const boost::json::object &object, QString *error = nullptr);
    bool operator==(const Sale &) const = default;
};

struct Sales {
    QList<Sale> data;

    // From the whole answer: its "data" is an array of checks; missing or null gives none.
    static std::optional<Sales> fromJson(const boost::json::object &answer, QString *error = nullptr);
    bool operator==(const Sales &) const = default;
};

} // namespace tovira
