#pragma once
#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tovira::json {

enum class KeyOrder {
    Sorted,  // members in ascending key order at every depth (a map)
    AsStored // members in the order the object holds them (a record's own order)
};

// Compact JSON: no spaces, text outside ASCII written as UTF-8, doubles as num::shortest.
// Sorted keys compare by UTF-16 code unit, the way the rest of the program compares texts; for the
// ASCII keys we send this is plain character order. Strings escape '"', '\' and the control characters
// (\b \f \n \r \t, \u00XX for the rest) and nothing else. A double that is not finite has no JSON form
// and is written as null.
std::string write(const boost::json::value &value, KeyOrder order);

// Parses a whole document; member order is kept. On failure gives nothing and, when asked, the reason.
std::optional<boost::json::value> parse(std::string_view text, std::string *error = nullptr);

} // namespace tovira::json
