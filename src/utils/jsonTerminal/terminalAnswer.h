#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tovira::terminal {

// How the link itself failed an exchange. The terminal's own refusals are answers, not link failures.
enum class LinkFailure {
    None,        // the terminal answered (its answer may still say no)
    Unreachable, // no connection could be made: the request never left
    Timeout,     // the request left and no answer came within the time limit
    Closed,      // the connection ended before the answer came
    Unreadable,  // bytes came back that cannot be read as an answer
};

// Whether the terminal may have carried the request out although its answer is not known.
inline bool mayHaveActed(LinkFailure failure) {
    return failure == LinkFailure::Timeout || failure == LinkFailure::Closed ||
           failure == LinkFailure::Unreadable;
}

// An answer as it is passed on, and how the link failed when it made the answer itself.
struct ResolvedAnswer {
    QString text;
    LinkFailure failure = LinkFailure::None;
};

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
// The same, with an answer that cannot be read marked as such.
ResolvedAnswer resolveAnswer(const QString &text);

// A terminal answer is a few kilobytes; a peer that streams without a NUL is cut off past this.
inline constexpr qsizetype longestAnswer = 1 << 20;

// Adds the `chunk` just read to `received`, the bytes read so far. When the chunk holds a NUL, gives the
// answer it ends and empties `received`: bytes after the NUL belong to no request. Nothing, and the
// chunk kept, while no NUL has come. Only the chunk is searched, as `received` never holds a NUL: a
// peer that sends its answer a byte at a time costs no more than one that sends it whole.
std::optional<QByteArray> takeAnswerFrame(QByteArray &received, QByteArrayView chunk);

} // namespace tovira::terminal
