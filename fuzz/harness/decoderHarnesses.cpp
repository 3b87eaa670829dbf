// The streaming decoders of the large answers, each compared with the tree reader it stands in for:
// the same records, or the same refusal with the same message. A difference is a finding.
#include "harness/fuzzTargets.h"
#include "harness/harnessSupport.h"

#include "api/apiLog.h"
#include "catalogue/productsDecoder.h"
#include "sales/salesDecoder.h"

namespace tovira::fuzz {

namespace {

// Both readers get this same host, so it cannot be the cause of a difference between them.
const QUrl imageHost(QStringLiteral("https://img.shop.example/"));

// A missing status, one that is not a string, or a text in another case such as "OK" counts as not
// ok.
bool statusIsOk(const boost::json::object &answer) {
    const boost::json::value *status = answer.if_contains("status");
    return status && status->is_string() && status->get_string() == "ok";
}

// The outcome a decoder must report for an answer the tree reader sees as `tree`, when it is no object.
template <class Outcome> Outcome outcomeOfNonObject(const TreeAnswer &tree) {
    // Each decoder has its own Outcome enum, so the caller names the type. Call this only for a
    // tree that is not an object: an object would come out as NotAnObject.
    return tree.kind == TreeAnswer::Kind::NotJson ? Outcome::NotJson : Outcome::NotAnObject;
}

// The catalogue as the client decodes it: a body with a malformed sequence is read again as its text.
ProductsDecoding decodeAsClient(std::string_view answer, ProductListSink &sink, QByteArray &reread) {
    ProductsDecoding decoding = decodeProducts(answer, imageHost, sink);
    if (!decoding.malformedUtf8)
        return decoding;
    // The first pass may already have put products into the sink; without the restart they would
    // stand beside those of the second pass.
    sink.restart();
    // The buffer belongs to the caller, so the bytes of the second pass outlive this call.
    reread = QString::fromUtf8(answer.data(), qsizetype(answer.size())).toUtf8();
    return decodeProducts(std::string_view(reread.constData(), std::size_t(reread.size())), imageHost, sink);
}

void compareMessage(const ProductsDecoding &decoding, const boost::json::object &answer) {
    const boost::json::value *message = answer.if_contains("message");
    // A message that is a number, a boolean, an array or an object must be left unset by the
    // decoder. A string, a null or an absent message must match the tree's text exactly.
    if (message && !message->is_string() && !message->is_null()) {
        require(!decoding.message, "the decoder wrote a message that only the tree writes");
        return;
    }
    require(decoding.message == jsonValueText(message), "the decoder and the tree differ on the message");
}

} // namespace

int fuzzCatalogue(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const std::string_view answer = bytesOf(data, size);
    ProductListSink sink;
    QByteArray reread;
    const ProductsDecoding decoding = decodeAsClient(answer, sink, reread);
    // Rereading is switched on to match decodeAsClient(), so both sides see U+FFFD where the input
    // is malformed.
    const TreeAnswer tree = treeAnswer(answer, true);
    // With no object there is no status, message or record to compare, so the kind of refusal is
    // the whole check.
    if (tree.kind != TreeAnswer::Kind::Object) {
        require(decoding.outcome == outcomeOfNonObject<ProductsDecoding::Outcome>(tree),
                "the catalogue decoder and the tree differ on a document that is no object");
        return 0;
    }
    require(decoding.statusOk == statusIsOk(tree.object),
            "the catalogue decoder and the tree differ on the status");
    compareMessage(decoding, tree.object);
    QString error;
    const std::optional<Products> products = Products::fromJson(tree.object, imageHost, &error);
    // Agreement on success comes first, so that below either both have products to compare or both
    // have a reason for refusing.
    require(decoding.read() == products.has_value(), "the catalogue decoder and the tree differ on reading");
    if (products)
        require(sink.products == *products, "the catalogue decoder and the tree read different products");
    else
        require(decoding.error == error, "the catalogue decoder and the tree give different reasons");
    return 0;
}

int fuzzSales(const std::uint8_t *data, std::size_t size) {
    prepareProcess();
    const std::string_view answer = bytesOf(data, size);
    // Unlike the catalogue, the answer is decoded once with no second pass here, while the tree
    // below may be reread. For malformed input the two agree only if decodeSales() itself arrives
    // at what the reread text gives.
    const SalesDecoding decoding = decodeSales(answer);
    const TreeAnswer tree = treeAnswer(answer, true);
    if (tree.kind != TreeAnswer::Kind::Object) {
        require(decoding.outcome == outcomeOfNonObject<SalesDecoding::Outcome>(tree),
                "the sales decoder and the tree differ on a document that is no object");
        return 0;
    }
    require(decoding.statusOk == statusIsOk(tree.object),
            "the sales decoder and the tree differ on the status");
    QString error;
    const std::optional<Sales> sales = Sales::fromJson(tree.object, &error);
    // An accepted answer is compared record by record through the equality of Sales, a refused one
    // by its error text.
    require(decoding.read() == sales.has_value(), "the sales decoder and the tree differ on reading");
    if (sales)
        require(decoding.sales == *sales, "the sales decoder and the tree read different checks");
    else
        require(decoding.error == error, "the sales decoder and the tree give different reasons");
    return 0;
}

} // namespace tovira::fuzz
