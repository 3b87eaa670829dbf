#pragma once
#include "catalogue.h"
#include "catalogueIndex.h"
#include "productCache.h"
#include "settings.h"

#include <QCoroTask>
#include <QString>
#include <boost/json/object.hpp>
#include <memory>
#include <optional>

namespace tovira {

class ToviraAPI;

// The catalogue and customer operations of the back office. None of them throws or reports a
// failure other than by its result; the reason of a refused request is in ToviraAPI::err().
// Every coroutine keeps a reference to the client, which must outlive it.

// The goods of "catalog/catalog" (every caller sends {}), read into records off the UI thread.
// ToviraAPI::api() hands over the answer already parsed into a tree, so these read the records
// from that tree; decodeProducts (productsDecoder.h) reads them straight from the answer's bytes,
// several times faster, once the client hands the bytes over.
QCoro::Task<std::optional<Products>> getProducts(ToviraAPI &api, Settings settings,
                                                 boost::json::object params = {});

// A product cache decoded off the UI thread, each product under its code in the order received,
// with the search index built over it (the index keeps codes, not addresses, so the cache may be
// moved). Swap it into the shared state on the UI thread with replaceProductCache.
struct ProductCatalogue {
    ProductCache products;
    std::shared_ptr<const CatalogueIndex> index;
};

// The same goods as getProducts, ready to replace the shared product cache in one move.
QCoro::Task<std::optional<ProductCatalogue>> getProductCatalogue(ToviraAPI &api, Settings settings,
                                                                 boost::json::object params = {});

// Makes `fresh` the shared product cache, on the UI thread and in constant time, and gives its
// index; the previous cache is freed on a worker thread, so that releasing 100,000 goods costs the
// UI no frame. A catalogue without goods changes nothing and gives nothing: the cache keeps what
// it had, and so does whoever holds its index.
std::shared_ptr<const CatalogueIndex> replaceProductCache(ProductCache &shared, ProductCatalogue &&fresh);

// The categories of "catalog/categories".
QCoro::Task<std::optional<Categories>> getcategories(ToviraAPI &api);

// The customers of "clients/clients".
QCoro::Task<std::optional<Customers>> getCustomers(ToviraAPI &api);

// A write ("catalog/product_add", "catalog/product_update"): true when the back office accepted
// it. The parameters are sent as given; the form fills them (a missing price as "0").
QCoro::Task<bool> update(ToviraAPI &api, QString path, boost::json::object params);

} // namespace tovira
