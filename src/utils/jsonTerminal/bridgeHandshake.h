#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovira::bridge {

// What the bridge needs from the head of an HTTP request, read before anything is taken from the socket.
struct RequestHead {
    enum class State { Incomplete, TooLong, Complete };
    State state = State::Incomplete;
    bool upgradesToWebSocket = false;
    std::optional<QString> origin; // a browser always sends one; local programs usually do not
};

// Reads the request line and headers from the bytes received so far.
RequestHead readRequestHead(const QByteArray &received);

// An origin is let in only when it is listed (scheme, host and port; letter case aside).
bool originAllowed(const QString &origin, const QStringList &allowedOrigins);

// A WebSocket text message is passed on to the terminal only when it is a JSON object; anything
// else is answered "Invalid JSON format" by the bridge itself.
bool isTerminalRequest(const QString &message);

// A complete plain-text HTTP answer that closes the connection.
QByteArray plainAnswer(int status, const QByteArray &reason, const QByteArray &body);

} // namespace tovira::bridge
