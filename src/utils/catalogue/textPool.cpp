#include "textPool.h"

#include <cstring>
#include <functional>

namespace tovira {

namespace {

constexpr std::size_t initialSlots = 1024;

// A byte at or above 0x80 anywhere in the text.
bool isAscii(std::string_view utf8) {
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// Each text is decoded on its own, dropping a leading byte-order mark as QString::fromUtf8 does.
TextPool::TextPool()
    : m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
    , m_slots(initialSlots) {}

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

QString TextPool::shared(std::string_view utf8) {
    if (utf8.empty())
        return QString();
    const std::uint64_t hash = std::hash<std::string_view>()(utf8);
    Entry &entry = slotFor(utf8, hash);
    if (!entry.text.isNull())
        return entry.text;
    entry.hash = hash;
    entry.offset = std::uint32_t(m_bytes.size());
    entry.size = std::uint32_t(utf8.size());
    entry.text = exact(utf8);
    m_bytes.append(utf8);
    if (++m_count * 2 > qsizetype(m_slots.size()))
        grow();
    return slotFor(utf8, hash).text;
}

TextPool::Entry &TextPool::slotFor(std::string_view utf8, std::uint64_t hash) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Entry &entry = m_slots[i];
        if (entry.text.isNull())
            return entry;
        if (entry.hash == hash && entry.size == utf8.size() &&
            std::memcmp(m_bytes.data() + entry.offset, utf8.data(), utf8.size()) == 0)
            return entry;
    }
}

void TextPool::grow() {
    std::vector<Entry> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Entry &entry : old) {
        if (entry.text.isNull())
            continue;
        std::size_t i = entry.hash & mask;
        while (!m_slots[i].text.isNull())
            i = (i + 1) & mask;
        m_slots[i] = std::move(entry);
    }
}

} // namespace tovira
