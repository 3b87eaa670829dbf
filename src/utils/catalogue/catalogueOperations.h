#pragma once
#include "api/outcome.h"
#include "catalogue/catalogueIndex.h"
#include "catalogue/productCache.h"
#include "models/catalogue.h"
#include "settings/settings.h"

#include <QCoroTask>
#include <QString>
#include <boost/json/object.hpp>
#include <memory>
#include <optional>

namespace tovira {

class Config;
class ToviraAPI;

// The catalogue and customer operations of the back office. None of them throws; each gives its
// result with the reason of a refusal (Outcome, outcome.h), which ToviraAPI::err() also holds until
// the next request starts. Every coroutine keeps a reference to the client, which must outlive it.

// The goods of "catalog/catalog" (every caller sends {}), decoded off the UI thread straight from
// the answer's bytes (decodeProducts, productsDecoder.h), without building the answer's tree. The
// results, reasons, err() and the console lines are those of reading the tree that api() would give.
QCoro::Task<Outcome<Products>> getProducts(ToviraAPI &api, Settings settings,
                                           boost::json::object params = {});

// A product cache decoded off the UI thread, each product under its code in the order received,
// with the search index built over it (the index keeps codes, not addresses, so the cache may be
// moved). Swap it into the shared state on the UI thread with replaceProductCache.
struct ProductCatalogue {
    ProductCache products;
    std::shared_ptr<const CatalogueIndex> index;
};

// The same goods as getProducts, ready to replace the shared product cache in one move.
QCoro::Task<Outcome<ProductCatalogue>> getProductCatalogue(ToviraAPI &api, Settings settings,
                                                           boost::json::object params = {});

// Makes `fresh` the shared product cache and its index, on the UI thread and in constant time; the
// previous cache is freed on a worker thread, so that releasing 100,000 goods costs the UI no frame.
// A catalogue without goods changes nothing and gives false: the cache keeps what it had, and so
// does whoever holds its index.
bool replaceProductCache(Config &config, ProductCatalogue &&fresh);

// The shared search index over the product cache: the one loaded with it, or, when the cache has
// been written since (its generation moved on), one built now and kept.
std::shared_ptr<const CatalogueIndex> currentProductIndex(Config &config);

// The categories of "catalog/categories".
QCoro::Task<Outcome<Categories>> getcategories(ToviraAPI &api);

// The customers of "clients/clients".
QCoro::Task<Outcome<Customers>> getCustomers(ToviraAPI &api);

// A write ("catalog/product_add", "catalog/product_update"): done when the back office accepted it,
// with the product it answered when the answer carries a readable one (its own price text, unit name,
// unit id and weighing); `imageHost` completes that product's picture address as the catalogue's are.
// The parameters are sent as given; the form fills them (a missing price as "0").
QCoro::Task<Outcome<std::optional<Product>>> update(ToviraAPI &api, QUrl imageHost, QString path,
                                                    boost::json::object params);

} // namespace tovira
