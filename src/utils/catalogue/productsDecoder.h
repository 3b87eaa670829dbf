#pragma once
#include "models/catalogue.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <string_view>

namespace tovira {

// Receives the products of a "catalog/catalog" answer, in the answer's order.
class ProductSink {
public:
    virtual ~ProductSink() = default;
    // Told once, before anything else, the size of the answer: room can be made up front.
    virtual void expectAnswerOfSize(std::size_t bytes) { Q_UNUSED(bytes); }
    // Forget what was received so far: of several "data" members the last one counts, as in the
    // parsed tree.
    virtual void restart() = 0;
    // The code of the product being read, as soon as it is read: a sink that files products by
    // code can start looking up the place early, while the rest of the product is decoded.
    virtual void codeRead(const QString &code) { Q_UNUSED(code); }
    virtual void add(Product &&product) = 0;
};

// Collects the products in a list, as Products::fromJson gives them.
class ProductListSink : public ProductSink {
public:
    void restart() override { products.data.clear(); }
    void add(Product &&product) override { products.data.append(std::move(product)); }
    Products products;
};

// What decoding an answer found.
struct ProductsDecoding {
    enum class Outcome {
        Read,        // the products went to the sink
        NotJson,     // the bytes are not one JSON document
        NotAnObject, // a JSON document, but not an object
        Unreadable,  // an object whose "data" cannot be read as products
    };
    Outcome outcome = Outcome::NotJson;
    bool statusOk = false;      // the answer's "status" is the text "ok"
    QString error;              // why, for NotJson and Unreadable
    bool malformedUtf8 = false; // NotJson only because a text is not well-formed UTF-8
    // For an object: its "message" as a refusal shows it (jsonValueText): the text, or "null" when
    // missing or null; nothing when it is a number, a boolean, an array or an object, which only
    // the parsed tree writes as the client does.
    std::optional<QString> message = std::nullopt;

    bool read() const { return outcome == Outcome::Read; }
};

// Reads the goods of a whole "catalog/catalog" answer (UTF-8 JSON, a leading byte-order mark skipped)
// straight from the parser's events, without building the tree: a large catalogue is read several times
// faster and in a fraction of the memory. The rules, the products and the messages are exactly those of
// Products::fromJson on the parsed answer: a text field takes a text, null or nothing; any other
// kind spoils the whole list, the first offending key in the record's reading order is named; of
// repeated keys the last counts. Products reach `sink` as each one is complete, so the sink may
// receive some before a later element turns out unreadable.
ProductsDecoding decodeProducts(std::string_view answer, const QUrl &imageHost, ProductSink &sink);

// The answer's goods as a list, or nothing (and the reason in `*error`) when the answer is not a
// JSON object or its "data" cannot be read. "status" is not looked at.
std::optional<Products> decodeProducts(std::string_view answer, const QUrl &imageHost,
                                       QString *error = nullptr);

} // namespace tovira
