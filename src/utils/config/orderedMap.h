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
        Iterator(Map *map, qsizetype position) : m_map(map), m_position(position) {}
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

    // Sets the value of `key`; a new key goes to the end, an existing one stays where it is.
    V &insert(const K &key, V value) {
        const qsizetype before = m_index.size();
        qsizetype &position = m_index[key];
        if (m_index.size() == before) {
            V &existing = entry(position).second;
            existing = std::move(value);
            return existing;
        }
        position = m_size;
        try {
            return append(key, std::move(value));
        } catch (...) {
            m_index.remove(key);
            throw;
        }
    }

    // The value of `key`, first inserted as V() at the end when missing.
    V &operator[](const K &key) {
        if (V *existing = find(key))
            return *existing;
        return insert(key, V());
    }

    bool remove(const K &key) {
        const auto found = m_index.constFind(key);
        if (found == m_index.cend())
            return false;
        const qsizetype removed = found.value();
        m_index.erase(found);
        for (qsizetype position = removed; position + 1 < m_size; ++position) {
            Entry *target = &entry(position);
            std::destroy_at(target);
            std::construct_at(target, std::move(entry(position + 1)));
            m_index[target->first] = position;
        }
        std::destroy_at(&entry(--m_size));
        releaseUnusedBlocks();
        return true;
    }

    V *find(const K &key) {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &entry(found.value()).second;
    }
    const V *find(const K &key) const {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &entry(found.value()).second;
    }
    bool contains(const K &key) const { return m_index.contains(key); }
    V value(const K &key, const V &fallback = V()) const {
        const V *found = find(key);
        return found ? *found : fallback;
    }

    QList<K> keys() const {
        QList<K> result;
        result.reserve(size());
        for (const auto &entry : *this)
            result.append(entry.first);
        return result;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Makes room for `count` keys in the index; blocks are still added as they fill.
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
    Entry &entry(qsizetype position) { return *m_blocks[std::size_t(position / blockSize)]->at(position % blockSize); }
    const Entry &entry(qsizetype position) const {
        return *m_blocks[std::size_t(position / blockSize)]->at(position % blockSize);
    }

    // Constructs the entry at the end; the index already points there.
    V &append(const K &key, V &&value) {
        if (m_size == qsizetype(m_blocks.size()) * blockSize)
            m_blocks.push_back(std::make_unique_for_overwrite<Block>());
        Entry *added = std::construct_at(m_blocks.back()->at(m_size % blockSize), key, std::move(value));
        ++m_size;
        return added->second;
    }

    void releaseUnusedBlocks() {
        const std::size_t needed = std::size_t((m_size + blockSize - 1) / blockSize);
        if (m_blocks.size() > needed)
            m_blocks.resize(needed);
    }

    std::vector<std::unique_ptr<Block>> m_blocks;
    QHash<K, qsizetype> m_index; // key -> position
    qsizetype m_size = 0;
};

} // namespace tovira
