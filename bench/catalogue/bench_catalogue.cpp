#include "heapCounter.h"
#include "jsonText.h"
#include "productCache.h"
#include "productsDecoder.h"
#include "productsSample.h"

#include <benchmark/benchmark.h>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <vector>

using namespace tovira;

namespace {

constexpr int productCount = 100000;
const QUrl imageHost("https://img.tovira.ua");

// One generated answer for the whole run.
const QByteArray &answer() {
    static const QByteArray bytes = sample::catalogueAnswer(productCount, 20240901);
    return bytes;
}

std::string_view answerView() {
    return {answer().constData(), std::size_t(answer().size())};
}

double megabytesPerSecond(double seconds) {
    return double(answer().size()) / 1e6 / seconds;
}

// Median time of simdjson's bare DOM parse of the answer: the yardstick the decoder is held to.
double simdjsonSeconds() {
    static const double seconds = [] {
        simdjson::dom::parser parser;
        const simdjson::padded_string padded(answerView());
        std::vector<double> runs;
        for (int i = 0; i < 15; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            auto document = parser.parse(padded);
            benchmark::DoNotOptimize(document.error());
            runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}

// Runs `body` once per iteration, timing it by hand so the figures can be turned into counters.
// What `body` gives is released outside the timing.
template <typename Body> void timed(benchmark::State &state, Body body) {
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto result = body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        { [[maybe_unused]] const auto released = std::move(result); }
        state.ResumeTiming();
    }
    const double mean = total / double(state.iterations());
    state.counters["MB/s"] = megabytesPerSecond(mean);
    state.counters["x_simdjson"] = mean / simdjsonSeconds();
    state.SetBytesProcessed(int64_t(state.iterations()) * answer().size());
}

void decodeIntoCache(benchmark::State &state) {
    timed(state, [] {
        ProductCacheSink sink;
        const ProductsDecoding decoding = decodeProducts(answerView(), imageHost, sink);
        if (!decoding.read() || sink.cache.size() != productCount)
            std::abort();
        return std::move(sink.cache);
    });
}

void decodeIntoList(benchmark::State &state) {
    timed(state, [] {
        auto products = decodeProducts(answerView(), imageHost);
        if (!products || products->data.size() != productCount)
            std::abort();
        return products;
    });
}

// For contrast: the whole tree first, then the records copied out of it.
void treeThenRecords(benchmark::State &state) {
    timed(state, [] {
        const auto tree = json::parse(answerView());
        auto products = Products::fromJson(tree->as_object(), imageHost);
        if (!products || products->data.size() != productCount)
            std::abort();
        return products;
    });
}

// The floor of any Boost.JSON decoder: its parser with a handler that does nothing.
struct NullHandler {
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    using sv = boost::json::string_view;
    using ec = boost::json::error_code;
    bool on_document_begin(ec &) { return true; }
    bool on_document_end(ec &) { return true; }
    bool on_object_begin(ec &) { return true; }
    bool on_object_end(std::size_t, ec &) { return true; }
    bool on_array_begin(ec &) { return true; }
    bool on_array_end(std::size_t, ec &) { return true; }
    bool on_key_part(sv, std::size_t, ec &) { return true; }
    bool on_key(sv, std::size_t, ec &) { return true; }
    bool on_string_part(sv, std::size_t, ec &) { return true; }
    bool on_string(sv, std::size_t, ec &) { return true; }
    bool on_number_part(sv, ec &) { return true; }
    bool on_int64(std::int64_t, sv, ec &) { return true; }
    bool on_uint64(std::uint64_t, sv, ec &) { return true; }
    bool on_double(double, sv, ec &) { return true; }
    bool on_bool(bool, ec &) { return true; }
    bool on_null(ec &) { return true; }
    bool on_comment_part(sv, ec &) { return true; }
    bool on_comment(sv, ec &) { return true; }
};

void boostParserAlone(benchmark::State &state) {
    timed(state, [] {
        boost::json::basic_parser<NullHandler> parser(boost::json::parse_options{});
        boost::json::error_code code;
        parser.write_some(false, answer().constData(), std::size_t(answer().size()), code);
        if (code)
            std::abort();
        return 0;
    });
}

void simdjsonDom(benchmark::State &state) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(answerView());
    timed(state, [&] {
        auto document = parser.parse(padded);
        if (document.error())
            std::abort();
        return 0;
    });
}

// simdjson's on-demand front end, made to visit every value and unescape every text.
void simdjsonOnDemandAll(benchmark::State &state) {
    simdjson::ondemand::parser parser;
    const simdjson::padded_string padded(answerView());
    timed(state, [&] {
        auto document = parser.iterate(padded);
        std::size_t texts = 0;
        for (auto product : document["data"].get_array()) {
            for (auto field : product.get_object()) {
                std::string_view text;
                if (field.value().get_string().get(text) == simdjson::SUCCESS)
                    texts += text.size();
            }
        }
        return texts;
    });
}

// Heap held by the decoded cache per product, and the highest heap in use while decoding,
// the answer's own bytes included, as a multiple of the answer's size.
void memoryOfCache(benchmark::State &state) {
    bench::HeapFigures figures;
    for (auto _ : state) {
        bench::HeapCounter::start();
        {
            auto sink = std::make_unique<ProductCacheSink>();
            decodeProducts(answerView(), imageHost, *sink);
            figures = bench::HeapCounter::now();
            state.PauseTiming();
            sink.reset();
            state.ResumeTiming();
        }
        bench::HeapCounter::stop();
    }
    state.counters["bytes_per_product"] = double(figures.inUse) / productCount;
    state.counters["peak_x_answer"] = double(answer().size() + figures.peak) / double(answer().size());
    state.counters["answer_MB"] = double(answer().size()) / 1e6;
}

} // namespace

BENCHMARK(decodeIntoCache)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(decodeIntoList)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(treeThenRecords)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(boostParserAlone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(simdjsonDom)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(simdjsonOnDemandAll)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(memoryOfCache)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    // Keep freed memory in the process, so that every iteration but the first decodes into pages
    // it already has: the VM this runs on charges some 15 microseconds for each page it hands out.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
