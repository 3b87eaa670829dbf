#include "sales/salesDecoder.h"

#include "api/httpBody.h"

#include <QByteArrayView>
#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovira {

namespace {

namespace bj = boost::json;

// The keys of a history record in reading order. A day's answer repeats the same keys in the same
// order check after check, so the key that followed last time is tried first, then a hash.
class SaleKeys {
public:
    static constexpr int unknown = -1;

    static const SaleKeys &instance() {
        static const SaleKeys keys;
        return keys;
    }

    int find(std::string_view key, int expected) const {
        if (expected != unknown && slot(expected).key == key)
            return expected;
        const auto found = m_index.find(key);
        return found == m_index.end() ? unknown : found->second;
    }
    const Sale::Key &slot(int index) const { return m_slots[std::size_t(index)]; }
    std::size_t size() const { return m_slots.size(); }

private:
    SaleKeys()
        : m_slots(Sale::keys()) {
        // Slots are kept as small numbers in the order of keys.
        if (m_slots.size() > std::size_t(std::numeric_limits<std::int8_t>::max()))
            qFatal("a check has more keys than its decoder can number");
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            m_index.emplace(m_slots[i].key, int(i));
    }

    std::span<const Sale::Key> m_slots;
    std::unordered_map<std::string_view, int> m_index;
};

// The parser's events, turned into history records. It tracks where the parser is: outside the
// answer, among the answer's members, in the "data" array, or in one check; containers that do
// not matter are skipped by depth. Boost.JSON checks the syntax of everything, skipped parts
// included; the bytes are well-formed UTF-8 before they reach it.
class SalesHandler {
public:
    static constexpr std::size_t max_object_size = bj::object::max_size();
    static constexpr std::size_t max_array_size = bj::array::max_size();
    static constexpr std::size_t max_key_size = bj::string::max_size();
    static constexpr std::size_t max_string_size = bj::string::max_size();

    bool on_document_begin(bj::error_code &) { return true; }
    bool on_document_end(bj::error_code &) { return true; }
    bool on_object_begin(bj::error_code &) { return beginContainer(bj::kind::object); }
    bool on_object_end(std::size_t, bj::error_code &) { return endContainer(); }
    bool on_array_begin(bj::error_code &) { return beginContainer(bj::kind::array); }
    bool on_array_end(std::size_t, bj::error_code &) { return endContainer(); }

