/*
 * Writes Boost.JSON values as compact text without spaces, and parses text back into values.
 * Writing is recursive: writeValue picks the writer for a value's kind, and the array and object
 * writers call it again for what they hold, all appending to one string. The key order asked for
 * is handed down through every level, so nested objects follow it as well. Sorted order means the
 * order of UTF-16 code units, which for some keys differs from the order of their UTF-8 bytes.
 */
#include "text/jsonText.h"

#include "text/numberText.h"

#include <QString>
#include <algorithm>
#include <boost/json/parse.hpp>
#include <charconv>
#include <cmath>
#include <vector>

namespace tovira::json {

namespace {

namespace bj = boost::json;

// Declared ahead because objects and arrays call it for their contents while it calls them.
void writeValue(std::string &out, const bj::value &value, KeyOrder order);

void writeString(std::string &out, bj::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Where char is signed, the bytes of non-ASCII letters are negative, and without the
            // cast they would be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c; // UTF-8 bytes pass through unchanged
            }
        }
    }
    out += '"';
}

// The longest 64-bit numbers take 20 characters, the minus sign included, so 24 always suffice and
// the result needs no error check. to_chars adds no terminating zero, hence the append up to its
// end pointer.
template <typename Integer> void writeInteger(std::string &out, Integer number) {
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, result.ptr);
}

// JSON has no spelling for NaN or the infinities, so they are written as null and do not come back
// as numbers.
void writeDouble(std::string &out, double number) {
    if (std::isfinite(number))
        out += num::shortestChars(number);
    else
        out += "null";
}

void writeMember(std::string &out, const bj::key_value_pair &member, KeyOrder order) {
    writeString(out, member.key());
    out += ':';
    writeValue(out, member.value(), order);
}

// Whether byte order of the UTF-8 keys is their UTF-16 order: it is unless a key holds a character
// beyond U+FFFF (a four-byte sequence), which UTF-16 puts before U+E000..U+FFFF.
bool byteOrderIsUtf16Order(const std::vector<const bj::key_value_pair *> &members) {
    for (const auto *member : members)
        for (const char c : member->key())
            if (static_cast<unsigned char>(c) >= 0xf0)
                return false;
    return true;
}

// Sorts by UTF-16 code units through QString, converting each key once, not once per comparison.
void sortByUtf16(std::vector<const bj::key_value_pair *> &members) {
    // U+1F600 shows why bytes will not do: in UTF-8 it starts with F0 and sorts after U+FF01
    // (EF...), but in UTF-16 it starts with D83D and sorts before FF01.
    std::vector<std::pair<QString, const bj::key_value_pair *>> keyed;
    keyed.reserve(members.size());
    for (const auto *member : members)
        keyed.emplace_back(QString::fromUtf8(member->key().data(), qsizetype(member->key().size())), member);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Overwrites the list in place, which works because both lists have the same length.
    std::transform(keyed.begin(), keyed.end(), members.begin(), [](const auto &k) { return k.second; });
}

// The members in the order they are written.
std::vector<const bj::key_value_pair *> membersInOrder(const bj::object &object, KeyOrder order) {
    // The pointers lead into the object itself, so it must not change while the list is in use;
    // nothing is copied.
    std::vector<const bj::key_value_pair *> members;
    members.reserve(object.size());
    for (const auto &member : object)
        members.push_back(&member);
    // Any other order keeps the sequence in which the object holds its members.
    if (order != KeyOrder::Sorted)
        return members;
    // Comparing bytes avoids converting the keys to QString, so the slower sort runs only when a
    // four-byte character is present.
    if (byteOrderIsUtf16Order(members))
        std::stable_sort(members.begin(), members.end(),
                         [](const auto *a, const auto *b) { return a->key() < b->key(); });
    else
        sortByUtf16(members);
    return members;
}

void writeObject(std::string &out, const bj::object &object, KeyOrder order) {
    out += '{';
    bool first = true;
    for (const auto *member : membersInOrder(object, order)) {
        if (!first)
            out += ',';
        first = false;
        writeMember(out, *member, order);
    }
    out += '}';
}

// Elements keep their places whatever the key order; `order` is passed on only for objects inside
// the array.
void writeArray(std::string &out, const bj::array &array, KeyOrder order) {
    out += '[';
    bool first = true;
    for (const auto &element : array) {
        if (!first)
            out += ',';
        first = false;
        writeValue(out, element, order);
    }
    out += ']';
}

// Signed and unsigned integers are separate kinds, so values above the int64 range are written
// exactly and not through a double.
void writeValue(std::string &out, const bj::value &value, KeyOrder order) {
    switch (value.kind()) {
    case bj::kind::null:
        out += "null";
        break;
    case bj::kind::bool_:
        out += value.get_bool() ? "true" : "false";
        break;
    case bj::kind::int64:
        writeInteger(out, value.get_int64());
        break;
    case bj::kind::uint64:
        writeInteger(out, value.get_uint64());
        break;
    case bj::kind::double_:
        writeDouble(out, value.get_double());
        break;
    case bj::kind::string:
        writeString(out, value.get_string());
        break;
    case bj::kind::array:
        writeArray(out, value.get_array(), order);
        break;
    case bj::kind::object:
        writeObject(out, value.get_object(), order);
        break;
    }
}

} // namespace

std::string write(const boost::json::value &value, KeyOrder order) {
    std::string out;
    writeValue(out, value, order);
    return out;
}

// The whole text must be one JSON value: empty text or anything but white space after the value is
// an error. `error` may be null and is written only on failure. The text "null" succeeds with a
// null value, which is different from getting nothing.
std::optional<boost::json::value> parse(std::string_view text, std::string *error) {
    boost::system::error_code code;
    boost::json::value value = boost::json::parse(boost::json::string_view(text.data(), text.size()), code);
    if (code) {
        if (error)
            *error = code.message();
        return std::nullopt;
    }
    return value;
}

} // namespace tovira::json
