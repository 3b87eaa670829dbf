#pragma once
#include "models/sale.h"

#include <QString>
#include <string_view>

namespace tovira {

// What decoding a "check/get_checks" answer found.
struct SalesDecoding {
    enum class Outcome {
        Read,        // `sales` holds the checks
        NotJson,     // the bytes are not one JSON document
        NotAnObject, // a JSON document, but not an object
        Unreadable,  // an object whose "data" cannot be read as checks
    };
    Outcome outcome = Outcome::NotJson;
    bool statusOk = false; // the answer's "status" is the text "ok"
    QString error;         // why, for NotJson and Unreadable
    Sales sales;

    bool read() const { return outcome == Outcome::Read; }
};

// Reads the checks of a whole "check/get_checks" answer (UTF-8 JSON, a leading byte-order mark
// skipped) straight from the parser's
// events, without building the tree. The rules, the checks and the messages are exactly those of
// Sales::fromJson on the answer as the client parses it: bytes that are not well-formed UTF-8 are
// read as their text reads (each malformed sequence a U+FFFD); a text field takes a text, null or
// nothing; "is_refund" a boolean, null or nothing; any other kind spoils the whole list, the first
// offending key in the record's reading order is named; of repeated keys the last counts.
SalesDecoding decodeSales(std::string_view answer);

} // namespace tovira
