#pragma once
#include <QHash>
#include <QList>
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tovira {

namespace detail {

// The lookup of OrderedMap: open addressing over entry positions. A slot holds a key's 32-bit
// hash and its position + 1 (0: a free slot); the keys themselves stay in the map's entries and
// are compared only when the hashes match. At 8 bytes a slot and at most half full, the index of a
// whole catalogue stays in the processor's cache while the catalogue fills, where a node-based
// hash would miss it on every insertion.
class PositionIndex {
public:
    struct Slot {
        quint32 hash = 0;
        quint32 position1 = 0;
    };

    qsizetype size() const { return m_count; }

    // The slot holding the key with `hash` for which `isKey(position)` holds; otherwise the free
    // slot where that key would go. Call makeRoomForOneMore() first when the key may be added.
    template <typename IsKey> Slot &probe(quint32 hash, IsKey isKey) {
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            Slot &slot = m_slots[at];
            if (slot.position1 == 0 || (slot.hash == hash && isKey(qsizetype(slot.position1 - 1))))
                return slot;
        }
    }
    // Like probe, for a look-up only: nothing when the key is not there.
    template <typename IsKey> const Slot *find(quint32 hash, IsKey isKey) const {
        if (m_slots.empty())
            return nullptr;
        const Slot &slot = const_cast<PositionIndex *>(this)->probe(hash, isKey);
        return slot.position1 == 0 ? nullptr : &slot;
    }

    void fill(Slot &freeSlot, quint32 hash, qsizetype position) {
        freeSlot = {hash, quint32(position + 1)};
        ++m_count;
    }

    // Frees the key's slot, and moves the positions after `position` one place down, as the
    // entries themselves move.
    void erase(Slot &slot) {
        const quint32 removed1 = slot.position1;
        std::size_t hole = std::size_t(&slot - m_slots.data());
        // Backward shift: later members of the cluster that may take the hole move into it.
        for (std::size_t at = (hole + 1) & mask(); m_slots[at].position1 != 0; at = (at + 1) & mask()) {
            const std::size_t home = m_slots[at].hash & mask();
            if (((at - home) & mask()) >= ((at - hole) & mask())) {
                m_slots[hole] = m_slots[at];
                hole = at;
            }
        }
        m_slots[hole] = Slot{};
        --m_count;
        for (Slot &other : m_slots)
            if (other.position1 > removed1)
                --other.position1;
    }

    // Asks the processor to bring the slot where a key with `hash` starts looking into its cache.
    void prefetch(quint32 hash) const {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & mask()]);
    }

    void makeRoomForOneMore() {
        if (std::size_t(m_count + 1) * 2 > m_slots.size())
            rehash(std::max<std::size_t>(16, m_slots.size() * 2));
    }
    void reserve(qsizetype count) {
        std::size_t wanted = 16;
        while (wanted < std::size_t(count) * 2)
            wanted *= 2;
        if (wanted > m_slots.size())
            rehash(wanted);
    }
    void clear() {
        m_slots.clear();
        m_count = 0;
    }
    void swap(PositionIndex &other) noexcept {
        m_slots.swap(other.m_slots);
        std::swap(m_count, other.m_count);
    }

private:
    std::size_t mask() const { return m_slots.size() - 1; }
    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.position1 == 0)
                continue;
            std::size_t at = slot.hash & mask();
            while (m_slots[at].position1 != 0)
                at = (at + 1) & mask();
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots; // a power of two in size
    qsizetype m_count = 0;
};

} // namespace detail

// A map that keeps its keys in insertion order, with constant-time lookup and insertion.
// Writing to a key that is already there keeps that key's position: the cart's lines and the
// catalogue keep the order in which they first arrived.
//
// Entries live in fixed blocks that never move, so a reference to a value stays valid while others
// are inserted, and filling the map with 100,000 goods costs one allocation per block instead of
// one per entry. Removing an entry moves the later ones down a place (linear time: the cart is
// short, and the catalogue loses a product only when the cashier deletes one); references to those
// later entries then point one entry further on.
template <typename K, typename V> class OrderedMap {
public:
    using Entry = std::pair<const K, V>;

private:
    static constexpr qsizetype blockSize = 64;
    struct Block {
        alignas(Entry) std::byte bytes[blockSize * sizeof(Entry)];
        Entry *at(qsizetype slot) {
            return std::launder(reinterpret_cast<Entry *>(bytes + std::size_t(slot) * sizeof(Entry)));
        }
    };

    template <typename Map, typename Value> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = Value *;
        using reference = Value &;

        Iterator() = default;
        Iterator(Map *map, qsizetype position)
            : m_map(map)
            , m_position(position) {}
        reference operator*() const { return m_map->entry(m_position); }
        pointer operator->() const { return &m_map->entry(m_position); }
        Iterator &operator++() {
            ++m_position;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_position;
            return before;
        }
        bool operator==(const Iterator &other) const { return m_position == other.m_position; }

    private:
        Map *m_map = nullptr;
        qsizetype m_position = 0;
    };

