#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

// Well-formed UTF-8 as RFC 3629 has it (no overlong forms, no surrogates, nothing above U+10FFFF):
// the rule of the JSON parser's own check, done here faster where the parser would stop at every
// non-ASCII character.
namespace tovira::utf8 {

bool isWellFormed(std::string_view bytes);

// Decodes well-formed UTF-8 into `out`, which has room for bytes.size() units, dropping one
// leading byte-order mark as QString::fromUtf8 does. The number of UTF-16 units written, or
// nothing for malformed input.
std::optional<std::size_t> toUtf16(std::string_view bytes, char16_t *out);

} // namespace tovira::utf8
