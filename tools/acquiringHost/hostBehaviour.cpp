/*
 * Holds the table of mode names and applies named settings to a Behaviour one at a time. The same
 * table serves parsing, the help text and the error message, so a new mode needs one entry there.
 * Settings act in the order they are applied, and a refused one leaves the Behaviour as it was.
 */
#include "acquiringHost/hostBehaviour.h"

#include <QStringList>
#include <array>
#include <utility>

namespace tovira::acquiring {

namespace {

// Ten minutes.
constexpr int longestDelayMs = 600'000;

const std::array<std::pair<const char *, Outcome>, 8> &modes() {
    static const std::array<std::pair<const char *, Outcome>, 8> names{{
        {"approve", Outcome::Approve},
        {"decline", Outcome::Decline},
        {"cancel", Outcome::Cancel},
        {"intent", Outcome::Intent},
        {"no-intent", Outcome::NoIntent},
        {"not-json", Outcome::NotJson},
        {"silent", Outcome::Silent},
        {"unavailable", Outcome::Unavailable},
    }};
    return names;
}

// The comparison is exact: "Decline" is not "decline" and gives nothing.
std::optional<Outcome> outcomeNamed(const QString &name) {
    for (const auto &[text, outcome] : modes())
        if (name == QLatin1String(text))
            return outcome;
    return std::nullopt;
}

} // namespace

QString modeNames() {
    QStringList names;
    for (const auto &[text, outcome] : modes())
        names.append(QLatin1String(text));
    return names.join(QStringLiteral(", "));
}

// Each value is checked before a field is written. Order counts between "mode" and "intent":
// "mode" decline and then "intent" X ends as Intent, the reverse as Decline.
std::optional<QString> Behaviour::apply(const QString &name, const QString &value) {
    if (name == QLatin1String("mode")) {
        const auto named = outcomeNamed(value);
        if (!named)
            return QStringLiteral("mode must be one of: %1").arg(modeNames());
        outcome = *named;
    } else if (name == QLatin1String("intent")) {
        if (value.isEmpty())
            return QStringLiteral("intent must not be empty (mode no-intent leaves it out)");
        // Naming an intent result means the monobank app ends with it.
        intent = value;
        outcome = Outcome::Intent;
    } else if (name == QLatin1String("device-id")) {
        if (value.isEmpty())
            return QStringLiteral("device-id must not be empty");
        deviceId = value;
    } else if (name == QLatin1String("delay")) {
        bool ok = false;
        const int ms = value.toInt(&ok);
        // A failed conversion such as "5s" yields 0, which is itself a valid delay, so ok has to
        // be tested as well as the range.
        if (!ok || ms < 0 || ms > longestDelayMs)
            return QStringLiteral("delay takes milliseconds from 0 to %1").arg(longestDelayMs);
        delayMs = ms;
    } else {
        return QStringLiteral("unknown setting %1").arg(name);
    }
    return std::nullopt;
}

} // namespace tovira::acquiring
