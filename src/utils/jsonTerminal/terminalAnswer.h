#pragma once
#include <QString>

namespace tovira::terminal {

// The link's own failure texts, shown to the cashier in the "Термінал" dialog.
QString unreachableText(const QString &host);
QString timeoutText();
QString closedText();
QString readFailureText(const QString &reason);
QString busyText();

// {"error":true,"errorDescription":description}: the shape of every failure the link makes itself.
QString failureAnswer(const QString &description);

// Drops line feeds, carriage returns, tabs and NULs, then the white space at both ends.
QString stringifyResult(const QString &text);

// The terminal's answer as it is passed on: result codes and a busy terminal turned into their
// texts, the receipt emptied. An answer that cannot be read (not a JSON object, no "params" object)
// becomes a read failure at once.
QString resolveResponse(const QString &text);

} // namespace tovira::terminal
