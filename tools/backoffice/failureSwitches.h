#pragma once
#include <QHash>
#include <QString>
#include <optional>

namespace tovira::backoffice {

// A made-up failure, so that the till's failure paths meet a real server.
struct Failure {
    enum class Kind {
        HttpError,           // HTTP 500 with a body that looks like success
        ErrorWithMessage,    // {"status":"error","message":...}
        ErrorWithoutMessage, // {"status":"error"}
        NotJson,             // HTTP 200 with an HTML page
        Delay,               // the normal answer, delayMs later
        DropAfter,           // the operation is carried out, then the connection is closed unanswered
        Hang,                // nothing is done and nothing answered until the switches are cleared
        Repeat, // the operation's previous answer again, nothing done: a stale or duplicated answer
        // nothing for delayMs, then the operation is carried out and the connection closed unanswered:
        // a server that finishes after the client gave up
        SlowIssue,
    };
    Kind kind = Kind::HttpError;
    int delayMs = 0;

    static Failure delay(int ms) { return Failure{Kind::Delay, ms}; }
    static Failure slowIssue(int ms) { return Failure{Kind::SlowIssue, ms}; }
    // Whether the failure waits `delayMs`, which must then be positive.
    bool waits() const { return kind == Kind::Delay || kind == Kind::SlowIssue; }
    // From the control endpoint's "mode" (http500, error, error-no-message, not-json, delay, drop-after,
    // hang, repeat, slow-issue).
    static std::optional<Failure> fromMode(const QString &mode, int delayMs);
};

// Failures armed per operation path, each for a number of answers or for all of them.
class FailureSwitches {
public:
    static constexpr int kAlways = -1;

    // Arms the failure for the next `times` answers of the operation (negative: until cleared; 0 disarms),
    // replacing whatever was armed for it.
    void arm(const QString &operation, Failure failure, int times);
    void clear();
    // The failure for this answer of the operation, counting it down.
    std::optional<Failure> take(const QString &operation);

private:
    struct Armed {
        Failure failure;
        int remaining;
    };
    QHash<QString, Armed> m_armed;
};

} // namespace tovira::backoffice
