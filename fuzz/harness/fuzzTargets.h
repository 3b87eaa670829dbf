#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// The bodies of the fuzz targets: each feeds outside bytes to one decoder and stops the program
// (finding()) when an invariant breaks. The libFuzzer entries call them; so does the corpus replay test,
// which runs every kept input on every build. Each returns 0.
namespace tovira::fuzz {

int fuzzEnvelope(const std::uint8_t *data, std::size_t size);
int fuzzAccount(const std::uint8_t *data, std::size_t size);
int fuzzCatalogue(const std::uint8_t *data, std::size_t size);
int fuzzCheck(const std::uint8_t *data, std::size_t size);
int fuzzSales(const std::uint8_t *data, std::size_t size);
int fuzzShift(const std::uint8_t *data, std::size_t size);
int fuzzTerminalFrames(const std::uint8_t *data, std::size_t size);
int fuzzBridge(const std::uint8_t *data, std::size_t size);
int fuzzHostChannel(const std::uint8_t *data, std::size_t size);
int fuzzHostResult(const std::uint8_t *data, std::size_t size);

struct Target {
    const char *name; // also the folder of its corpus under fuzz/corpus
    int (*run)(const std::uint8_t *data, std::size_t size);
};

std::span<const Target> targets();

} // namespace tovira::fuzz
