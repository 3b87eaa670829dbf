/*
 * Decodes UTF-8 slices into QStrings made by two arenas, one for texts of their own and one for
 * shared values. Both kinds are written by decodeInto, which notes malformed input in m_malformed;
 * that flag is never reset, so one check after a whole decoding covers every text. A shared
 * look-up hashes the bytes to a single slot of its lane, then hands out the slot's text or decodes
 * anew and overwrites the slot.
 */
#include "catalogue/textPool.h"

#include "catalogue/utf8Text.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace tovira {

namespace {

// No byte at or above 0x80, eight bytes at a time.
bool isAscii(std::string_view utf8) {
    const char *p = utf8.data();
    const char *end = p + utf8.size();
    std::uint64_t any = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        any |= word;
    }
    for (; p < end; ++p)
        any |= static_cast<unsigned char>(*p);
    // Tail bytes were gathered into the lowest byte, which the mask covers too, so one test serves
    // both loops.
    return (any & 0x8080808080808080ull) == 0;
}

} // namespace

TextPool::TextPool()
    : m_short(lanes << laneBits)
    , m_long(lanes << laneBits) {}

qsizetype TextPool::decodeInto(std::string_view utf8, char16_t *out) {
    if (isAscii(utf8)) {
        std::transform(utf8.begin(), utf8.end(), out,
                       [](char c) { return char16_t(static_cast<unsigned char>(c)); });
        return qsizetype(utf8.size());
    }
    const auto units = utf8::toUtf16(utf8, out);
    if (!units)
        m_malformed = true;
    return qsizetype(units.value_or(0));
}

QString TextPool::carved(TextArena &arena, std::string_view utf8) {
    // One unit per byte is room enough: characters of one to three bytes give one unit, and those
    // of four bytes give two.
    return arena.make(qsizetype(utf8.size()), [&](char16_t *out) { return decodeInto(utf8, out); });
}

QString TextPool::exact(std::string_view utf8) {
    return carved(m_arena, utf8);
}

QString TextPool::shared(std::string_view utf8, std::size_t lane) {
    if (utf8.empty())
        return QString();
    lane %= lanes;
    return utf8.size() <= ShortKey::exactLimit ? sharedShort(utf8, lane) : sharedLong(utf8, lane);
}

QString TextPool::sharedShort(std::string_view utf8, std::size_t lane) {
    const ShortKey key(utf8);
    // The lane picks a run of 64 slots and the top 6 hash bits the slot in it: lane 3 with top
    // bits 5 gives 3 * 64 + 5 = 197.
    ShortSlot &slot = m_short[lane << laneBits | key.hash() >> (64 - laneBits)];
    if (slot.text.isNull() || !(slot.key == key))
        slot = {key, carved(m_sharedArena, utf8)};
    return TextArena::localCopy(slot.text);
}

QString TextPool::sharedLong(std::string_view utf8, std::size_t lane) {
    LongSlot &slot = m_long[lane << laneBits | std::hash<std::string_view>()(utf8) >> (64 - laneBits)];
    if (slot.text.isNull() || slot.utf8 != utf8)
        slot = {std::string(utf8), carved(m_sharedArena, utf8)};
    return TextArena::localCopy(slot.text);
}

std::optional<QString> TextPool::framed(QStringView prefix, std::string_view utf8, QStringView suffix) {
    // Decoding drops one leading byte-order mark, so that alone is an empty text too.
    if (utf8.empty() || utf8 == "\xef\xbb\xbf")
        return std::nullopt;
    const qsizetype most = prefix.size() + qsizetype(utf8.size()) + suffix.size();
    // The empty cases are gone by now, so a middle of 0 means malformed input: returning 0 units
    // drops the copied prefix and suffix, and the caller gets a text without characters, not
    // nullopt.
    return m_arena.make(most, [&](char16_t *out) {
        std::copy(prefix.utf16(), prefix.utf16() + prefix.size(), out);
        const qsizetype middle = decodeInto(utf8, out + prefix.size());
        std::copy(suffix.utf16(), suffix.utf16() + suffix.size(), out + prefix.size() + middle);
        return middle == 0 ? 0 : prefix.size() + middle + suffix.size();
    });
}

} // namespace tovira
