#pragma once
#include <QHash>
#include <QList>
#include <initializer_list>
#include <list>
#include <utility>

namespace tovira {

// A map that keeps its keys in insertion order, with constant-time lookup, insertion and removal.
// Writing to a key that is already there keeps that key's position: the cart's lines and the
// catalogue keep the order in which they first arrived.
template <typename K, typename V> class OrderedMap {
    using Entries = std::list<std::pair<const K, V>>;

public:
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries) {
        for (const auto &[key, value] : entries)
            insert(key, value);
    }
    OrderedMap(const OrderedMap &other) {
        for (const auto &[key, value] : other)
            insert(key, value);
    }
    OrderedMap &operator=(const OrderedMap &other) {
        if (this != &other) {
            OrderedMap copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    // Moving a std::list keeps its iterators valid, so the index moves along unchanged.
    OrderedMap(OrderedMap &&) noexcept = default;
    OrderedMap &operator=(OrderedMap &&) noexcept = default;

    // Sets the value of `key`; a new key goes to the end, an existing one stays where it is.
    V &insert(const K &key, V value) {
        if (V *existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        entries_.emplace_back(key, std::move(value));
        index_.insert(key, std::prev(entries_.end()));
        return entries_.back().second;
    }

    // The value of `key`, first inserted as V() at the end when missing.
    V &operator[](const K &key) {
        if (V *existing = find(key))
            return *existing;
        return insert(key, V());
    }

    bool remove(const K &key) {
        const auto found = index_.constFind(key);
        if (found == index_.cend())
            return false;
        entries_.erase(found.value());
        index_.erase(found);
        return true;
    }

    V *find(const K &key) {
        const auto found = index_.constFind(key);
        return found == index_.cend() ? nullptr : &found.value()->second;
    }
    const V *find(const K &key) const {
        const auto found = index_.constFind(key);
        return found == index_.cend() ? nullptr : &found.value()->second;
    }
    bool contains(const K &key) const { return index_.contains(key); }
    V value(const K &key, const V &fallback = V()) const {
        const V *found = find(key);
        return found ? *found : fallback;
    }

    QList<K> keys() const {
        QList<K> result;
        result.reserve(size());
        for (const auto &entry : entries_)
            result.append(entry.first);
        return result;
    }

    qsizetype size() const { return index_.size(); }
    bool isEmpty() const { return entries_.empty(); }
    void reserve(qsizetype count) { index_.reserve(count); }
    void clear() {
        index_.clear();
        entries_.clear();
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // Equal when both hold the same entries in the same order.
    bool operator==(const OrderedMap &other) const { return entries_ == other.entries_; }

private:
    Entries entries_;
    QHash<K, iterator> index_;
};

} // namespace tovira
