#include "productsDecoder.h"

#include "textPool.h"

#include <QStringBuilder>
#include <array>
#include <boost/json/basic_parser_impl.hpp>
#include <span>
#include <vector>

namespace tovira {

namespace {

namespace bj = boost::json;

// The keys of a product, in reading order: the text fields, then "image". Found by a hash without
// collisions, because a large answer has some thirty keys per product.
class ProductKeys {
public:
    struct Slot {
        std::string_view key;
        QString Product::*member = nullptr; // nullptr: read but not kept (and "image")
        bool shared = false;                // the value repeats across goods: one allocation for all
    };
    static constexpr int unknown = -1;

    static const ProductKeys &instance() {
        static const ProductKeys keys;
        return keys;
    }

    int find(std::string_view key) const {
        const int slot = m_table[bucket(key, m_seed)];
        return slot != unknown && m_slots[std::size_t(slot)].key == key ? slot : unknown;
    }
    const Slot &slot(int index) const { return m_slots[std::size_t(index)]; }
    std::size_t size() const { return m_slots.size(); }
    int imageSlot() const { return int(m_slots.size()) - 1; }

private:
    static constexpr std::size_t tableSize = 256;

    ProductKeys() {
        // Codes, ids, names and barcodes differ from product to product; sharing would only cost.
        const auto isUnique = [](std::string_view key) {
            return key == "code" || key == "id" || key == "name" || key == "barcode";
        };
        for (const auto &field : Product::textFields())
            m_slots.push_back({field.key, field.member, !isUnique(field.key)});
        m_slots.push_back({"image", nullptr, false});
        while (!fillTable())
            ++m_seed;
    }

    static std::size_t bucket(std::string_view key, std::uint32_t seed) {
        std::uint32_t hash = 2166136261u ^ seed; // FNV-1a
        for (const char c : key)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return (hash ^ (hash >> 16)) & (tableSize - 1);
    }

    bool fillTable() {
        m_table.fill(unknown);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            auto &entry = m_table[bucket(m_slots[i].key, m_seed)];
            if (entry != unknown)
                return false;
            entry = std::int8_t(i);
        }
        return true;
    }

    std::vector<Slot> m_slots;
    std::array<std::int8_t, tableSize> m_table{};
    std::uint32_t m_seed = 0;
};

// The address of a picture is the shared rule's own result split around the picture's text, so
// that the decoder and the tree reader cannot drift apart.
struct ImageAddress {
    QString prefix;
    QString suffix;

    explicit ImageAddress(const QUrl &imageHost) {
        const QString marker = QStringLiteral("\x01");
        const QString address = fields::imageAddress(imageHost, marker).value_or(marker);
        const qsizetype at = address.indexOf(marker);
        prefix = address.left(at);
        suffix = address.mid(at + marker.size());
    }
};

// The parser's events, turned into products. It tracks where the parser is: outside the answer,
// among the answer's members, in the "data" array, or in one product; containers that do not
// matter are skipped by depth. Boost.JSON checks the syntax of everything, skipped parts included.
class ProductsHandler {
public:
    static constexpr std::size_t max_object_size = bj::object::max_size();
    static constexpr std::size_t max_array_size = bj::array::max_size();
    static constexpr std::size_t max_key_size = bj::string::max_size();
    static constexpr std::size_t max_string_size = bj::string::max_size();

    ProductsHandler(ProductSink &sink, const QUrl &imageHost)
        : m_sink(sink)
        , m_image(imageHost) {}

    bool on_document_begin(bj::error_code &) { return true; }
    bool on_document_end(bj::error_code &) { return true; }

    bool on_object_begin(bj::error_code &) {
        if (m_skipDepth > 0 || !beginContainer(bj::kind::object))
            ++m_skipDepth;
        return true;
    }
    bool on_object_end(std::size_t, bj::error_code &) {
        if (m_skipDepth > 0)
            --m_skipDepth;
        else
            endContainer();
        return true;
    }
    bool on_array_begin(bj::error_code &) {
        if (m_skipDepth > 0 || !beginContainer(bj::kind::array))
            ++m_skipDepth;
        return true;
    }
    bool on_array_end(std::size_t, bj::error_code &) {
        if (m_skipDepth > 0)
            --m_skipDepth;
        else
            endContainer();
        return true;
    }

