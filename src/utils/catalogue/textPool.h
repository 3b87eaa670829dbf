#pragma once
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovira {

// Makes the QStrings of decoded records from UTF-8 texts, allocated to their exact size.
// QString::fromUtf8 reserves one UTF-16 unit per input byte, twice what a Cyrillic text needs, and a
// cache of 100,000 goods keeps every such allocation for the life of the process. Repeated values
// ("0", "1", unit names, category ids, prices) can be shared: equal texts then hold one allocation
// between them. One pool serves one decoding on one thread.
class TextPool {
public:
    TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;

    // The same text as QString::fromUtf8, in an allocation of its own exact size.
    QString exact(std::string_view utf8);
    // The same text, shared with every earlier equal text of this pool. Texts of one kind (one
    // field of a record, numbered from 0 to lanes - 1) pass through a small cache of that kind's
    // recent values first, which stays in the processor's cache where the whole pool would not.
    QString shared(std::string_view utf8, std::size_t lane = 0);
    static constexpr std::size_t lanes = 32;
    // The text decoded into the pool's scratch buffer; valid until the next call.
    QStringView decode(std::string_view utf8);

private:
    // A text of up to 16 bytes is its own key: two words and the length.
    struct ShortKey {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::uint32_t size = 0;
        bool operator==(const ShortKey &) const = default;
    };
    struct Slot {
        ShortKey key;
        QString text; // null for a free slot
    };
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    static ShortKey shortKey(std::string_view utf8);
    static constexpr int initialShift = 64 - 10; // 1024 slots

    static std::size_t hashOf(const ShortKey &key);
    std::size_t slotIndex(std::size_t hash) const;
    QString sharedShort(std::string_view utf8, std::size_t lane);
    Slot &poolSlot(const ShortKey &key, std::size_t hash, std::string_view utf8);
    QString sharedLong(std::string_view utf8);
    void grow();

    QStringDecoder m_decoder;
    std::vector<QChar> m_scratch;
    static constexpr int laneBits = 6;
    std::vector<Slot> m_recent; // per lane, 2^laneBits slots picked by the hash, the newest kept
    std::vector<Slot> m_slots;  // the whole pool: open addressing, a power of two in size
    int m_shift;                // 64 minus the bits of a slot index
    std::size_t m_shortCount = 0;
    std::unordered_map<std::string, QString, TransparentHash, std::equal_to<>> m_long;
};

} // namespace tovira
