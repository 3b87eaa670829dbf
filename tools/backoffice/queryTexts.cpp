/*
 * Reads a fixed set of text members out of a JSON object into a hash that operator[] then serves.
 * read checks the names in the order given and stops at the first that is missing or of another
 * kind, using kindName to say in the refusal what was found instead.
 */
#include "backoffice/queryTexts.h"

#include <boost/json/object.hpp>

namespace tovira::backoffice {

namespace {

QString kindName(const boost::json::value &value) {
    switch (value.kind()) {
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
    // Reached only by a kind outside the cases above; the switch has no default.
    return QStringLiteral("an unknown value");
}

} // namespace

std::optional<QueryTexts> QueryTexts::read(const QString &operation, const boost::json::value &q,
                                           const std::vector<const char *> &names, QString *refusal) {
    const auto *object = q.if_object();
    if (!object) {
        *refusal = QStringLiteral("%1 expects \"q\" to be an object, not %2").arg(operation, kindName(q));
        return std::nullopt;
    }
    QueryTexts texts;
    for (const char *name : names) {
        const auto *member = object->if_contains(name);
        if (!member) {
            *refusal = QStringLiteral("%1 expects \"q\" member \"%2\"").arg(operation, QLatin1String(name));
            return std::nullopt;
        }
        if (!member->is_string()) {
            *refusal = QStringLiteral("%1 expects \"q\" member \"%2\" to be a text, not %3")
                           .arg(operation, QLatin1String(name), kindName(*member));
            return std::nullopt;
        }
        const auto &text = member->get_string();
        // An empty text is accepted like any other. The text is copied, so the result does not
        // depend on q staying alive.
        texts.m_values.insert(name, QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return texts;
}

} // namespace tovira::backoffice
