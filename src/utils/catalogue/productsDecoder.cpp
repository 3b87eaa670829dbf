#include "catalogue/productsDecoder.h"

#include "api/httpBody.h"
#include "catalogue/shortKey.h"
#include "catalogue/textPool.h"
#include "catalogue/utf8Text.h"

#include <array>
#include <boost/json/basic_parser_impl.hpp>
#include <limits>
#include <vector>

namespace tovira {

namespace {

namespace bj = boost::json;

// The keys of a product, in reading order: the text fields, then "image". A large answer has some
// thirty keys per product, nearly always in the same order, so the key that followed last time is
// tried first, then a hash without collisions.
class ProductKeys {
public:
    struct Slot {
        std::string_view key;
        ShortKey shortKey;
        QString Product::*member = nullptr; // nullptr: read but not kept (and "image")
        bool shared = false;                // the value repeats across goods: one allocation for all
    };
    static constexpr int unknown = -1;

    static const ProductKeys &instance() {
        static const ProductKeys keys;
        return keys;
    }

    // The slot of `key`, trying `expected` first.
    int find(std::string_view key, int expected) const {
        const ShortKey shortKey(key);
        if (expected != unknown && matches(expected, key, shortKey))
            return expected;
        const int slot = m_table[bucket(shortKey.hash(), m_seed)];
        return slot != unknown && matches(slot, key, shortKey) ? slot : unknown;
    }
    const Slot &slot(int index) const { return m_slots[std::size_t(index)]; }
    std::size_t size() const { return m_slots.size(); }
    int imageSlot() const { return int(m_slots.size()) - 1; }

private:
    static constexpr int tableBits = 8;

    ProductKeys() {
        // Codes, ids, names and barcodes differ from product to product; sharing would only cost.
        const auto isUnique = [](std::string_view key) {
            return key == "code" || key == "id" || key == "name" || key == "barcode";
        };
        for (const auto &field : Product::textFields())
            m_slots.push_back({field.key, ShortKey(field.key), field.member, !isUnique(field.key)});
        m_slots.push_back({"image", ShortKey("image"), nullptr, false});
        // Slots are kept as small numbers in the table and in the order of keys.
        if (m_slots.size() > std::size_t(std::numeric_limits<std::int8_t>::max()))
            qFatal("a product has more keys than its decoder can number");
        while (!fillTable())
            ++m_seed;
    }

    bool matches(int index, std::string_view key, const ShortKey &shortKey) const {
        const Slot &slot = m_slots[std::size_t(index)];
        return slot.shortKey == shortKey && (key.size() <= ShortKey::exactLimit || slot.key == key);
    }

    static std::size_t bucket(std::uint64_t hash, std::uint64_t seed) {
        return std::size_t(((hash ^ seed) * 0x9e3779b97f4a7c15ull) >> (64 - tableBits));
    }

    bool fillTable() {
        m_table.fill(unknown);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            auto &entry = m_table[bucket(m_slots[i].shortKey.hash(), m_seed)];
            if (entry != unknown)
                return false;
            entry = std::int8_t(i);
        }
        return true;
    }

    std::vector<Slot> m_slots;
    std::array<std::int8_t, std::size_t(1) << tableBits> m_table{};
    std::uint64_t m_seed = 0;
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
// matter are skipped by depth. Boost.JSON checks the syntax of everything, skipped parts included;
// UTF-8 is checked here (the parser's own check stops at every Cyrillic letter), on every text
// and key, by the same rule.
class ProductsHandler {
public:
    static constexpr std::size_t max_object_size = bj::object::max_size();
    static constexpr std::size_t max_array_size = bj::array::max_size();
    static constexpr std::size_t max_key_size = bj::string::max_size();
    static constexpr std::size_t max_string_size = bj::string::max_size();

    ProductsHandler(ProductSink &sink, const QUrl &imageHost)
        : m_sink(sink)
        , m_image(imageHost)
        , m_following(m_keys.size() + 1, std::int8_t(ProductKeys::unknown))
        , m_faults(m_keys.size(), noFault) {}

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

    // A key or text with escapes, or a long one, arrives in parts; a part may end inside a character.
    bool on_key_part(bj::string_view part, std::size_t, bj::error_code &) {
        m_pending.append(part.data(), part.size());
        return true;
    }
    bool on_key(bj::string_view last, std::size_t, bj::error_code &) {
        const std::string_view name = whole(last);
        if (m_skipDepth == 0)
            key(name);
        else
            checkUtf8(name);
        m_pending.clear();
        return true;
    }
    bool on_string_part(bj::string_view part, std::size_t, bj::error_code &) {
        m_pending.append(part.data(), part.size());
        return true;
    }
    bool on_string(bj::string_view last, std::size_t, bj::error_code &) {
        const std::string_view value = whole(last);
        if (m_skipDepth == 0)
            text(value);
        else
            checkUtf8(value);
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
        using Outcome = ProductsDecoding::Outcome;
        if (m_malformed || m_texts.malformed())
            return {Outcome::NotJson, false, QStringLiteral("malformed UTF-8"), true};
        if (!m_sawAnswer)
            return {Outcome::NotAnObject, m_statusOk, {}};
        ProductsDecoding decoding{Outcome::Read, m_statusOk, {}};
        if (m_dataError) {
            decoding.outcome = Outcome::Unreadable;
            decoding.error = *m_dataError;
        }
        decoding.message = m_message;
        return decoding;
    }

private:
    enum class Place { Outside, Answer, Data, Product };
    enum class Member { Data, Status, Message, Other }; // the answer's member whose value comes next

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