    // A key or text with escapes, or a long one, arrives in parts.
    bool on_key_part(bj::string_view part, std::size_t, bj::error_code &) {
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

    SalesDecoding result() {
        using Outcome = SalesDecoding::Outcome;
        if (!m_sawAnswer)
            return {Outcome::NotAnObject, m_statusOk, {}, {}};
        if (m_dataError)
            return {Outcome::Unreadable, m_statusOk, *m_dataError, {}};
        return {Outcome::Read, m_statusOk, {}, std::move(m_sales)};
    }

private:
    enum class Place { Outside, Answer, Data, Sale };
    enum class Member { Data, Status, Other }; // the answer's member whose value comes next

    bool beginContainer(bj::kind kind) {
        if (m_skipDepth > 0 || !enter(kind))
            ++m_skipDepth;
        return true;
    }

    bool endContainer() {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        switch (m_place) {
        case Place::Sale:
            endSale();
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
        return true;
    }

    // Where a container's contents go. False: the container is skipped.
    bool enter(bj::kind kind) {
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
            beginSale();
            return true;
        case Place::Sale:
            fieldValue(kind);
            return false;
        }
        return false;
    }

    std::string_view whole(bj::string_view last) {
        if (m_pending.empty())
            return {last.data(), last.size()};
        m_pending.append(last.data(), last.size());
        return m_pending;
    }

    void key(std::string_view name) {
        if (m_place == Place::Sale) {
            m_slot = m_keys.find(name, m_expected);
            if (m_slot == SaleKeys::unknown)
                return;
            m_following[std::size_t(m_previous)] = std::int8_t(m_slot);
            m_previous = m_slot + 1;
            m_expected = m_following[std::size_t(m_previous)];
        } else if (m_place == Place::Answer) {
            m_member = name == "data" ? Member::Data : name == "status" ? Member::Status : Member::Other;
        }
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
        case Place::Sale:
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
        case Place::Sale:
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
        m_sales.data.clear();
        m_dataError.reset();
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
        m_dataError =
            fields::underKey("data", fields::underIndex(std::size_t(m_sales.data.size()), innerError));
    }

    void beginSale() {
        m_place = Place::Sale;
        m_sale = Sale();
        if (m_anyFault)
            std::fill(m_faults.begin(), m_faults.end(), noFault);
        m_anyFault = false;
        m_slot = SaleKeys::unknown;
        m_previous = 0;
        m_expected = m_following[0];
    }

    void fieldText(std::string_view value) {
        if (m_slot == SaleKeys::unknown)
            return;
        const Sale::Key &slot = m_keys.slot(m_slot);
        if (slot.isFlag)
            return fault(bj::kind::string);
        m_faults[std::size_t(m_slot)] = noFault;
        if (slot.member)
            m_sale.*slot.member = fields::textFromUtf8(value);
    }

    // A value other than a text: null suits every key, a boolean the flag, nothing else any.
    void fieldValue(bj::kind kind) {
        if (m_slot == SaleKeys::unknown)
            return;
        const Sale::Key &slot = m_keys.slot(m_slot);
        if (kind != bj::kind::null && !(slot.isFlag && kind == bj::kind::bool_))
            return fault(kind);
        m_faults[std::size_t(m_slot)] = noFault;
        if (slot.member)
            m_sale.*slot.member = QString();
    }

    void fault(bj::kind kind) {
        m_faults[std::size_t(m_slot)] = std::uint8_t(kind);
        m_anyFault = true;
    }

    void endSale() {
        if (m_dataError)
            return;
        if (m_anyFault && failedField())
            return;
        m_sales.data.append(std::move(m_sale));
    }

    // The first key in reading order whose last value was of a wrong kind spoils the check.
    bool failedField() {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_faults[i] == noFault)
                continue;
            const Sale::Key &slot = m_keys.slot(int(i));
            const QString expected = slot.isFlag ? QStringLiteral("a boolean") : QStringLiteral("a text");
            failElement(fields::textFromUtf8(slot.key) + QStringLiteral(": ") +
                        fields::wrongKind(bj::kind(m_faults[i]), expected));
            return true;
        }
        return false;
    }

    static constexpr std::uint8_t noFault = 0xff;

    const SaleKeys &m_keys = SaleKeys::instance();
    std::string m_pending; // the parts so far of a key or text

    Place m_place = Place::Outside;
    std::size_t m_skipDepth = 0;
    Member m_member = Member::Other;
    bool m_sawAnswer = false;
    bool m_statusOk = false;
    std::optional<QString> m_dataError;
    Sales m_sales;

    Sale m_sale;
    int m_slot = SaleKeys::unknown;
    // The order of keys seen so far: for the start (0) and after each slot (slot + 1), the slot
    // that came next. Sized by the key table, as m_faults is, so no slot falls outside either.
    std::vector<std::int8_t> m_following =
        std::vector<std::int8_t>(m_keys.size() + 1, std::int8_t(SaleKeys::unknown));
    int m_previous = 0;
    int m_expected = SaleKeys::unknown;
    std::vector<std::uint8_t> m_faults =
        std::vector<std::uint8_t>(m_keys.size(), noFault); // per slot: a wrong kind, or noFault
    bool m_anyFault = false;
};

SalesDecoding decodeWellFormed(std::string_view answer) {
    bj::parse_options options;
    options.allow_invalid_utf8 = true; // checked before, in one pass
    bj::basic_parser<SalesHandler> parser(options);
    bj::error_code code;
    const std::size_t used = parser.write_some(false, answer.data(), answer.size(), code);
    // As boost::json::parse: a complete document and nothing after it.
    if (!code && used < answer.size())
        code = bj::error::extra_data;
    if (code)
        return {SalesDecoding::Outcome::NotJson, false, QString::fromStdString(code.message()), {}};
    return parser.handler().result();
}

} // namespace

SalesDecoding decodeSales(std::string_view answer) {
    answer = http::withoutByteOrderMark(answer);
    if (QByteArrayView(answer.data(), qsizetype(answer.size())).isValidUtf8())
        return decodeWellFormed(answer);
    const QByteArray asText = QString::fromUtf8(answer.data(), qsizetype(answer.size())).toUtf8();
    return decodeWellFormed(std::string_view(asText.constData(), std::size_t(asText.size())));
}

} // namespace tovira
