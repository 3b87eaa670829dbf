#pragma once
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace tovira {

// An answer that arrives later, from the user interface: a pushed screen closing, a dialog being
// answered. One coroutine awaits it; whoever holds a copy gives it once. Giving resumes the
// waiter at once, so give it only when the caller may safely run on.
template <typename T> class QuickAnswer {
public:
    QuickAnswer()
        : m_state(std::make_shared<State>()) {}

    bool given() const { return m_state->value.has_value(); }

    // Later calls are ignored: a screen answers once, however it was closed.
    void give(T value) const {
        if (given())
            return;
        m_state->value.emplace(std::move(value));
        if (auto waiter = std::exchange(m_state->waiter, nullptr))
            waiter.resume();
    }

    bool await_ready() const noexcept { return given(); }
    void await_suspend(std::coroutine_handle<> waiter) const noexcept { m_state->waiter = waiter; }
    T await_resume() const { return *m_state->value; }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

} // namespace tovira
