#pragma once
#include <QString>
#include <QUrl>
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

// "key.inner" or "key[3].inner": where a nested reading failed, as one path.
QString nestedError(std::string_view key, const QString &innerError);
QString elementError(std::string_view key, std::size_t index, const QString &innerError);

// Reads the fields of one JSON object in the order asked and stops at the first failure, whose path
// and reason go to `*error` when given.
class FieldReader {
public:
    FieldReader(const boost::json::object &object, QString *error);

    void text(std::string_view key, QString &into);
    void ignoredText(std::string_view key);

    template <typename Record> void texts(Record &record, std::span<const TextField<Record>> fields) {
        for (const auto &field : fields) {
            if (field.member)
                text(field.key, record.*field.member);
            else
                ignoredText(field.key);
        }
    }

    // The value under `key` (nullptr when missing) for the caller to read by its own rule.
    const boost::json::value *find(std::string_view key) const;
    // Records a failure at `key`; later reads do nothing.
    void fail(std::string_view key, const QString &reason);
    // Records the failure of a nested record read from `key`.
    void failNested(std::string_view key, const QString &innerError);
    bool ok() const { return ok_; }

private:
    const boost::json::object &object_;
    QString *error_;
    bool ok_ = true;
};

} // namespace tovira::fields
