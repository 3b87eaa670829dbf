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
std::string write(const boost::json::value &value, KeyOrder order);

// Parses a whole document; member order is kept. On failure gives nothing and, when asked, the reason.
std::optional<boost::json::value> parse(std::string_view text, std::string *error = nullptr);

} // namespace tovira::json
