/*
 * Times two paths over generated data: a 200-line check written as JSON and signed into a token,
 * and a 5000-check sales answer decoded into records. The token benchmarks build their input
 * before the loop, so only conversion and signing are timed. The decoding benchmarks share one
 * cached answer and pass their body to bench::timed, which does the clocking and the comparison
 * with simdjson. A result that is missing or has the wrong number of checks aborts the run, so no
 * figure comes from a failed decoding.
 */
#include "api/requestToken.h"
#include "models/check.h"
#include "sales/salesDecoder.h"
#include "sales/salesOperations.h"
#include "sales/salesSample.h"
#include "support/sideBySide.h"
#include "text/jsonText.h"

#include <benchmark/benchmark.h>
#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <malloc.h>

using namespace tovira;

namespace {

constexpr int checkCount = 5000;
constexpr int lineCount = 200;
const QByteArray secret = "b3rhghnsqtx9myu2xhb1igtcy33942";

// Generated on the first call and kept for the life of the process, so the views from answerView()
// stay valid and both decoding benchmarks read the same bytes.
const QByteArray &answer() {
    static const QByteArray bytes = sample::salesAnswer(checkCount, 20240514);
    return bytes;
}

std::string_view answerView() {
    return {answer().constData(), std::size_t(answer().size())};
}

// A line of a large check with every field the sent form writes: a Cyrillic name, a barcode, a
// discount on every third line, a weighed quantity on every fifth, excise labels on every tenth.
SaleProduct bigLine(int i) {
    SaleProduct line;
    line.code = QString::number(100000 + i);
    line.product_name = QStringLiteral("Кава мелена «Якобс» органічний 250 г №%1").arg(i);
    line.quantity =
        i % 5 ? QString::number(1 + i % 4) : QStringLiteral("0.%1").arg(100 + i, 3, 10, QLatin1Char('0'));
    line.discount_sum = i % 3 ? QStringLiteral("0") : QStringLiteral("%1.0527").arg(i % 17);
    line.barcode = QStringLiteral("48200000%1").arg(10000 + i);
    line.uktzed = QStringLiteral("0901");
    line.unit_id = i % 5 ? QStringLiteral("1") : QStringLiteral("2");
    line.units_name = i % 5 ? QStringLiteral("шт") : QStringLiteral("кг");
    line.units_code = i % 5 ? QStringLiteral("2009") : QStringLiteral("0301");
    line.is_weight = i % 5 ? QStringLiteral("0") : QStringLiteral("1");
    line.is_refund = QStringLiteral("0");
    line.price = QStringLiteral("%1.%2").arg(20 + i % 300).arg(i % 100, 2, 10, QLatin1Char('0'));
    line.product = line.code;
    line.tax_group = i % 10 ? QStringLiteral("1") : QStringLiteral("4");
    if (i % 10 == 0)
        line.excise_labels = {QStringLiteral("AAB%1").arg(1000000 + i),
                              QStringLiteral("AAB%1").arg(2000000 + i)};
    return line;
}

// The sums are fixed texts, not worked out from the lines; only the payment agrees within itself:
// 8200.00 - 8123.40 = 76.60.
Check bigCheck() {
    Check check;
    for (int i = 0; i < lineCount; ++i)
        check.sales.append(bigLine(i));
    Payment cash;
    cash.label = QStringLiteral("Готівка");
    cash.fiscal = QStringLiteral("0");
    cash.value = QStringLiteral("8123.40");
    cash.provided = QStringLiteral("8200.00");
    cash.remains = QStringLiteral("76.60");
    check.payments = {cash};
    check.subtotal = QStringLiteral("8500.00");
    check.client_id = QStringLiteral("42");
    check.orgnm = QStringLiteral("ТОВ «Крамниця»");
    return check;
}

// The time is a constant, so the same check is signed over the same input on each run. The
// parameters go in by address and need to live only until the call returns.
QByteArray signedCheck(const boost::json::value &q) {
    return signedToken({QStringLiteral("K-1234567890abcdef"), 1715680000, &q, json::KeyOrder::Sorted},
                       secret);
}

// The sent form of a 200-line check and its signed token, as "rro/sale" makes them.
void checkToJsonAndToken(benchmark::State &state) {
    const Check check = bigCheck();
    qsizetype tokenBytes = 0;
    for (auto _ : state) {
        // Each iteration gets a fresh monotonic resource: the tree's nodes are carved from its
        // blocks and freed together when the last owner goes, so that release is part of the timed
        // work.
        std::optional<boost::json::object> q =
            check.toJson(nullptr, boost::json::make_shared_resource<boost::json::monotonic_resource>());
        if (!q)
            std::abort();
        // Moving the object into the value keeps its memory resource, so the tree is handed over
        // without a copy.
        const QByteArray token = signedCheck(std::move(*q));
        tokenBytes = token.size();
        benchmark::DoNotOptimize(token.constData());
    }
    state.counters["token_kB"] = double(tokenBytes) / 1e3;
}

// The whole way of a sale map with 200 cart lines to the token: read as a check, written, signed.
void saleMapToToken(benchmark::State &state) {
    boost::json::array lines;
    // The loop's range binds to a data member of the temporary check, which keeps the whole check
    // alive until the loop ends; an accessor returning a reference would not.
    for (const SaleProduct &line : bigCheck().sales) {
        boost::json::object cartLine;
        // A cart line carries fewer fields than bigLine() fills, and the product's name goes under
        // "name" here.
        for (const auto &[key, text] :
             {std::pair{"code", line.code}, std::pair{"name", line.product_name},
              std::pair{"quantity", line.quantity}, std::pair{"discount_sum", line.discount_sum},
              std::pair{"barcode", line.barcode}, std::pair{"unit_id", line.unit_id},
              std::pair{"is_refund", line.is_refund}, std::pair{"price", line.price},
              std::pair{"tax_group", line.tax_group}})
            cartLine[key] = fields::jsonText(text);
        lines.emplace_back(std::move(cartLine));
    }
    SaleMap sale;
    sale.insert(QStringLiteral("subtotal"), QStringLiteral("8500.00"));
    // The map holds texts, so the lines go in as one JSON string, and reading that string back is
    // part of what the loop times.
    sale.insert(QStringLiteral("products"),
                QString::fromStdString(json::write(lines, json::KeyOrder::AsStored)));
    sale.insert(QStringLiteral("client_id"), QStringLiteral("42"));
    sale.insert(QStringLiteral("payments"),
                QStringLiteral(R"([{"label":"Готівка","pay_code":"0","value":"8123.40"}])"));
    for (auto _ : state) {
        std::optional<boost::json::object> q = makeCheckFromSale(sale)->toJson(
            nullptr, boost::json::make_shared_resource<boost::json::monotonic_resource>());
        if (!q)
            std::abort();
        const QByteArray token = signedCheck(std::move(*q));
        benchmark::DoNotOptimize(token.constData());
    }
}

void decodeDay(benchmark::State &state) {
    // The decoding is returned rather than dropped, so that bench::timed can release it outside
    // the timing.
    bench::timed(state, answerView(), [] {
        SalesDecoding decoding = decodeSales(answerView());
        if (!decoding.read() || decoding.sales.data.size() != checkCount)
            std::abort();
        return decoding;
    });
    state.counters["answer_MB"] = double(answer().size()) / 1e6;
}

// For contrast: the whole tree first, then the records copied out of it.
void treeThenRecords(benchmark::State &state) {
    // The tree is local to the body, so freeing it counts towards the time; only the returned
    // records are released untimed.
    bench::timed(state, answerView(), [] {
        const auto tree = json::parse(answerView());
        auto sales = Sales::fromJson(tree->as_object());
        if (!sales || sales->data.size() != checkCount)
            std::abort();
        return sales;
    });
}

} // namespace

BENCHMARK(checkToJsonAndToken)->Unit(benchmark::kMicrosecond);
BENCHMARK(saleMapToToken)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeDay)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(treeThenRecords)->Unit(benchmark::kMillisecond)->MinTime(2);

// The allocator is set before any benchmark runs, which is why main is written out here.
int main(int argc, char **argv) {
    // Keep freed memory in the process, so that every timed decoding finds its pages mapped.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