    bool on_key_part(bj::string_view part, std::size_t, bj::error_code &) {
        if (m_skipDepth == 0)
            m_pending.append(part.data(), part.size());
        return true;
    }
    bool on_key(bj::string_view last, std::size_t, bj::error_code &) {
        if (m_skipDepth == 0)
            key(whole(last));
        m_pending.clear();
        return true;
    }
    bool on_string_part(bj::string_view part, std::size_t, bj::error_code &) {
        if (m_skipDepth == 0)
            m_pending.append(part.data(), part.size());
        return true;
    }
    bool on_string(bj::string_view last, std::size_t, bj::error_code &) {
        if (m_skipDepth == 0)
            text(whole(last));
        m_pending.clear();
        return true;
    }

    bool on_number_part(bj::string_view, bj::error_code &) { return true; }
    bool on_int64(std::int64_t, bj::string_view, bj::error_code &) { return scalar(bj::kind::int64); }
    bool on_uint64(std::uint64_t, bj::string_view, bj::error_code &) { return scalar(bj::kind::uint64); }
    bool on_double(double, bj::string_view, bj::error_code &) { return scalar(bj::kind::double_); }
    bool on_bool(bool, bj::error_code &) { return scalar(bj::kind::bool_); }
    bool on_null(bj::error_code &) { return scalar(bj::kind::null); }
    bool on_comment_part(bj::string_view, bj::error_code &) { return true; }
    bool on_comment(bj::string_view, bj::error_code &) { return true; }

    ProductsDecoding result() const {
        ProductsDecoding decoding;
        decoding.statusOk = m_statusOk;
        if (!m_sawAnswer)
            decoding.outcome = ProductsDecoding::Outcome::NotAnObject;
        else if (m_dataError)
            decoding = {ProductsDecoding::Outcome::Unreadable, m_statusOk, *m_dataError};
        else
            decoding.outcome = ProductsDecoding::Outcome::Read;
        return decoding;
    }

private:
    enum class Place { Outside, Answer, Data, Product };
    enum class Member { Data, Status, Other }; // the answer's member whose value comes next

    // Where the next value goes. False: the container is skipped.
    bool beginContainer(bj::kind kind) {
        switch (m_place) {
        case Place::Outside:
            m_sawAnswer = kind == bj::kind::object;
            if (m_sawAnswer)
                m_place = Place::Answer;
            return m_sawAnswer;
        case Place::Answer:
            return answerMember(kind);
        case Place::Data:
            if (m_dataError)
                return false;
            if (kind != bj::kind::object) {
                elementNotAnObject(kind);
                return false;
            }
            beginProduct();
            return true;
        case Place::Product:
            fieldValue(kind);
            return false;
        }
        return false;
    }

    void endContainer() {
        switch (m_place) {
        case Place::Product:
            endProduct();
            m_place = Place::Data;
            break;
        case Place::Data:
            m_place = Place::Answer;
            break;
        case Place::Answer:
        case Place::Outside:
            m_place = Place::Outside;
            break;
        }
    }

    std::string_view whole(bj::string_view last) {
        if (m_pending.empty())
            return {last.data(), last.size()};
        m_pending.append(last.data(), last.size());
        return m_pending;
    }

    void key(std::string_view name) {
        if (m_place == Place::Answer)
            m_member = name == "data" ? Member::Data : name == "status" ? Member::Status : Member::Other;
        else if (m_place == Place::Product)
            m_slot = m_keys.find(name);
    }

    void text(std::string_view value) {
        switch (m_place) {
        case Place::Answer:
            if (m_member == Member::Status)
                m_statusOk = value == "ok";
            else
                answerMember(bj::kind::string);
            break;
        case Place::Data:
            if (!m_dataError)
                elementNotAnObject(bj::kind::string);
            break;
        case Place::Product:
            fieldText(value);
            break;
        case Place::Outside:
            break;
        }
    }

    bool scalar(bj::kind kind) {
        if (m_skipDepth > 0)
            return true;
        switch (m_place) {
        case Place::Answer:
            answerMember(kind);
            break;
        case Place::Data:
            if (!m_dataError)
                elementNotAnObject(kind);
            break;
        case Place::Product:
            fieldValue(kind);
            break;
        case Place::Outside:
            break;
        }
        return true;
    }

    // A value of the answer other than a text; true when it is the "data" array to read.
    bool answerMember(bj::kind kind) {
        if (m_member == Member::Status)
            m_statusOk = false;
        if (m_member != Member::Data)
            return false;
        // Of repeated "data" members the last one counts.
        m_sink.restart();
        m_dataError.reset();
        m_index = 0;
        if (kind == bj::kind::array) {
            m_place = Place::Data;
            return true;
        }
        if (kind != bj::kind::null)
            m_dataError = QStringLiteral("data: ") + fields::wrongKind(kind, QStringLiteral("an array"));
        return false;
    }

