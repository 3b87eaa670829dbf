#pragma once
#include <QList>
#include <QString>
#include <QUrl>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <span>
#include <string_view>

// The reading rules shared by every back-office record, one small function per kind of field, so
// that the tree reader below and a streaming decoder of large answers apply exactly the same rules.
namespace tovira::fields {

// A text field: a JSON string gives its text; null or a missing key (`value` == nullptr) gives "";
// any other kind gives nothing and spoils the whole record.
std::optional<QString> textOrEmpty(const boost::json::value *value);

// The text of a JSON string as the decoder hands it over (UTF-8).
inline QString textFromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// "a number", "an array", ... for the messages of unreadable answers.
QString kindName(boost::json::kind kind);

// The text form of any JSON value, for fields that take whatever comes: a text as it is, null or a
// missing key (`value` == nullptr) as "null", a boolean as "true" or "false", a number as its
// decimal text (whole doubles with ".0"), an array or object as compact JSON in its own order.
QString textForm(const boost::json::value *value);

// A decimal integer: optional sign and digits only, within 64 bits; nothing for anything else
// ("", " 1", "1.0", "-").
std::optional<qint64> parseInteger(const QString &text);

// A text as a JSON string value, for the records' own JSON forms.
boost::json::string jsonText(const QString &text, boost::json::storage_ptr storage = {});

// Address of a product picture at 200 pixels on the image host, or none for an empty `image` text.
std::optional<QString> imageAddress(const QUrl &imageHost, const QString &image);

// One text field of a record: its JSON key and the member it fills (nullptr: read but not kept).
template <typename Record> struct TextField {
    std::string_view key;
    QString Record::*member = nullptr;
};

// The field of `key` in a table, or nullptr when the record does not know the key.
template <typename Record>
const TextField<Record> *findField(std::span<const TextField<Record>> fields, std::string_view key) {
    for (const auto &field : fields)
        if (field.key == key)
            return &field;
    return nullptr;
}

// Messages of unreadable answers have the form "path: reason", the path naming members with dots
// and elements with brackets ("org.paytypes[2].id: a number where a text was expected").
QString wrongKind(boost::json::kind actual, const QString &expected);
// `innerError` is a message of the nested value: "sub.path: reason", "[n]...: reason" or ": reason".
QString underKey(std::string_view key, const QString &innerError);
QString underIndex(std::size_t index, const QString &innerError);

// How a list arrives: as a JSON array, or as the member values of a JSON object (names unused).
enum class ListShape { Array, MemberValues };

// One record from a list element, which must be an object; on failure `*innerError` is ": reason"
// or the record's own "path: reason". `read(const boost::json::object &, QString *error)` gives
// std::optional<Record>.
template <typename Record, typename Read>
std::optional<Record> readElement(const boost::json::value &element, Read read, QString *innerError) {
    if (const auto *object = element.if_object())
        return read(*object, innerError);
    *innerError = QStringLiteral(": ") + wrongKind(element.kind(), QStringLiteral("an object"));
    return std::nullopt;
}

// One record from each element of an array, in order; nothing at the first element that fails.
template <typename Record, typename Read>
std::optional<QList<Record>> readArray(const boost::json::array &array, Read read, QString *error) {
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (std::size_t i = 0; i < array.size(); ++i) {
        QString innerError;
        auto record = readElement<Record>(array[i], read, &innerError);
        if (!record) {
            if (error)
                *error = underIndex(i, innerError);
            return std::nullopt;
        }
        records.append(std::move(*record));
    }
    return records;
}

// One record from each member value of an object, in member order; the names only appear in messages.
template <typename Record, typename Read>
std::optional<QList<Record>> readMemberValues(const boost::json::object &object, Read read, QString *error) {
    QList<Record> records;
    records.reserve(qsizetype(object.size()));
    for (const auto &member : object) {
        QString innerError;
        auto record = readElement<Record>(member.value(), read, &innerError);
        if (!record) {
            if (error)
                *error = underKey(member.key(), innerError);
            return std::nullopt;
        }
        records.append(std::move(*record));
    }
    return records;
}

// Reads the fields of one JSON object in the order asked and stops at the first failure, whose path
// and reason go to `*error` when given.
class FieldReader {
public:
    FieldReader(const boost::json::object &object, QString *error);

