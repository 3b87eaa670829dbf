#pragma once
#include <QByteArray>
#include <QString>
#include <boost/json/object.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// What the harnesses share: a Qt application made once, quiet logs, and the stop on a finding.
namespace tovira::fuzz {

// Makes the one QCoreApplication of the process (if none exists) and silences the program's log
// categories, whose lines would drown the fuzzer's own.
void prepareProcess();

// An invariant broke: says which on stderr and stops, so libFuzzer keeps the input.
[[noreturn]] void finding(const char *what);

inline void require(bool holds, const char *what) {
    if (!holds)
        finding(what);
}

inline std::string_view bytesOf(const std::uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}

inline QByteArray byteArrayOf(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The answer as the client reads a 200 body into a tree (a byte-order mark skipped, a malformed UTF-8
// sequence read as U+FFFD); nothing when it is not a JSON object.
std::optional<boost::json::object> answerObject(std::string_view utf8);

// The answer's "data" member when it is an object.
std::optional<boost::json::object> dataObject(std::string_view utf8);

// A record's reading rule: a record comes with no reason, a refusal always with one.
template <class Record> void requireReason(const std::optional<Record> &record, const QString &error) {
    require(record.has_value() == error.isEmpty(), "a record read with a reason, or refused without one");
}

} // namespace tovira::fuzz

namespace tovira::fuzz {

// An answer as the tree reader sees it, for comparing a streaming decoder with it.
struct TreeAnswer {
    enum class Kind { NotJson, NotAnObject, Object };
    Kind kind = Kind::NotJson;
    boost::json::object object;
};

// Parsed as the client parses a body: without a leading byte-order mark; when `rereadMalformed`, a
// document that fails is parsed again as its text reads (each malformed sequence a U+FFFD).
TreeAnswer treeAnswer(std::string_view utf8, bool rereadMalformed);

} // namespace tovira::fuzz
