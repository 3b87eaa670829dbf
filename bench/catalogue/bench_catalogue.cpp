#include "catalogueIndex.h"
#include "config.h"
#include "heapCounter.h"
#include "jsonText.h"
#include "productCache.h"
#include "productRowsModel.h"
#include "productsDecoder.h"
#include "productsSample.h"

#include <benchmark/benchmark.h>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>
#include <simdjson.h>

#include <algorithm>
#include <ctime>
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

// The processor time of this thread: the machine the figures come from is shared with other
// work, which stretches wall-clock times but not this.
double threadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double megabytesPerSecond(double seconds) {
    return double(answer().size()) / 1e6 / seconds;
}

// Median processor time of simdjson's bare DOM parse of the answer: the yardstick the decoder is held to.
double simdjsonSeconds() {
    static const double seconds = [] {
        simdjson::dom::parser parser;
        const simdjson::padded_string padded(answerView());
        std::vector<double> runs;
        for (int i = 0; i < 15; ++i) {
            const double begin = threadSeconds();
            auto document = parser.parse(padded);
            benchmark::DoNotOptimize(document.error());
            runs.push_back(threadSeconds() - begin);
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}

// Runs `body` once per iteration, timing it by hand (processor time) so the figures can be turned
// into counters.
// What `body` gives is released outside the timing. One untimed run first, so that the timed ones
// find the heap already grown (main keeps freed memory in the process): the VM these figures come
// from charges some 15 microseconds for every fresh page, which decodeColdHeap measures apart.
template <typename Body> void timed(benchmark::State &state, Body body) {
    { [[maybe_unused]] const auto warmUp = body(); }
    double total = 0;
    for (auto _ : state) {
        const double begin = threadSeconds();
        auto result = body();
        total += threadSeconds() - begin;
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

// The first catalogue of a process: every page the cache needs is fresh from the system.
void decodeColdHeap(benchmark::State &state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        const double begin = threadSeconds();
        auto sink = std::make_unique<ProductCacheSink>();
        decodeProducts(answerView(), imageHost, *sink);
        total += threadSeconds() - begin;
        state.PauseTiming();
        sink.reset();
        state.ResumeTiming();
    }
    const double mean = total / double(state.iterations());
    state.counters["MB/s"] = megabytesPerSecond(mean);
    state.counters["x_simdjson"] = mean / simdjsonSeconds();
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

// The decoded cache every other benchmark below works on, made once.
const ProductCache &sharedCache() {
    static const ProductCache cache = [] {
        ProductCacheSink sink;
        decodeProducts(answerView(), imageHost, sink);
        return std::move(sink.cache);
    }();
    return cache;
}

void buildIndex(benchmark::State &state) {
    for (auto _ : state) {
        CatalogueIndex index(sharedCache());
        benchmark::DoNotOptimize(index);
        state.PauseTiming();
        { [[maybe_unused]] const CatalogueIndex released = std::move(index); }
        state.ResumeTiming();
    }
}

// The heap a product costs once decoded and indexed (records, the cache's own index, the search
// index), and the highest heap in use from the answer's arrival to the index's completion, the
// answer's own bytes included, as a multiple of the answer's size.
void memoryPerProduct(benchmark::State &state) {
    bench::HeapFigures decoded;
    bench::HeapFigures indexed;
    for (auto _ : state) {
        bench::HeapCounter::start();
        auto sink = std::make_unique<ProductCacheSink>();
        decodeProducts(answerView(), imageHost, *sink);
        decoded = bench::HeapCounter::now();
        auto index = std::make_unique<CatalogueIndex>(sink->cache);
        indexed = bench::HeapCounter::now();
        state.PauseTiming();
        index.reset();
        sink.reset();
        bench::HeapCounter::stop();
        state.ResumeTiming();
    }
    const auto perProduct = [](std::int64_t bytes) { return double(bytes) / productCount; };
    state.counters["cache_B_per_product"] = perProduct(decoded.inUse);
    state.counters["index_B_per_product"] = perProduct(indexed.inUse - decoded.inUse);
    state.counters["total_B_per_product"] = perProduct(indexed.inUse);
    state.counters["peak_x_answer"] = double(answer().size() + indexed.peak) / double(answer().size());
    state.counters["answer_MB"] = double(answer().size()) / 1e6;
}

// One keystroke's filter pass over all goods, for texts typed into the search field.
void filterKeystroke(benchmark::State &state, QString search) {
    static const CatalogueIndex index(sharedCache());
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto rows = index.filter(sharedCache(), u"", search);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["goods_shown"] = double(shown);
}

// A keystroke as the dashboard's list sees it: the filter, the model's reset, and every role of
// the rows a screen shows (30) read as the view's delegates would.
void keystrokeToVisibleRows(benchmark::State &state, QString search) {
    Config config;
    config.products = sharedCache();
    ProductRowsModel model(config);
    model.setIndex(std::make_shared<const CatalogueIndex>(config.products));
    const auto roles = model.roleNames().keys();
    for (auto _ : state) {
        model.setFilter(QString(), search);
        for (int row = 0; row < std::min(30, model.count()); ++row)
            for (const int role : roles)
                benchmark::DoNotOptimize(model.data(model.index(row), role));
    }
    state.counters["goods_shown"] = double(model.count());
}

} // namespace

BENCHMARK(decodeIntoCache)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(decodeColdHeap)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(decodeIntoList)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(treeThenRecords)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(boostParserAlone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(simdjsonDom)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(simdjsonOnDemandAll)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(filterKeystroke, one_letter_a, QStringLiteral("а"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, mo, QStringLiteral("мо"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, moloko, QStringLiteral("Молоко"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, kava_melena, QStringLiteral("кава мелена"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, code, QStringLiteral("150000"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, barcode_digits, QStringLiteral("4820"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, nothing_matches, QStringLiteral("zzz"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, empty_all_goods, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeToVisibleRows, mo, QStringLiteral("мо"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeToVisibleRows, one_letter_a, QStringLiteral("а"))->Unit(benchmark::kMillisecond);
BENCHMARK(buildIndex)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(memoryPerProduct)->Unit(benchmark::kMillisecond)->Iterations(2);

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
