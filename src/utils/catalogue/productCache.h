#pragma once
#include "catalogue/productsDecoder.h"
#include "config/catalogueCache.h"
#include "models/catalogue.h"

namespace tovira {

// Fills a product cache as the dashboard stores an answer: each product under its code in the
// order received; a later product with the same code takes the earlier one's place.
class ProductCacheSink : public ProductSink {
public:
    // A product takes some 600 to 800 bytes of the back office's answer. A hash made large enough
    // at once is not rebuilt while it fills; a guess too low only lets it grow as usual.
    void expectAnswerOfSize(std::size_t bytes) override {
        m_expected = qsizetype(bytes / 600);
        cache.reserve(m_expected);
    }
    void restart() override {
        cache.clear();
        cache.reserve(m_expected);
    }
    // The look-up of the product's place in the cache's index misses the processor's cache nearly
    // every time; started here, it has arrived by the time the product is complete.
    void codeRead(const QString &code) override { cache.prefetch(code); }
    void add(Product &&product) override {
        const QString code = product.code;
        cache.insert(code, std::move(product));
    }

    ProductCache cache;
    ProductCache takeCache() { return std::move(cache); }

private:
    qsizetype m_expected = 0;
};

} // namespace tovira
