#include "catalogueOperations.h"

#include "offThread.h"
#include "toviraApi.h"

#include <QLoggingCategory>

namespace tovira {

Q_LOGGING_CATEGORY(lcCatalogue, "tovira.catalogue")

namespace {

// The accepted envelope of a read, or nothing; `operation` names it in the console line of a failure.
QCoro::Task<std::optional<boost::json::object>>
acceptedAnswer(ToviraAPI &api, QString path, boost::json::object params, QString operation) {
    ApiResult answer = co_await api.api(std::move(path), std::move(params));
    if (answer.transportFailure)
        qCWarning(lcCatalogue).noquote()
            << operation + QStringLiteral("() error:") << *answer.transportFailure;
    else if (!answer.accepted())
        qCWarning(lcCatalogue).noquote() << operation + QStringLiteral("() error:") << api.err();
    co_return std::move(answer.envelope);
}

// Reads a wrapper record from an accepted answer; an unreadable one is a failure on the console.
template <typename Wrapper, typename Read>
std::optional<Wrapper> readAnswer(const boost::json::object &envelope, const QString &operation, Read read) {
    QString error;
    std::optional<Wrapper> wrapper = read(envelope, &error);
    if (!wrapper)
        qCWarning(lcCatalogue).noquote()
            << operation + QStringLiteral("() error: unreadable answer:") << error;
    return wrapper;
}

std::optional<Products> productsOf(const boost::json::object &envelope, const QUrl &imageHost) {
    return readAnswer<Products>(envelope, QStringLiteral("getProducts"),
                                [&imageHost](const boost::json::object &answer, QString *error) {
                                    return Products::fromJson(answer, imageHost, error);
                                });
}

ProductCatalogue catalogueOf(Products &&products) {
    ProductCatalogue catalogue;
    for (Product &product : products.data) {
        const QString code = product.code;
        catalogue.products.insert(code, std::move(product));
    }
    products.data.clear();
    catalogue.index = std::make_shared<const CatalogueIndex>(catalogue.products);
    return catalogue;
}

} // namespace

QCoro::Task<std::optional<Products>> getProducts(ToviraAPI &api, Settings settings,
                                                 boost::json::object params) {
    auto envelope = co_await acceptedAnswer(api, QStringLiteral("catalog/catalog"), std::move(params),
                                            QStringLiteral("getProducts"));
    if (!envelope)
        co_return std::nullopt;
    auto read = [envelope = std::move(*envelope), imageHost = settings.imageHost] {
        return productsOf(envelope, imageHost);
    };
    co_return co_await offThread(std::move(read));
}

QCoro::Task<std::optional<ProductCatalogue>> getProductCatalogue(ToviraAPI &api, Settings settings,
                                                                 boost::json::object params) {
    auto envelope = co_await acceptedAnswer(api, QStringLiteral("catalog/catalog"), std::move(params),
                                            QStringLiteral("getProducts"));
    if (!envelope)
        co_return std::nullopt;
    auto read = [envelope = std::move(*envelope),
                 imageHost = settings.imageHost]() -> std::optional<ProductCatalogue> {
        auto products = productsOf(envelope, imageHost);
        if (!products)
            return std::nullopt;
        return catalogueOf(std::move(*products));
    };
    co_return co_await offThread(std::move(read));
}

std::shared_ptr<const CatalogueIndex> replaceProductCache(ProductCache &shared, ProductCatalogue &&fresh) {
    if (fresh.products.isEmpty())
        return nullptr;
    auto previous = std::make_unique<ProductCache>(std::move(shared));
    shared = std::move(fresh.products);
    // Texts of the old goods still held elsewhere (a code in the cart) are reference counted and
    // stay valid; nothing else refers to the old cache's records. The future is not waited for.
    [[maybe_unused]] const QFuture<void> released =
        QtConcurrent::run([previous = std::move(previous)]() mutable { previous.reset(); });
    return std::move(fresh.index);
}

QCoro::Task<std::optional<Categories>> getcategories(ToviraAPI &api) {
    const auto envelope = co_await acceptedAnswer(api, QStringLiteral("catalog/categories"), {},
                                                  QStringLiteral("getcategories"));
    if (!envelope)
        co_return std::nullopt;
    co_return readAnswer<Categories>(*envelope, QStringLiteral("getcategories"), &Categories::fromJson);
}

QCoro::Task<std::optional<Customers>> getCustomers(ToviraAPI &api) {
    const auto envelope =
        co_await acceptedAnswer(api, QStringLiteral("clients/clients"), {}, QStringLiteral("getCustomers"));
    if (!envelope)
        co_return std::nullopt;
    co_return readAnswer<Customers>(*envelope, QStringLiteral("getCustomers"), &Customers::fromJson);
}

QCoro::Task<bool> update(ToviraAPI &api, QString path, boost::json::object params) {
    const ApiResult answer = co_await api.api(std::move(path), std::move(params));
    if (answer.transportFailure)
        qCWarning(lcCatalogue).noquote() << "update() error:" << *answer.transportFailure;
    co_return answer.accepted();
}

} // namespace tovira
