#include "catalogueOperations.h"

#include "config.h"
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

// Decodes a catalogue answer into `sink`; a body named UTF-8 that holds a malformed sequence is read
// again as its text reads (each such sequence a U+FFFD), as the client reads any other answer.
ProductsDecoding decodeCatalogue(const QByteArray &utf8, const QUrl &imageHost, ProductSink &sink) {
    const auto view = [](const QByteArray &bytes) {
        return std::string_view(bytes.constData(), std::size_t(bytes.size()));
    };
    ProductsDecoding decoding = decodeProducts(view(utf8), imageHost, sink);
    if (decoding.malformedUtf8) {
        sink.restart();
        decoding = decodeProducts(view(QString::fromUtf8(utf8).toUtf8()), imageHost, sink);
    }
    return decoding;
}

// The goods of "catalog/catalog" as `finish` makes them of a sink filled off the UI thread, or nothing
// with the reason on the console and, for a refusal, in err() as api() leaves it.
template <typename Sink, typename Finish>
QCoro::Task<std::optional<std::invoke_result_t<Finish &, Sink &>>>
readCatalogue(ToviraAPI &api, QUrl imageHost, boost::json::object params, Finish finish) {
    using Result = std::invoke_result_t<Finish &, Sink &>;
    const QString failed = QStringLiteral("getProducts() error:");
    const ApiBody answer = co_await api.apiBody(QStringLiteral("catalog/catalog"), std::move(params));
    if (!answer.utf8) {
        qCWarning(lcCatalogue).noquote() << failed << answer.transportFailure.value_or(api.err());
        co_return std::nullopt;
    }
    struct Decoded {
        ProductsDecoding decoding;
        std::optional<Result> result;
    };
    // The body is shared with the worker, not copied; the worker only reads it. The closure is a
    // named local: GCC 12 destroys the captures of a lambda written inside co_await twice.
    auto decode = [body = *answer.utf8, imageHost, finish]() mutable {
        Sink sink;
        Decoded read{decodeCatalogue(body, imageHost, sink), std::nullopt};
        if (read.decoding.read() && read.decoding.statusOk)
            read.result.emplace(finish(sink));
        return read;
    };
    Decoded decoded = co_await offThread(std::move(decode));
    if (decoded.result)
        co_return std::move(decoded.result);
    const ProductsDecoding &decoding = decoded.decoding;
    if (decoding.statusOk && decoding.outcome == ProductsDecoding::Outcome::Unreadable) {
        qCWarning(lcCatalogue).noquote() << failed << "unreadable answer:" << decoding.error;
        co_return std::nullopt;
    }
    // Not an accepted envelope: judged as api() judges it, for the same err() and console lines.
    api.acceptedEnvelope(*answer.utf8);
    qCWarning(lcCatalogue).noquote() << failed << api.err();
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<Products>> getProducts(ToviraAPI &api, Settings settings,
                                                 boost::json::object params) {
    return readCatalogue<ProductListSink>(api, settings.imageHost, std::move(params),
                                          [](ProductListSink &sink) { return std::move(sink.products); });
}

QCoro::Task<std::optional<ProductCatalogue>> getProductCatalogue(ToviraAPI &api, Settings settings,
                                                                 boost::json::object params) {
    return readCatalogue<ProductCacheSink>(
        api, settings.imageHost, std::move(params), [](ProductCacheSink &sink) {
            ProductCatalogue catalogue{sink.takeCache(), nullptr};
            catalogue.index = std::make_shared<const CatalogueIndex>(catalogue.products);
            return catalogue;
        });
}

bool replaceProductCache(Config &config, ProductCatalogue &&fresh) {
    if (fresh.products.isEmpty())
        return false;
    CatalogueCache &cache = config.catalogue;
    auto previous = std::make_unique<ProductCache>(cache.replaceProducts(std::move(fresh.products)));
    cache.setProductIndex(fresh.index ? std::move(fresh.index)
                                      : std::make_shared<const CatalogueIndex>(cache.products()));
    // Texts of the old goods still held elsewhere (a code in the cart) are reference counted and
    // stay valid; nothing else refers to the old cache's records. The future is not waited for.
    [[maybe_unused]] const QFuture<void> released =
        QtConcurrent::run([previous = std::move(previous)]() mutable { previous.reset(); });
    return true;
}

std::shared_ptr<const CatalogueIndex> currentProductIndex(Config &config) {
    CatalogueCache &cache = config.catalogue;
    if (!cache.productIndex() || cache.productIndexGeneration() != cache.generation())
        cache.setProductIndex(std::make_shared<const CatalogueIndex>(cache.products()));
    return cache.productIndex();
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
