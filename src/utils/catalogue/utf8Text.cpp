/*
 * Checks UTF-8 and turns it into UTF-16, with one decoder of multi-byte characters, character(),
 * behind both public functions, so they accept the same input. Each walks the bytes from the
 * front, passes ASCII without calling the decoder, and stops at the first malformed character. The
 * check skips ASCII in whole runs, while the conversion copies it byte by byte.
 */
#include "catalogue/utf8Text.h"

#include <cstdint>
#include <cstring>

namespace tovira::utf8 {

namespace {

constexpr std::uint64_t highBits = 0x8080808080808080ull;

// The length of the ASCII run at the start of [p, end), eight bytes at a time.
std::size_t asciiRun(const unsigned char *p, const unsigned char *end) {
    const unsigned char *start = p;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // A word with a high bit is left to the byte loop below, which counts the ASCII bytes
        // before it: three for "abc" followed by 0xd0.
        if (word & highBits)
            break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return std::size_t(p - start);
}

bool isContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

// One multi-byte character at `p` (whose first byte is at or above 0x80): its code point and
// length, or a length of 0 when it is malformed.
struct Character {
    char32_t codePoint;
    std::size_t length;
};

// Needs p < end, since the lead byte is read at once; later bytes are read only after `left` shows
// they exist.
Character character(const unsigned char *p, const unsigned char *end) {
    const unsigned char lead = *p;
    const std::size_t left = std::size_t(end - p);
    // Starting at C2 rules out overlong pairs by the lead alone, as C1 BF would give only 0x7f. D0
    // 92 gives 0x10 << 6 | 0x12 = 0x412.
    if (lead >= 0xc2 && lead <= 0xdf) {
        if (left < 2 || !isContinuation(p[1]))
            return {0, 0};
        return {char32_t(lead & 0x1f) << 6 | (p[1] & 0x3f), 2};
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return {0, 0};
        const char32_t codePoint = char32_t(lead & 0x0f) << 12 | char32_t(p[1] & 0x3f) << 6 | (p[2] & 0x3f);
        // The lead alone cannot settle these: E0 9F BF gives 0x7ff, which fits two bytes, and ED
        // A0 80 gives 0xd800, a surrogate.
        const bool overlong = codePoint < 0x800;
        const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
        return overlong || surrogate ? Character{0, 0} : Character{codePoint, 3};
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return {0, 0};
        const char32_t codePoint = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3f) << 12 |
                                   char32_t(p[2] & 0x3f) << 6 | (p[3] & 0x3f);
        // F0 and F4 each cover some values out of range: F4 90 80 80 gives 0x110000, just past the
        // last code point.
        return codePoint < 0x10000 || codePoint > 0x10ffff ? Character{0, 0} : Character{codePoint, 4};
    }
    return {0, 0}; // a continuation byte, C0, C1 or F5 and above
}

} // namespace

bool isWellFormed(std::string_view bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            p += asciiRun(p, end);
            continue;
        }
        const std::size_t length = character(p, end).length;
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::optional<std::size_t> toUtf16(std::string_view bytes, char16_t *out) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    // Only a mark at the very start is skipped; the same three bytes further on decode to U+FEFF
    // like any other character.
    if (bytes.size() >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0)
        p += 3;
    char16_t *const start = out;
    while (p < end) {
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        // On failure the units already written stay in `out`, so the caller must discard them.
        const Character c = character(p, end);
        if (c.length == 0)
            return std::nullopt;
        p += c.length;
        // Code points from 0x10000 up become a surrogate pair: U+1F600 leaves 0xf600, whose upper
        // bits 0x3d give 0xd83d and lower ten bits 0x200 give 0xde00.
        if (c.codePoint < 0x10000) {
            *out++ = char16_t(c.codePoint);
        } else {
            *out++ = char16_t(0xd800 + ((c.codePoint - 0x10000) >> 10));
            *out++ = char16_t(0xdc00 + ((c.codePoint - 0x10000) & 0x3ff));
        }
    }
    return std::size_t(out - start);
}

} // namespace tovira::utf8