    void checkUtf8(std::string_view text) {
        if (!utf8::isWellFormed(text))
            m_malformed = true;
    }

    void key(std::string_view name) {
        if (m_place == Place::Product) {
            m_slot = m_keys.find(name, m_expected);
            if (m_slot == ProductKeys::unknown) {
                checkUtf8(name);
                return;
            }
            m_following[std::size_t(m_previous)] = std::int8_t(m_slot);
            m_previous = m_slot + 1;
            m_expected = m_following[std::size_t(m_previous)];
            return;
        }
        checkUtf8(name);
        if (m_place == Place::Answer)
            m_member = memberNamed(name);
    }

    static Member memberNamed(std::string_view name) {
        if (name == "data")
            return Member::Data;
        if (name == "status")
            return Member::Status;
        return name == "message" ? Member::Message : Member::Other;
    }

    void text(std::string_view value) {
        switch (m_place) {
        case Place::Answer:
            checkUtf8(value);
            if (m_member == Member::Status)
                m_statusOk = value == "ok";
            else if (m_member == Member::Message)
                m_message = QString::fromUtf8(value.data(), qsizetype(value.size()));
            else
                answerMember(bj::kind::string);
            break;
        case Place::Data:
            checkUtf8(value);
            if (!m_dataError)
                elementNotAnObject(bj::kind::string);
            break;
        case Place::Product:
            fieldText(value);
            break;
        case Place::Outside:
            checkUtf8(value);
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
        if (m_member == Member::Message)
            m_message = kind == bj::kind::null ? std::optional(QStringLiteral("null")) : std::nullopt;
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
        if (m_anyFault)
            std::fill(m_faults.begin(), m_faults.end(), noFault);
        m_anyFault = false;
        m_slot = ProductKeys::unknown;
        m_previous = 0;
        m_expected = m_following[0];
    }

    void fieldText(std::string_view value) {
        if (m_slot == ProductKeys::unknown)
            return checkUtf8(value);
        const auto &slot = m_keys.slot(m_slot);
        m_faults[std::size_t(m_slot)] = noFault;
        if (slot.member) {
            m_product.*slot.member =
                slot.shared ? m_texts.shared(value, std::size_t(m_slot)) : m_texts.exact(value);
            if (slot.member == &Product::code)
                m_sink.codeRead(m_product.code);
        } else if (m_slot == m_keys.imageSlot())
            m_product.image = m_texts.framed(m_image.prefix, value, m_image.suffix);
        else
            checkUtf8(value);
    }

    // A value other than a text; only null is a valid one.
    void fieldValue(bj::kind kind) {
        if (m_slot == ProductKeys::unknown)
            return;
        if (kind != bj::kind::null) {
            m_faults[std::size_t(m_slot)] = std::uint8_t(kind);
            m_anyFault = true;
            return;
        }
        m_faults[std::size_t(m_slot)] = noFault;
        const auto &slot = m_keys.slot(m_slot);
        if (slot.member)
            m_product.*slot.member = QString();
        else if (m_slot == m_keys.imageSlot())
            m_product.image.reset();
    }

    void endProduct() {
        if (m_anyFault && failedField())
            return;
        m_sink.add(std::move(m_product));
        ++m_index;
    }

    // The first field in reading order whose last value was of a wrong kind spoils the product.
    bool failedField() {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_faults[i] == noFault)
                continue;
            failElement(fields::textFromUtf8(m_keys.slot(int(i)).key) + QStringLiteral(": ") +
                        fields::wrongKind(bj::kind(m_faults[i]), QStringLiteral("a text")));
            return true;
        }
        return false;
    }

    static constexpr std::uint8_t noFault = 0xff;

    ProductSink &m_sink;
    const ProductKeys &m_keys = ProductKeys::instance();
    const ImageAddress m_image;
    TextPool m_texts;
    std::string m_pending; // the parts so far of a key or text
    bool m_malformed = false;

    Place m_place = Place::Outside;
    std::size_t m_skipDepth = 0;
    Member m_member = Member::Other;
    bool m_sawAnswer = false;
    bool m_statusOk = false;
    std::optional<QString> m_dataError;
    std::optional<QString> m_message = QStringLiteral("null"); // see ProductsDecoding::message
    std::size_t m_index = 0;                                   // of the element being read in "data"

    Product m_product;
    int m_slot = ProductKeys::unknown;
    // The order of keys seen so far: for the start (0) and after each slot (slot + 1), the slot
    // that came next. Sized by the key table, as m_faults is, so no slot falls outside either.
    std::vector<std::int8_t> m_following;
    int m_previous = 0;
    int m_expected = ProductKeys::unknown;
    std::vector<std::uint8_t> m_faults; // per slot: a wrong kind, or noFault
    bool m_anyFault = false;
};

} // namespace

ProductsDecoding decodeProducts(std::string_view answer, const QUrl &imageHost, ProductSink &sink) {
    answer = http::withoutByteOrderMark(answer);
    bj::parse_options options;
    options.allow_invalid_utf8 = true; // checked by the handler, faster
    sink.expectAnswerOfSize(answer.size());
    bj::basic_parser<ProductsHandler> parser(options, sink, imageHost);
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
    ProductListSink sink;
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
