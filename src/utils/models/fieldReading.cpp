/*
 * Holds the rules that turn single JSON values into texts and integers, the builders of "path:
 * reason" messages, and the FieldReader that applies the rules to one object. The reader latches
 * its first failure: the reads that can fail then return at once, and the message already written
 * stays. Nested readers report a path relative to themselves, and each outer level puts its key or
 * index in front.
 */
#include "models/fieldReading.h"

#include "text/jsonText.h"

namespace tovira::fields {

std::optional<QString> textOrEmpty(const boost::json::value *value) {
    // Nothing is returned only for a present value of the wrong kind; callers rely on this when
    // they ask the value for its kind.
    if (!value || value->is_null())
        return QString();
    if (const auto *text = value->if_string())
        return textFromUtf8(*text);
    return std::nullopt;
}

QString textForm(const boost::json::value *value) {
    if (!value || value->is_null())
        return QStringLiteral("null");
    if (const auto *text = value->if_string())
        return textFromUtf8(*text);
    return QString::fromStdString(json::write(*value, json::KeyOrder::AsStored));
}

std::optional<qint64> parseInteger(const QString &text) {
    const qsizetype digitsFrom = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    // Catches both "" and a lone sign: "-" has size 1 and its digits would start at 1.
    if (text.size() == digitsFrom)
        return std::nullopt;
    // Checked by hand because toLongLong skips surrounding spaces and would take " 1".
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool inRange = false;
    const qint64 value = text.toLongLong(&inRange);
    // Digits alone do not ensure the range: "9223372036854775808" passes the loop but is one above
    // the largest qint64.
    return inRange ? std::optional(value) : std::nullopt;
}

boost::json::string jsonText(const QString &text, boost::json::storage_ptr storage) {
    // Codes, figures and ids are ASCII: copied straight, without a UTF-8 copy in between.
    boost::json::string out(std::move(storage));
    // One byte per UTF-16 unit, which is right only for pure ASCII. The first other character
    // drops what was copied and assigns the whole text as UTF-8, so two Cyrillic letters end up as
    // four bytes.
    out.resize(std::size_t(text.size()));
    char *to = out.data();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            out.assign(utf8.constData(), std::size_t(utf8.size()));
            return out;
        }
        *to++ = char(c.unicode());
    }
    return out;
}

QString kindName(boost::json::kind kind) {
    switch (kind) {
    case boost::json::kind::null:
        return QStringLiteral("null");
    case boost::json::kind::bool_:
        return QStringLiteral("a boolean");
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
        return QStringLiteral("a number");
    case boost::json::kind::string:
        return QStringLiteral("a text");
    case boost::json::kind::array:
        return QStringLiteral("an array");
    case boost::json::kind::object:
        return QStringLiteral("an object");
    }
    return QStringLiteral("an unknown value");
}

std::optional<QString> imageAddress(const QUrl &imageHost, const QString &image) {
    if (image.isEmpty())
        return std::nullopt;
    // QUrl keeps the slash of a bare root path ("https://host/"), so it is cut here.
    QString base = imageHost.toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + image + QStringLiteral("/200");
}

QString wrongKind(boost::json::kind actual, const QString &expected) {
    return kindName(actual) + QStringLiteral(" where ") + expected + QStringLiteral(" was expected");
}

// A path segment joins its inner path directly when that starts with an index or is empty.
static QString joinPath(const QString &prefix, const QString &innerError) {
    // So "org" and "id: x" give "org.id: x", while "[1]" and ": x" give "[1]: x".
    const bool direct = innerError.startsWith(u'[') || innerError.startsWith(u':');
    return direct ? prefix + innerError : prefix + u'.' + innerError;
}

QString underKey(std::string_view key, const QString &innerError) {
    return joinPath(textFromUtf8(key), innerError);
}

QString underIndex(std::size_t index, const QString &innerError) {
    return joinPath(QStringLiteral("[%1]").arg(index), innerError);
}

// Keeps a reference to the object and the bare error pointer, so both must outlive the reader. The
// error text is not touched on success.
FieldReader::FieldReader(const boost::json::object &object, QString *error)
    : object_(object)
    , error_(error) {}

const boost::json::value *FieldReader::find(std::string_view key) const {
    return object_.if_contains(key);
}

const boost::json::object *FieldReader::requiredObject(std::string_view key) {
    if (!ok_)
        return nullptr;
    const boost::json::value *value = find(key);
    if (value && value->is_object())
        return &value->get_object();
    fail(key, value ? wrongKind(value->kind(), QStringLiteral("an object"))
                    : QStringLiteral("missing where an object was expected"));
    return nullptr;
}

void FieldReader::text(std::string_view key, QString &into) {
    if (!ok_)
        return;
    const boost::json::value *value = find(key);
    // In the else branch `value` cannot be null, as a missing key counts as an empty text.
    if (auto text = textOrEmpty(value))
        into = std::move(*text);
    else
        fail(key, wrongKind(value->kind(), QStringLiteral("a text")));
}

// Goes through text() so that a value nobody keeps still has to be a text, null or missing.
void FieldReader::ignoredText(std::string_view key) {
    QString unused;
    text(key, unused);
}

void FieldReader::ignoredBoolean(std::string_view key) {
    if (!ok_)
        return;
    const boost::json::value *value = find(key);
    if (value && !value->is_null() && !value->is_bool())
        fail(key, wrongKind(value->kind(), QStringLiteral("a boolean")));
}

void FieldReader::fail(std::string_view key, const QString &reason) {
    if (!ok_)
        return;
    ok_ = false;
    if (error_)
        *error_ = textFromUtf8(key) + QStringLiteral(": ") + reason;
}

// Unlike fail(), adds no ": " of its own, since the inner message already carries its path and
// reason.
void FieldReader::failNested(std::string_view key, const QString &innerError) {
    if (!ok_)
        return;
    ok_ = false;
    if (error_)
        *error_ = underKey(key, innerError);
}

} // namespace tovira::fields
