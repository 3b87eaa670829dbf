#pragma once
#include <QString>
#include <optional>

namespace tovira::posterminal {

// How the simulated terminal treats the card requests it gets.
enum class Mode {
    Approve, // approves and answers in one write
    Decline, // refuses with `code`
    Busy,    // answers "deviceBusy"
    Silent,  // answers nothing
    Split,   // approves and answers in several writes, one of them ending inside a letter
    Close,   // writes half an answer and closes the connection
    Garbage, // answers with text that is not JSON
};

struct Behaviour {
    Mode mode = Mode::Approve;
    QString code = QStringLiteral("1001"); // the result code of a refusal
    bool charge = false; // Silent, Close, Garbage: the card is charged although the answer is lost
    int times = 0;       // requests before the start-up behaviour returns; 0 keeps it

    // Whether an approved card request is booked in the ledger.
    bool books() const { return mode == Mode::Approve || mode == Mode::Split || charge; }
};

std::optional<Mode> modeNamed(const QString &name);
QString modeName(Mode mode);
QString modeNames(); // for --help

// A result code is four digits.
bool isResultCode(const QString &code);

} // namespace tovira::posterminal
