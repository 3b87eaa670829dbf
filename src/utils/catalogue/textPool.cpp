#include "textPool.h"

#include <cstring>

namespace tovira {

namespace {

constexpr std::size_t shortLimit = 16;

// A byte at or above 0x80 anywhere in the text.
bool isAscii(std::string_view utf8) {
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

template <typename Word> Word load(const char *at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

} // namespace

// Each text is decoded on its own, dropping a leading byte-order mark as QString::fromUtf8 does.
TextPool::TextPool()
    : m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
    , m_recent(lanes << laneBits)
    , m_slots(std::size_t(1) << (64 - initialShift))
    , m_shift(initialShift) {}

QStringView TextPool::decode(std::string_view utf8) {
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    const auto needed = std::size_t(m_decoder.requiredSpace(bytes.size()));
    if (m_scratch.size() < needed)
        m_scratch.resize(needed);
    const QChar *end = m_decoder.appendToBuffer(m_scratch.data(), bytes);
    return QStringView(m_scratch.data(), end);
}

QString TextPool::exact(std::string_view utf8) {
    if (utf8.empty())
        return QString();
    if (isAscii(utf8))
        return QString::fromLatin1(utf8.data(), qsizetype(utf8.size()));
    return decode(utf8).toString();
}

QString TextPool::shared(std::string_view utf8, std::size_t lane) {
    if (utf8.empty())
        return QString();
    return utf8.size() <= shortLimit ? sharedShort(utf8, lane % lanes) : sharedLong(utf8);
}

// The first and last bytes, overlapping as needed, cover every byte of a text of up to 16 bytes;
// with the length they tell every such text apart.
TextPool::ShortKey TextPool::shortKey(std::string_view utf8) {
    const char *data = utf8.data();
    const std::size_t size = utf8.size();
    ShortKey key;
    key.size = std::uint32_t(size);
    if (size >= 8) {
        key.low = load<std::uint64_t>(data);
        key.high = load<std::uint64_t>(data + size - 8);
    } else if (size >= 4) {
        key.low = load<std::uint32_t>(data) | std::uint64_t(load<std::uint32_t>(data + size - 4)) << 32;
    } else {
        key.low = std::uint64_t(static_cast<unsigned char>(data[0])) |
                  std::uint64_t(static_cast<unsigned char>(data[size / 2])) << 8 |
                  std::uint64_t(static_cast<unsigned char>(data[size - 1])) << 16;
    }
    return key;
}

// Mixed so that the high bits, which pick the slot, depend on every byte.
std::size_t TextPool::hashOf(const ShortKey &key) {
    std::uint64_t hash = key.low * 0x9e3779b97f4a7c15ull ^ key.high * 0xc2b2ae3d27d4eb4full ^ key.size;
    hash ^= hash >> 32;
    return std::size_t(hash * 0xbf58476d1ce4e5b9ull);
}

std::size_t TextPool::slotIndex(std::size_t hash) const {
    return hash >> m_shift;
}

QString TextPool::sharedShort(std::string_view utf8, std::size_t lane) {
    const ShortKey key = shortKey(utf8);
    const std::size_t hash = hashOf(key);
    Slot &recent = m_recent[lane << laneBits | hash >> (64 - laneBits)];
    if (recent.key != key || recent.text.isNull())
        recent = poolSlot(key, hash, utf8);
    return recent.text;
}

TextPool::Slot &TextPool::poolSlot(const ShortKey &key, std::size_t hash, std::string_view utf8) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slotIndex(hash);
    while (!m_slots[i].text.isNull()) {
        if (m_slots[i].key == key)
            return m_slots[i];
        i = (i + 1) & mask;
    }
    m_slots[i] = {key, exact(utf8)};
    if (++m_shortCount * 2 <= m_slots.size())
        return m_slots[i];
    grow();
    return poolSlot(key, hash, utf8);
}

QString TextPool::sharedLong(std::string_view utf8) {
    const auto found = m_long.find(utf8);
    if (found != m_long.end())
        return found->second;
    return m_long.emplace(std::string(utf8), exact(utf8)).first->second;
}

void TextPool::grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    --m_shift;
    const std::size_t mask = m_slots.size() - 1;
    for (Slot &slot : old) {
        if (slot.text.isNull())
            continue;
        std::size_t i = slotIndex(hashOf(slot.key));
        while (!m_slots[i].text.isNull())
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}

} // namespace tovira
