#pragma once
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

// Decoders measured side by side with simdjson's bare parse of the same bytes.
namespace tovira::bench {

// Elapsed time, and the processor time of every thread of the process. The machine the figures
// come from is shared with other work, which stretches elapsed times; processor time is what the
// work itself costs, helper threads included.
struct Clock {
    double elapsed;
    double processor;

    static Clock now() {
        timespec cpu;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        return {std::chrono::duration<double>(wall).count(), double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9};
    }
    Clock operator-(const Clock &other) const {
        return {elapsed - other.elapsed, processor - other.processor};
    }
    Clock &operator+=(const Clock &other) {
        elapsed += other.elapsed;
        processor += other.processor;
        return *this;
    }
};

// simdjson's bare DOM parse of the bytes: the yardstick a decoder is held to. It runs beside every
// iteration of the benchmark measured against it, untimed for that benchmark, so that both see the
// same machine: on a shared VM speeds swing by a third within a minute, and a yardstick measured
// once at the start would misstate every ratio.
class Yardstick {
public:
    explicit Yardstick(std::string_view bytes)
        : m_padded(bytes) {}
    // Two parses back to back, the second one counted: the first finds the caches full of the
    // other benchmark's data and would flatter the ratio.
    void measure() {
        parse();
        const Clock begin = Clock::now();
        parse();
        m_total += Clock::now() - begin;
    }
    const Clock &total() const { return m_total; }

private:
    void parse() {
        auto document = m_parser.parse(m_padded);
        if (document.error())
            std::abort();
    }

    simdjson::dom::parser m_parser;
    const simdjson::padded_string m_padded;
    Clock m_total{0, 0};
};

// Counters: MB/s of the bytes per elapsed second, elapsed and processor time over the yardstick's,
// processor milliseconds per iteration.
inline void reportTimes(benchmark::State &state, std::size_t bytes, const Clock &total,
                        const Clock &yardstick) {
    const double iterations = double(state.iterations());
    const Clock mean{total.elapsed / iterations, total.processor / iterations};
    state.counters["MB/s"] = double(bytes) / 1e6 / mean.elapsed;
    state.counters["x_simdjson"] = total.elapsed / yardstick.elapsed;
    state.counters["cpu_ms"] = mean.processor * 1e3;
    state.counters["cpu_x_simdjson"] = total.processor / yardstick.processor;
}

// Runs `body` over `bytes` once per iteration and times it by hand, so that the times become
// counters; what `body` gives is released outside the timing, and the yardstick runs untimed
// beside it. One untimed run comes first, so that the timed ones find the heap grown.
template <typename Body> void timed(benchmark::State &state, std::string_view bytes, Body body) {
    { [[maybe_unused]] const auto warmUp = body(); }
    Yardstick yardstick(bytes);
    Clock total{0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        yardstick.measure();
        state.ResumeTiming();
        const Clock begin = Clock::now();
        auto result = body();
        total += Clock::now() - begin;
        state.PauseTiming();
        { [[maybe_unused]] const auto released = std::move(result); }
        state.ResumeTiming();
    }
    reportTimes(state, bytes.size(), total, yardstick.total());
}

} // namespace tovira::bench
