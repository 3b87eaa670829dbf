#pragma once
#include "catalogue/shortKey.h"
#include "catalogue/textArena.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovira {

// Makes the QStrings of decoded records from UTF-8 texts, in the exact size they need (carved
// from a TextArena). Values that repeat across records ("0", "1", unit names, category ids,
// stock figures) can be shared: each kind of value (one field of a record, a "lane") keeps its
// recent distinct values, and an equal text then takes the same copy. A value with many distinct
// values (a cost price) is shared only as far as it repeats among recent records: a pool of every
// value ever seen would miss the processor's cache on every look-up and cost more time than its
// memory is worth, now that a text of its own costs only its characters. One pool serves one
// decoding on one thread.
class TextPool {
public:
    static constexpr std::size_t lanes = 32;

    TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;

    // The text QString::fromUtf8 gives for well-formed UTF-8. Malformed UTF-8 gives a null text
    // and marks the pool malformed().
    QString exact(std::string_view utf8);
    // The same text, shared with an equal recent text of the same lane (0 to lanes - 1).
    QString shared(std::string_view utf8, std::size_t lane);
    // prefix + the text + suffix, or nothing when the text is empty.
    std::optional<QString> framed(QStringView prefix, std::string_view utf8, QStringView suffix);

    // Whether any text given to the pool was malformed UTF-8.
    bool malformed() const { return m_malformed; }

private:
    static constexpr int laneBits = 6; // recent values kept per lane: 2^laneBits

    struct ShortSlot {
        ShortKey key;
        QString text; // null while unused
    };
    struct LongSlot {
        std::string utf8;
        QString text; // null while unused
    };

    // Writes the text to `out` (room for utf8.size() units); the units written, 0 when malformed.
    qsizetype decodeInto(std::string_view utf8, char16_t *out);
    QString carved(TextArena &arena, std::string_view utf8);
    QString sharedShort(std::string_view utf8, std::size_t lane);
    QString sharedLong(std::string_view utf8, std::size_t lane);

    TextArena m_arena;
    // Shared values are carved apart, so that the few blocks whose reference counts every copy of
    // them touches stay in the processor's cache.
    TextArena m_sharedArena;
    bool m_malformed = false;
    std::vector<ShortSlot> m_short; // per lane, a direct-mapped table of recent values
    std::vector<LongSlot> m_long;
};

} // namespace tovira
