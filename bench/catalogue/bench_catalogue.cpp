#include "catalogue/catalogueIndex.h"
#include "catalogue/heapCounter.h"
#include "catalogue/productCache.h"
#include "catalogue/productRowsModel.h"
#include "catalogue/productsDecoder.h"
#include "catalogue/productsSample.h"
#include "config/config.h"
#include "support/sideBySide.h"
#include "text/jsonText.h"

#include <benchmark/benchmark.h>
#include <boost/json/basic_parser_impl.hpp>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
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

// Runs `body` once per iteration beside simdjson's parse of the answer (sideBySide.h). The VM these
// figures come from charges some 15 microseconds for each fresh page, which decodeColdHeap
// measures apart.
template <typename Body> void timed(benchmark::State &state, Body body) {
    bench::timed(state, answerView(), body);
}

ProductCache decodedCache() {
    ProductCacheSink sink;
    const ProductsDecoding decoding = decodeProducts(answerView(), imageHost, sink);
    ProductCache cache = sink.takeCache();
    if (!decoding.read() || cache.size() != productCount)
        std::abort();
    return cache;
}

void decodeIntoCache(benchmark::State &state) {
    timed(state, decodedCache);
}

// The first catalogue of a process: every page the cache needs is fresh from the system.
void decodeColdHeap(benchmark::State &state) {
    bench::Yardstick yardstick(answerView());
    bench::Clock total{0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        yardstick.measure();
        malloc_trim(0);
        state.ResumeTiming();
        const bench::Clock begin = bench::Clock::now();
        auto cache = std::make_unique<ProductCache>(decodedCache());
        total += bench::Clock::now() - begin;
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
    bench::reportTimes(state, answerView().size(), total, yardstick.total());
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

// The parser as the decoder runs it (UTF-8 left to the handler) and as boost::json::parse does.
void boostParserAlone(benchmark::State &state, bool checksUtf8) {
    timed(state, [checksUtf8] {
        boost::json::parse_options options;
        options.allow_invalid_utf8 = !checksUtf8;
        boost::json::basic_parser<NullHandler> parser(options);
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

// simdjson's on-demand front end, made to visit every product's members and unescape every text.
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

// The decoded cache every benchmark below works on, made once.
const ProductCache &sharedCache() {
    static const ProductCache cache = decodedCache();
    return cache;
}

void buildIndex(benchmark::State &state) {
    timed(state, [] { return std::make_unique<CatalogueIndex>(sharedCache()); });
}

// The heap a product costs once decoded and indexed (records, the cache's own hash, the search
// index), and the highest heap in use from the answer's arrival to the index's completion, the
// answer's own bytes included, as a multiple of the answer's size.
void memoryPerProduct(benchmark::State &state) {
    bench::HeapFigures decoded;
    bench::HeapFigures indexed;
    for (auto _ : state) {
        bench::HeapCounter::start();
        auto cache = std::make_unique<ProductCache>(decodedCache());
        decoded = bench::HeapCounter::now();
        auto index = std::make_unique<CatalogueIndex>(*cache);
        indexed = bench::HeapCounter::now();
        state.PauseTiming();
        index.reset();
        cache.reset();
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
    ProductCache copy = sharedCache();
    config.catalogue.replaceProducts(std::move(copy));
    ProductRowsModel model(config);
    model.setIndex(std::make_shared<const CatalogueIndex>(config.catalogue.products()));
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
BENCHMARK_CAPTURE(boostParserAlone, utf8_left_to_handler, false)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(boostParserAlone, utf8_checked, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(simdjsonDom)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(simdjsonOnDemandAll)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(buildIndex)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(memoryPerProduct)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(filterKeystroke, one_letter_a, QStringLiteral("а"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, mo, QStringLiteral("мо"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, moloko, QStringLiteral("Молоко"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, kava_melena, QStringLiteral("кава мелена"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, code, QStringLiteral("150000"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, barcode_prefix, QStringLiteral("4820"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, nothing_matches, QStringLiteral("zzz"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, empty_all_goods, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeToVisibleRows, mo, QStringLiteral("мо"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeToVisibleRows, one_letter_a, QStringLiteral("а"))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Keep freed memory in the process, so that every timed decoding but decodeColdHeap's finds
    // the pages it needs already mapped.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
