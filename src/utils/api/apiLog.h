#pragma once
#include <QLoggingCategory>
#include <QString>
#include <boost/json/value.hpp>

namespace tovira {

// Console diagnostics of the back-office client. Never given a token, the secret or a key.
Q_DECLARE_LOGGING_CATEGORY(lcApi)

// A JSON member as the console and the error texts show it: texts as they are, null or a missing
// member as "null", anything else as compact JSON.
QString jsonValueText(const boost::json::value *value);

} // namespace tovira
