#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tovira {

// A short text held in two words and its length, for comparing and hashing the many small texts
// of a large answer without a call to memcmp. The first and last eight bytes, overlapping as
// needed, cover every byte of a text of up to 16 bytes, so for those the key is the text itself;
// a longer text also needs its middle compared.
struct ShortKey {
    static constexpr std::size_t exactLimit = 16;

    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t size = 0;

    explicit ShortKey(std::string_view text = {})
        : size(text.size()) {
        const char *data = text.data();
        if (size >= 8) {
            low = load<std::uint64_t>(data);
            high = load<std::uint64_t>(data + size - 8);
        } else if (size >= 4) {
            low = load<std::uint32_t>(data) | std::uint64_t(load<std::uint32_t>(data + size - 4)) << 32;
        } else if (size > 0) {
            low = std::uint64_t(static_cast<unsigned char>(data[0])) |
                  std::uint64_t(static_cast<unsigned char>(data[size / 2])) << 8 |
                  std::uint64_t(static_cast<unsigned char>(data[size - 1])) << 16;
        }
    }

    bool operator==(const ShortKey &) const = default;

    // Mixed so that the high bits depend on every byte covered.
    std::uint64_t hash() const {
        std::uint64_t mixed = low * 0x9e3779b97f4a7c15ull ^ high * 0xc2b2ae3d27d4eb4full ^ size;
        mixed ^= mixed >> 32;
        return mixed * 0xbf58476d1ce4e5b9ull;
    }

private:
    template <typename Word> static Word load(const char *at) {
        Word word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
};

} // namespace tovira
