#include "api/requestToken.h"
#include "config/config.h"
#include "config/saleMap.h"
#include "fixtures/cartFixture.h"
#include "sales/operationSupport.h"
#include "sales/saleJournal.h"
#include "text/numberText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <boost/json/object.hpp>

using namespace tovira;

namespace {

constexpr int lineCount = 200;
const QByteArray secret = "b3nchsecret0for0the0payment0042";
const QString authKey = QStringLiteral("K-1234567890abcdef");

// A product as a supermarket's catalogue holds it: a Cyrillic name, a barcode, its UKTZED code; every
// fifth one weighed, every tenth in the excise group.
Product shopProduct(int i) {
    Product product =
        cartTest::product(QString::number(100000 + i),
                          QStringLiteral("%1.%2").arg(20 + i % 300).arg(i % 100, 2, 10, QLatin1Char('0')));
    product.name = QStringLiteral("Кава мелена «Якобс» органічний 250 г №%1").arg(i);
    product.barcode = QStringLiteral("48200000%1").arg(10000 + i);
    product.code_uktzed = QStringLiteral("0901");
    const bool weighed = i % 5 == 0;
    product.unit_id = weighed ? QStringLiteral("2") : QStringLiteral("1");
    product.units_name = weighed ? QStringLiteral("кг") : QStringLiteral("шт");
    product.units_code = weighed ? QStringLiteral("0301") : QStringLiteral("2009");
    product.is_weight = weighed ? QStringLiteral("1") : QStringLiteral("0");
    product.tax_group = i % 10 ? QStringLiteral("1") : QStringLiteral("2");
    return product;
}

// A cart of 200 lines with a check discount of 5 % spread over them.
struct BigCart {
    Config config;
    BigCart() {
        for (int i = 0; i < lineCount; ++i) {
            const Product product = shopProduct(i);
            config.catalogue.putProduct(product);
            config.sale.putLine(product.code, product.is_weight == u"1" ? QStringLiteral("0.350")
                                                                        : QString::number(1 + i % 4));
        }
        config.sale.setCheckDiscount({true, QStringLiteral("5")});
    }
};

const Config &bigCart() {
    static const BigCart cart;
    return cart.config;
}

// The cart's sale map (made when the cart's button is pressed, counted here all the same) with what
// the payment screen adds to it for cash handed over in whole hundreds.
SaleMap saleMap() {
    SaleMap sale = buildSaleMap(bigCart(), QString());
    sale.insert(saleKeys::saleId(), QStringLiteral("b7c1e5f0-2d4a-4c2e-9a61-0f3e8d2b6a10"));
    sale.insert(saleKeys::registerNo(), QStringLiteral("1"));
    const qint64 total = num::cents(sale.value(QStringLiteral("total"))).value_or(0);
    const qint64 provided = (total / 10000 + 1) * 10000;
    sale.insert(QStringLiteral("created_by"), QStringLiteral("17"));
    sale.insert(QStringLiteral("modified_by"), QStringLiteral("17"));
    sale.insert(QStringLiteral("payments"),
                QStringLiteral(R"([{"label":"Готівка","fiscal":"0","pay_code":"0","module":"","value":"%1",)"
                               R"("provided":"%2","remains":"%3"}])")
                    .arg(num::centsText(total), num::centsText(provided), num::centsText(provided - total)));
    sale.insert(QStringLiteral("is_refund"), QStringLiteral("false"));
    sale.insert(QStringLiteral("refund_from"), QString());
    sale.insert(QStringLiteral("refund_from_fiscal"), QString());
    sale.insert(QStringLiteral("change"), num::centsText(provided - total));
    return sale;
}

boost::json::object checkOf(SaleMap &sale) {
    QString error;
    std::optional<boost::json::object> check = operation::saleCheckJson(sale, &error);
    if (!check) {
        qFatal("the sale map is not a check: %s", qPrintable(error));
    }
    return std::move(*check);
}

QByteArray tokenOf(const boost::json::object &check) {
    const boost::json::value params(check);
    return signedToken({authKey, QDateTime::currentSecsSinceEpoch(), &params, json::KeyOrder::Sorted},
                       secret);
}

// A journal in a folder on the disk the data folder lives on; each entry is removed, untimed, after
// its iteration so that the folder stays as small as a till's.
struct DiskJournal {
    QTemporaryDir folder;
    SaleJournal journal{folder.path()};

    void write(const SaleMap &sale) {
        if (!journal.begin(sale))
            qFatal("the journal entry was not written in %s", qPrintable(folder.path()));
    }
    void clear(benchmark::State &state) {
        state.PauseTiming();
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
        state.ResumeTiming();
    }
};

void saleMapWithPayment(benchmark::State &state) {
    for (auto _ : state) {
        SaleMap sale = saleMap();
        benchmark::DoNotOptimize(sale);
    }
}

void checkConversion(benchmark::State &state) {
    const SaleMap sale = saleMap();
    for (auto _ : state) {
        SaleMap sent = sale;
        boost::json::object check = checkOf(sent);
        benchmark::DoNotOptimize(check);
    }
}

void token(benchmark::State &state) {
    SaleMap sale = saleMap();
    const boost::json::object check = checkOf(sale);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray signedQuery = tokenOf(check);
        bytes = signedQuery.size();
        benchmark::DoNotOptimize(signedQuery.constData());
    }
    state.counters["token_kB"] = double(bytes) / 1e3;
}

void journalWrite(benchmark::State &state) {
    const SaleMap sale = saleMap();
    DiskJournal disk;
    for (auto _ : state) {
        disk.write(sale);
        disk.clear(state);
    }
}

// The whole of it, in the order the payment screen runs it.
void pressToRequest(benchmark::State &state) {
    DiskJournal disk;
    for (auto _ : state) {
        SaleMap sale = saleMap();
        boost::json::object check = checkOf(sale);
        disk.write(sale);
        const QByteArray signedQuery = tokenOf(check);
        benchmark::DoNotOptimize(signedQuery.constData());
        disk.clear(state);
    }
}

} // namespace

BENCHMARK(saleMapWithPayment)->Unit(benchmark::kMicrosecond);
BENCHMARK(checkConversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(token)->Unit(benchmark::kMicrosecond);
// Real time: the flush waits for the disk without using the processor.
BENCHMARK(journalWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(pressToRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
