#pragma once
#include <QString>
#include <optional>

namespace tovira::acquiring {

// How the simulated acquiring apps end a payment or a device check.
enum class Outcome {
    Approve,    // paid (the monobank app reports "INTENT-0")
    Decline,    // the bank refused: "result" false
    Cancel,     // the cashier closed the app: "result" false
    Intent,     // the monobank app ends with the chosen "intent_result" (the PrivatBank app approves)
    NoIntent,   // the monobank app ends without "intent_result" (the PrivatBank app approves)
    NotJson,    // the call-back's argument is not JSON
    Silent,     // the app never calls back
    Unavailable // the app is not installed: the call itself is refused
};

struct Behaviour {
    Outcome outcome = Outcome::Approve;
    QString intent = QStringLiteral("INTENT-0");
    QString deviceId = QStringLiteral("TAPX-DEMO-0001");
    int delayMs = 0; // how long the app "runs" before calling back

    // Applies one setting by name ("mode", "intent", "device-id", "delay"), as given on the command line
    // or in a control message. Gives the reason when the name or the value is not understood.
    std::optional<QString> apply(const QString &name, const QString &value);
};

// The names of the outcomes for "mode".
QString modeNames();

} // namespace tovira::acquiring