    void text(std::string_view key, QString &into);
    void ignoredText(std::string_view key);
    // A key read but not kept whose value must be a boolean, null or missing.
    void ignoredBoolean(std::string_view key);

    template <typename Record> void texts(Record &record, std::span<const TextField<Record>> fields) {
        for (const auto &field : fields) {
            if (field.member)
                text(field.key, record.*field.member);
            else
                ignoredText(field.key);
        }
    }

    // A nested record under `key`; a missing key, null or "" count as an empty object.
    template <typename Record, typename Read> void record(std::string_view key, Record &into, Read read) {
        const boost::json::value *value = find(key);
        if (!ok_)
            return;
        if (!value || value->is_null() || (value->is_string() && value->get_string().empty()))
            readNested(key, boost::json::object(), into, read);
        else if (const auto *object = value->if_object())
            readNested(key, *object, into, read);
        else
            fail(key, wrongKind(value->kind(), QStringLiteral("an object")));
    }

    // A list under `key` in the given shape; a missing key or null give an empty list.
    template <typename Record, typename Read>
    void list(std::string_view key, ListShape shape, QList<Record> &into, Read read) {
        const boost::json::value *value = find(key);
        if (!ok_)
            return;
        if (!value || value->is_null()) {
            into.clear();
            return;
        }
        QString innerError;
        std::optional<QList<Record>> records;
        if (shape == ListShape::Array && value->is_array())
            records = readArray<Record>(value->get_array(), read, &innerError);
        else if (shape == ListShape::MemberValues && value->is_object())
            records = readMemberValues<Record>(value->get_object(), read, &innerError);
        else
            return fail(key,
                        wrongKind(value->kind(), shape == ListShape::Array ? QStringLiteral("an array")
                                                                           : QStringLiteral("an object")));
        if (records)
            into = std::move(*records);
        else
            failNested(key, innerError);
    }

    // The object under `key`, which must be there: nullptr, and a failure, for anything else.
    const boost::json::object *requiredObject(std::string_view key);

    // The value under `key` (nullptr when missing) for the caller to read by its own rule.
    const boost::json::value *find(std::string_view key) const;
    // Records a failure at `key`; later reads do nothing.
    void fail(std::string_view key, const QString &reason);
    // Records the failure of a nested record read from `key`.
    void failNested(std::string_view key, const QString &innerError);
    bool ok() const { return ok_; }

    // The record read, or nothing when any of its fields was unreadable.
    template <typename Record> std::optional<Record> result(Record &&record) const {
        if (!ok_)
            return std::nullopt;
        return std::optional<Record>(std::move(record));
    }

private:
    template <typename Record, typename Read>
    void readNested(std::string_view key, const boost::json::object &object, Record &into, Read read) {
        QString innerError;
        if (auto record = read(object, &innerError))
            into = std::move(*record);
        else
            failNested(key, innerError);
    }

    const boost::json::object &object_;
    QString *error_;
    bool ok_ = true;
};

// A list wrapper: the records of the answer's "data" in the given shape; missing or null is empty.
template <typename Wrapper, typename Read>
std::optional<Wrapper> readWrapper(const boost::json::object &answer, ListShape shape, Read read,
                                   QString *error) {
    Wrapper wrapper;
    FieldReader reader(answer, error);
    reader.list("data", shape, wrapper.data, read);
    return reader.result(std::move(wrapper));
}

// A record made of text fields only.
template <typename Record, std::size_t N>
std::optional<Record> readTextRecord(const boost::json::object &object, const TextField<Record> (&fields)[N],
                                     QString *error) {
    Record record;
    FieldReader reader(object, error);
    reader.texts<Record>(record, fields);
    return reader.result(std::move(record));
}

} // namespace tovira::fields
