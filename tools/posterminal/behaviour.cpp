/*
 * Translates terminal modes to and from the words used on the command line and in Simulator.mode
 * requests. Both directions and the help list read one table, so a mode added there is parsed,
 * named and listed at once.
 */
#include "posterminal/behaviour.h"

#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace tovira::posterminal {

namespace {

constexpr std::pair<Mode, const char *> names[] = {
    {Mode::Approve, "approve"}, {Mode::Decline, "decline"}, {Mode::Busy, "busy"},
    {Mode::Silent, "silent"},   {Mode::Split, "split"},     {Mode::Close, "close"},
    {Mode::Garbage, "garbage"},
};

} // namespace

// The match is exact and case-sensitive: "busy" gives Mode::Busy, while "Busy" or empty text gives
// nothing.
std::optional<Mode> modeNamed(const QString &name) {
    for (const auto &[mode, text] : names)
        if (name == QLatin1String(text))
            return mode;
    return std::nullopt;
}

QString modeName(Mode mode) {
    for (const auto &[known, text] : names)
        if (known == mode)
            return QLatin1String(text);
    return {};
}

QString modeNames() {
    QStringList all;
    for (const auto &entry : names)
        all.append(QLatin1String(entry.second));
    return all.join(QLatin1Char('|'));
}

bool isResultCode(const QString &code) {
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    return fourDigits.match(code).hasMatch();
}

} // namespace tovira::posterminal
