#pragma once
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovira {

// Makes the QStrings of decoded records from UTF-8 texts, allocated to their exact size.
// QString::fromUtf8 reserves one UTF-16 unit per input byte, twice what a Cyrillic text needs, and a
// cache of 100,000 goods keeps every such allocation for the life of the process. Repeated short
// values ("0", "1", unit names, category ids, prices) can be shared: equal texts then hold one
// allocation between them. One pool serves one decoding on one thread.
class TextPool {
public:
    TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;

    // The same text as QString::fromUtf8, in an allocation of its own exact size.
    QString exact(std::string_view utf8);
    // The same text, shared with every earlier equal text of this pool.
    QString shared(std::string_view utf8);
    // The text decoded into the pool's scratch buffer; valid until the next call.
    QStringView decode(std::string_view utf8);

    qsizetype sharedCount() const { return m_count; }

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0; // of the UTF-8 bytes in m_bytes
        std::uint32_t size = 0;
        QString text; // null for a free slot
    };

    Entry &slotFor(std::string_view utf8, std::uint64_t hash);
    void grow();

    QStringDecoder m_decoder;
    std::vector<QChar> m_scratch;
    std::vector<Entry> m_slots; // open addressing, a power of two in size
    std::string m_bytes;        // the UTF-8 of every shared text, for comparing
    qsizetype m_count = 0;
};

} // namespace tovira
