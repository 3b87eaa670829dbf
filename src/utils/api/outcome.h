#pragma once
#include <QString>
#include <optional>
#include <utility>

namespace tovira {

// What one operation gave: its value, or nothing and why. The reason travels with the result, so it
// stays the right one while other requests run beside this one (the client's err() holds only the
// latest).
//
// The reason, when there is no value:
// - back-office operations: the last-error text of this request, as ToviraAPI::err() reads right
//   after it: "no response", "api: " + the refusal's message; "" for an answer that was not a JSON
//   object, a host that could not be reached or a record that could not be read (the console says
//   which);
// - the stock service, which has no last-error text: what went wrong, in a few words.
// With a value, the reason is "".
template <typename T> struct Outcome {
    std::optional<T> value;
    QString reason = QString();

    static Outcome failed(QString why) { return Outcome{std::nullopt, std::move(why)}; }

    bool has_value() const { return value.has_value(); }
    explicit operator bool() const { return value.has_value(); }
    T &operator*() & { return *value; }
    const T &operator*() const & { return *value; }
    T &&operator*() && { return std::move(*value); }
    T *operator->() { return &*value; }
    const T *operator->() const { return &*value; }
};

// An operation that gives no value: whether it was done, and why not.
template <> struct Outcome<void> {
    bool done = false;
    QString reason = QString();

    explicit operator bool() const { return done; }
};

} // namespace tovira
