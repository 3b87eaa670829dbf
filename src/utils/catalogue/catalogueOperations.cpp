#include "catalogue/catalogueOperations.h"

#include "api/apiLog.h"
#include "api/httpBody.h"
#include "api/toviraApi.h"
#include "catalogue/offThread.h"
#include "config/config.h"
#include "text/jsonText.h"

#include <QLoggingCategory>

namespace tovira {

Q_LOGGING_CATEGORY(lcCatalogue, "tovira.catalogue")

namespace {

void logFailure(const QString &operation, const QString &why) {
    qCWarning(lcCatalogue).noquote() << operation + QStringLiteral("() error:") << why;
}

// A record read from the whole accepted answer of `path` (sent with {}), or nothing with the reason;
// `operation` names it in the console line of a failure.
template <typename Wrapper, typename Read>
QCoro::Task<Outcome<Wrapper>> readRecord(ToviraAPI &api, QString path, QString operation, Read read) {
    const ApiResult answer = co_await api.api(std::move(path), boost::json::object());
    if (!answer.accepted()) {
        logFailure(operation, answer.transportFailure.value_or(answer.refusal));
        co_return Outcome<Wrapper>::failed(answer.refusal);
    }
    QString error;
    std::optional<Wrapper> wrapper = read(*answer.envelope, &error);
    if (!wrapper)
        logFailure(operation, QStringLiteral("unreadable answer: ") + error);
    co_return Outcome<Wrapper>{std::move(wrapper)};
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

bool isObject(const ProductsDecoding &decoding) {
    return decoding.read() || decoding.outcome == ProductsDecoding::Outcome::Unreadable;
}

// A refusal's "message" that is no text (a number, an object...) written as the client writes it,
// which takes the parsed tree. Rare: a refusal's message is a text.
QString messageInTree(const QByteArray &utf8) {
    const std::string_view text =
        http::withoutByteOrderMark(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    const auto parsed = json::parse(QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString());
    const boost::json::object *answer = parsed ? parsed->if_object() : nullptr;
    return jsonValueText(answer ? answer->if_contains("message") : nullptr);
}

// The goods of "catalog/catalog" as `finish` makes them of a sink filled off the UI thread, or nothing
// with the reason, on the console too, and for a refusal in err() as api() leaves it.
template <typename Sink, typename Finish>
QCoro::Task<Outcome<std::invoke_result_t<Finish &, Sink &>>>
readCatalogue(ToviraAPI &api, QUrl imageHost, boost::json::object params, Finish finish) {
    using Result = Outcome<std::invoke_result_t<Finish &, Sink &>>;
    const QString operation = QStringLiteral("getProducts");
    const ApiBody answer = co_await api.apiBody(QStringLiteral("catalog/catalog"), std::move(params));
    if (!answer.utf8) {
        logFailure(operation, answer.transportFailure.value_or(answer.refusal));
        co_return Result::failed(answer.refusal);
    }
    struct Decoded {
        ProductsDecoding decoding;
        Result result;
    };
    // The body is shared with the worker, not copied; the worker only reads it. The closure is a
    // named local: GCC 12 destroys the captures of a lambda written inside co_await twice.
    auto decode = [body = *answer.utf8, imageHost, finish]() mutable {
        Sink sink;
        Decoded read{decodeCatalogue(body, imageHost, sink), {}};
        if (read.decoding.read() && read.decoding.statusOk)
            read.result.value.emplace(finish(sink));
        else if (isObject(read.decoding) && !read.decoding.message)
            read.decoding.message = messageInTree(body);
        return read;
    };
    Decoded decoded = co_await offThread(std::move(decode));
    if (decoded.result)
        co_return std::move(decoded.result);
    const ProductsDecoding &decoding = decoded.decoding;
    if (decoding.statusOk && decoding.outcome == ProductsDecoding::Outcome::Unreadable) {
        logFailure(operation, QStringLiteral("unreadable answer: ") + decoding.error);
        co_return Result{};
    }
    // Not an accepted envelope: refused as api() refuses it, for the same reason and console lines.
    const ApiResult refused = api.refuse(isObject(decoding) ? decoding.message : std::nullopt);
    logFailure(operation, refused.refusal);
    co_return Result::failed(refused.refusal);
}

} // namespace

QCoro::Task<Outcome<Products>> getProducts(ToviraAPI &api, Settings settings, boost::json::object params) {
    return readCatalogue<ProductListSink>(api, settings.imageHost, std::move(params),
                                          [](ProductListSink &sink) { return std::move(sink.products); });
}

QCoro::Task<Outcome<ProductCatalogue>> getProductCatalogue(ToviraAPI &api, Settings settings,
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

QCoro::Task<Outcome<Categories>> getcategories(ToviraAPI &api) {
    return readRecord<Categories>(api, QStringLiteral("catalog/categories"), QStringLiteral("getcategories"),
                                  &Categories::fromJson);
}

QCoro::Task<Outcome<Customers>> getCustomers(ToviraAPI &api) {
    return readRecord<Customers>(api, QStringLiteral("clients/clients"), QStringLiteral("getCustomers"),
                                 &Customers::fromJson);
}

namespace {
std::optional<Product> answeredProduct(const ApiResult &answer, const QUrl &imageHost) {
    const boost::json::value *data = answer.envelope ? answer.envelope->if_contains("data") : nullptr;
    return data && data->is_object() ? Product::fromJson(data->get_object(), imageHost) : std::nullopt;
}
} // namespace

QCoro::Task<Outcome<std::optional<Product>>> update(ToviraAPI &api, QUrl imageHost, QString path,
                                                    boost::json::object params) {
    const ApiResult answer = co_await api.api(std::move(path), std::move(params));
    if (answer.transportFailure)
        qCWarning(lcCatalogue).noquote() << "update() error:" << *answer.transportFailure;
    if (!answer.accepted())
        co_return Outcome<std::optional<Product>>::failed(answer.refusal);
    co_return Outcome<std::optional<Product>>{answeredProduct(answer, imageHost)};
}

} // namespace tovira
