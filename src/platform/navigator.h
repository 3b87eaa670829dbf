#pragma once
#include "platform/screenId.h"

#include <QCoroTask>
#include <QList>
#include <QVariant>
#include <optional>

namespace tovira {

// Answer of a closed screen: empty when the user went back. Args and answers are the typed values
// each screen declares (see the screens' own table of them); the navigator only carries them.
using ScreenResult = std::optional<QVariant>;

class Navigator {
public:
    virtual ~Navigator() = default;
    // Pushes a screen and resumes with the value it closed with.
    virtual QCoro::Task<ScreenResult> push(ScreenId id, QVariant args = {}) = 0;
    // Replaces the top screen; the caller gets nothing back.
    virtual void replace(ScreenId id, QVariant args = {}) = 0;
    // Replaces the whole stack, so that going back leaves the application.
    virtual void replaceAll(ScreenId id, QVariant args = {}) = 0;
    // Closes the top screen with an answer (nullopt = back).
    virtual void pop(ScreenResult value = std::nullopt) = 0;
};

// Test double: records every move; `answers` feeds the pushes in order.
class RecordingNavigator final : public Navigator {
public:
    enum class Move { Push, Replace, ReplaceAll, Pop };
    struct Step {
        Move move;
        ScreenId id = ScreenId::Start;
        QVariant args;
        ScreenResult value;
    };
    QCoro::Task<ScreenResult> push(ScreenId id, QVariant args = {}) override;
    void replace(ScreenId id, QVariant args = {}) override;
    void replaceAll(ScreenId id, QVariant args = {}) override;
    void pop(ScreenResult value = std::nullopt) override;

    QList<Step> steps;
    QList<ScreenResult> answers;
};

} // namespace tovira