    void elementNotAnObject(bj::kind kind) {
        failElement(QStringLiteral(": ") + fields::wrongKind(kind, QStringLiteral("an object")));
    }

    void failElement(const QString &innerError) {
        m_dataError = fields::underKey("data", fields::underIndex(m_index, innerError));
    }

    void beginProduct() {
        m_place = Place::Product;
        m_product = Product();
        m_badKinds.fill(noFault);
        m_slot = ProductKeys::unknown;
    }

    void fieldText(std::string_view value) {
        if (m_slot == ProductKeys::unknown)
            return;
        const auto &slot = m_keys.slot(m_slot);
        m_badKinds[std::size_t(m_slot)] = noFault;
        if (slot.member)
            m_product.*slot.member =
                slot.shared ? m_texts.shared(value, std::size_t(m_slot)) : m_texts.exact(value);
        else if (m_slot == m_keys.imageSlot())
            m_product.image = imageAddress(value);
    }

    // A value other than a text; only null is a valid one.
    void fieldValue(bj::kind kind) {
        if (m_slot == ProductKeys::unknown)
            return;
        if (kind != bj::kind::null) {
            m_badKinds[std::size_t(m_slot)] = std::uint8_t(kind);
            return;
        }
        m_badKinds[std::size_t(m_slot)] = noFault;
        const auto &slot = m_keys.slot(m_slot);
        if (slot.member)
            m_product.*slot.member = QString();
        else if (m_slot == m_keys.imageSlot())
            m_product.image.reset();
    }

    std::optional<QString> imageAddress(std::string_view image) {
        const QStringView text = m_texts.decode(image);
        if (text.isEmpty())
            return std::nullopt;
        return QString(m_image.prefix % text % m_image.suffix);
    }

    void endProduct() {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_badKinds[i] == noFault)
                continue;
            const auto kind = bj::kind(m_badKinds[i]);
            failElement(fields::textFromUtf8(m_keys.slot(int(i)).key) + QStringLiteral(": ") +
                        fields::wrongKind(kind, QStringLiteral("a text")));
            return;
        }
        m_sink.add(std::move(m_product));
        ++m_index;
    }

    static constexpr std::uint8_t noFault = 0xff;

    ProductSink &m_sink;
    const ProductKeys &m_keys = ProductKeys::instance();
    const ImageAddress m_image;
    TextPool m_texts;
    std::string m_pending; // a key or text that arrives in parts

    Place m_place = Place::Outside;
    std::size_t m_skipDepth = 0;
    Member m_member = Member::Other;
    bool m_sawAnswer = false;
    bool m_statusOk = false;
    std::optional<QString> m_dataError;
    std::size_t m_index = 0; // of the element being read in "data"

    Product m_product;
    int m_slot = ProductKeys::unknown;
    std::array<std::uint8_t, 32> m_badKinds{}; // per slot: the wrong kind last seen, or noFault
};

class ListSink : public ProductSink {
public:
    void restart() override { products.data.clear(); }
    void add(Product &&product) override { products.data.append(std::move(product)); }
    Products products;
};

} // namespace

ProductsDecoding decodeProducts(std::string_view answer, const QUrl &imageHost, ProductSink &sink) {
    bj::basic_parser<ProductsHandler> parser(bj::parse_options(), sink, imageHost);
    bj::error_code code;
    const std::size_t used = parser.write_some(false, answer.data(), answer.size(), code);
    // As boost::json::parse: a complete document and nothing after it.
    if (!code && used < answer.size())
        code = bj::error::extra_data;
    if (code)
        return {ProductsDecoding::Outcome::NotJson, false, QString::fromStdString(code.message())};
    return parser.handler().result();
}

std::optional<Products> decodeProducts(std::string_view answer, const QUrl &imageHost, QString *error) {
    ListSink sink;
    const ProductsDecoding decoding = decodeProducts(answer, imageHost, sink);
    if (decoding.read())
        return std::move(sink.products);
    if (error)
        *error = decoding.outcome == ProductsDecoding::Outcome::NotAnObject
                     ? QStringLiteral("the answer is not a JSON object")
                     : decoding.error;
    return std::nullopt;
}

} // namespace tovira
