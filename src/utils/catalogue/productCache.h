#pragma once
#include "catalogue.h"
#include "orderedMap.h"
#include "productsDecoder.h"

namespace tovira {

// The product cache of the shared state: goods by code, in the back office's order.
using ProductCache = OrderedMap<QString, Product>;

// Fills a product cache as the dashboard stores an answer: each product under its code in the
// order received; a later product with the same code takes the earlier one's place.
class ProductCacheSink : public ProductSink {
public:
    void restart() override { cache.clear(); }
    void add(Product &&product) override {
        const QString code = product.code;
        cache.insert(code, std::move(product));
    }

    ProductCache cache;
};

} // namespace tovira
