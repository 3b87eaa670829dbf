#pragma once
#include <QLoggingCategory>

namespace tovira {

// Console diagnostics of the terminal link and its bridge. Terminal answers carry masked card
// numbers only; receipts are emptied before an answer is passed on.
Q_DECLARE_LOGGING_CATEGORY(lcTerminal)

} // namespace tovira
