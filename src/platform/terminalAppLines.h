#pragma once
// The line protocol between the till and the host process that starts the acquiring apps.
//
// The host listens on a local socket (QLocalServer) named by the TOVIRA_TERMINAL_APP_SOCKET setting;
// the till connects when it first calls and keeps the connection. Each side writes UTF-8 JSON objects,
// one a line, each ended by "\n" (compact JSON never holds a raw line break; a "\r" before the "\n" is
// tolerated).
//
// Till to host, a call:
//     {"id":7,"method":"startTerminalApp","args":{"terminalToken":"...","connectionToken":null}}
//   "id" is a positive integer, unique on the connection; "args" maps names to texts or null.
// Host to till, the reply to a call:
//     {"id":7}                    the call was taken
//     {"id":7,"error":"<text>"}   it was refused; the text is the failure's message
//   The reply says only whether the call was taken; the app's outcome comes later as a call from the
//   host. The till waits a limited time for each reply.
// Host to till, a call:
//     {"method":"terminalActivityResult","arg":"<JSON text>","invoice":"<text>"}
//   "arg" is the call's one argument, a JSON text carried as a JSON string and handed on unread.
//   "invoice" repeats the "invoice" argument of the call that started the app whose outcome this is;
//   a call without it (or with one that is not a text) names no invoice.
//   A call whose "arg" is missing or not a string is handed on with an empty text, which no handler
//   can decode, so it is answered as an unreadable result. The till does not reply.
// Whatever else arrives (not JSON, not an object, a field missing or of the wrong kind, a reply to
// no pending call) is logged by the receiver and dropped.
#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>

namespace tovira {

// The arguments of a call to the host: names to texts, a value may be null.
using ChannelArguments = QMap<QString, std::optional<QString>>;

namespace terminalAppLines {

// The longest line either side accepts; anything longer is dropped.
inline constexpr qsizetype longestLine = 1 << 20;

struct Reply {
    qint64 id = 0;
    std::optional<QString> error;
};

struct HostCall {
    QString method;
    QString argument;
    QString invoice; // "" when the call names none
};

struct Malformed {
    QString reason; // says what is wrong, never repeats the line
};

using HostLine = std::variant<Reply, HostCall, Malformed>;

// One call line, "\n" included.
QByteArray callLine(qint64 id, const QString &method, const ChannelArguments &arguments);

// Reads one line from the host, without its "\n".
HostLine readHostLine(QByteArrayView line);

} // namespace terminalAppLines
} // namespace tovira
