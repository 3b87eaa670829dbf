#pragma once
#include <QHash>
#include <QString>
#include <boost/json/value.hpp>
#include <optional>
#include <vector>

namespace tovira::backoffice {

// The text members of an operation's "q" (the till sends every value of its forms as a text).
class QueryTexts {
public:
    // Every named member as a text. Nothing when "q" is not an object or a named member is missing or
    // not a text; *refusal then names the operation and that member. Members not named are ignored.
    static std::optional<QueryTexts> read(const QString &operation, const boost::json::value &q,
                                          const std::vector<const char *> &names, QString *refusal);

    // The text of a member named when reading.
    QString operator[](const char *name) const { return m_values.value(name); }

private:
    QHash<QByteArray, QString> m_values;
};

} // namespace tovira::backoffice
