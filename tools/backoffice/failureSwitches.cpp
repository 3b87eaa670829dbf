/*
 * Turns a mode name into a failure and holds the failures armed per operation path. arm() stores
 * one with a count, and each take() copies it out and spends one of that count until the entry is
 * gone; acting on the failure is left to the caller.
 */
#include "backoffice/failureSwitches.h"

namespace tovira::backoffice {

std::optional<Failure> Failure::fromMode(const QString &mode, int delayMs) {
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("http500"), Kind::HttpError},
        {QStringLiteral("error"), Kind::ErrorWithMessage},
        {QStringLiteral("error-no-message"), Kind::ErrorWithoutMessage},
        {QStringLiteral("not-json"), Kind::NotJson},
        {QStringLiteral("delay"), Kind::Delay},
        {QStringLiteral("drop-after"), Kind::DropAfter},
        {QStringLiteral("hang"), Kind::Hang},
        {QStringLiteral("repeat"), Kind::Repeat},
        {QStringLiteral("slow-issue"), Kind::SlowIssue},
    };
    const auto it = kinds.constFind(mode);
    if (it == kinds.cend())
        return std::nullopt;
    // The delay is filled in only for kinds that wait, so a delayMs given with "http500" is
    // dropped.
    Failure failure{*it, 0};
    if (failure.waits())
        failure.delayMs = delayMs;
    return failure;
}

void FailureSwitches::arm(const QString &operation, Failure failure, int times) {
    if (times == 0)
        m_armed.remove(operation);
    else
        m_armed.insert(operation, Armed{failure, times < 0 ? kAlways : times});
}

void FailureSwitches::clear() {
    m_armed.clear();
}

std::optional<Failure> FailureSwitches::take(const QString &operation) {
    const auto it = m_armed.find(operation);
    if (it == m_armed.end())
        return std::nullopt;
    const Failure failure = it->failure;
    // Armed for 2, the first take leaves 1 and the second reaches 0 and removes the entry.
    if (it->remaining != kAlways && --it->remaining == 0)
        m_armed.erase(it);
    return failure;
}

} // namespace tovira::backoffice