public:
    using iterator = Iterator<OrderedMap, Entry>;
    using const_iterator = Iterator<const OrderedMap, const Entry>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries) {
        for (const auto &[key, value] : entries)
            insert(key, value);
    }
    OrderedMap(const OrderedMap &other) {
        reserve(other.size());
        for (const auto &[key, value] : other)
            insert(key, value);
    }
    OrderedMap &operator=(const OrderedMap &other) {
        if (this != &other) {
            OrderedMap copy(other);
            swap(copy);
        }
        return *this;
    }
    OrderedMap(OrderedMap &&other) noexcept { swap(other); }
    OrderedMap &operator=(OrderedMap &&other) noexcept {
        OrderedMap taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~OrderedMap() { clear(); }

    void swap(OrderedMap &other) noexcept {
        m_blocks.swap(other.m_blocks);
        m_index.swap(other.m_index);
        std::swap(m_size, other.m_size);
    }

    // Sets the value of `key`; a new key goes to the end, an existing one stays where it is. A value
    // given as an rvalue is moved once, straight into its place.
    V &insert(const K &key, const V &value) { return store(key, value); }
    V &insert(const K &key, V &&value) { return store(key, std::move(value)); }

    // The value of `key`, first inserted as V() at the end when missing.
    V &operator[](const K &key) {
        if (V *existing = find(key))
            return *existing;
        return insert(key, V());
    }

    bool remove(const K &key) {
        if (isEmpty())
            return false;
        detail::PositionIndex::Slot &slot = m_index.probe(hashOf(key), isKeyAt(key));
        if (slot.position1 == 0)
            return false;
        const qsizetype removed = qsizetype(slot.position1 - 1);
        m_index.erase(slot);
        for (qsizetype position = removed; position + 1 < m_size; ++position) {
            Entry *target = &entry(position);
            std::destroy_at(target);
            std::construct_at(target, std::move(entry(position + 1)));
        }
        std::destroy_at(&entry(--m_size));
        releaseUnusedBlocks();
        return true;
    }

    V *find(const K &key) {
        const auto *slot = m_index.find(hashOf(key), isKeyAt(key));
        return slot ? &entry(qsizetype(slot->position1 - 1)).second : nullptr;
    }
    const V *find(const K &key) const { return const_cast<OrderedMap *>(this)->find(key); }
    bool contains(const K &key) const { return find(key) != nullptr; }
    V value(const K &key, const V &fallback = V()) const {
        const V *found = find(key);
        return found ? *found : fallback;
    }

    // A hint that `key` is about to be looked up or inserted (see PositionIndex::prefetch).
    void prefetch(const K &key) const { m_index.prefetch(hashOf(key)); }

    QList<K> keys() const {
        QList<K> result;
        result.reserve(size());
        for (const auto &entry : *this)
            result.append(entry.first);
        return result;
    }

    QList<V> values() const {
        QList<V> result;
        result.reserve(size());
        for (const auto &entry : *this)
            result.append(entry.second);
        return result;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Makes room for `count` keys in the index; entry blocks are still added as they fill.
    void reserve(qsizetype count) { m_index.reserve(count); }
    void clear() {
        for (qsizetype position = 0; position < m_size; ++position)
            std::destroy_at(&entry(position));
        m_size = 0;
        m_blocks.clear();
        m_index.clear();
    }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // Equal when both hold the same entries in the same order.
    bool operator==(const OrderedMap &other) const {
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }

private:
    Entry &entry(qsizetype position) {
        return *m_blocks[std::size_t(position / blockSize)]->at(position % blockSize);
    }
    const Entry &entry(qsizetype position) const {
        return *m_blocks[std::size_t(position / blockSize)]->at(position % blockSize);
    }

    template <typename Value> V &store(const K &key, Value &&value) {
        m_index.makeRoomForOneMore();
        const quint32 hash = hashOf(key);
        detail::PositionIndex::Slot &slot = m_index.probe(hash, isKeyAt(key));
        if (slot.position1 != 0) {
            V &existing = entry(qsizetype(slot.position1 - 1)).second;
            existing = std::forward<Value>(value);
            return existing;
        }
        V &added = append(key, std::forward<Value>(value));
        m_index.fill(slot, hash, m_size - 1);
        return added;
    }

    // Constructs the entry at the end.
    template <typename Value> V &append(const K &key, Value &&value) {
        if (m_size == qsizetype(m_blocks.size()) * blockSize)
            m_blocks.push_back(std::make_unique_for_overwrite<Block>());
        Entry *added =
            std::construct_at(m_blocks.back()->at(m_size % blockSize), key, std::forward<Value>(value));
        ++m_size;
        return added->second;
    }

    void releaseUnusedBlocks() {
        const std::size_t needed = std::size_t((m_size + blockSize - 1) / blockSize);
        if (m_blocks.size() > needed)
            m_blocks.resize(needed);
    }

    static quint32 hashOf(const K &key) { return quint32(qHash(key, QHashSeed::globalSeed())); }
    auto isKeyAt(const K &key) const {
        return [this, &key](qsizetype position) { return entry(position).first == key; };
    }

    std::vector<std::unique_ptr<Block>> m_blocks;
    detail::PositionIndex m_index;
    qsizetype m_size = 0;
};

} // namespace tovira
