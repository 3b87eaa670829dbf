#pragma once
#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>
#include <type_traits>

namespace tovira {

namespace detail {

template <typename Result>
QCoro::Task<Result> resultOf(QFuture<void> future, std::shared_ptr<std::optional<Result>> result) {
    co_await future;
    co_return std::move(**result);
}

} // namespace detail

// Runs `work` on Qt's global thread pool and resumes the awaiting coroutine on its own thread
// with the result, moved rather than copied (QFuture hands results out by copy). `work` must not
// touch anything the UI thread uses. Not a coroutine itself: the work starts at once and the
// closure never lives in a coroutine frame.
template <typename Work> QCoro::Task<std::invoke_result_t<Work &>> offThread(Work work) {
    using Result = std::invoke_result_t<Work &>;
    auto result = std::make_shared<std::optional<Result>>();
    QFuture<void> future =
        QtConcurrent::run([result, work = std::move(work)]() mutable { result->emplace(work()); });
    return detail::resultOf<Result>(std::move(future), std::move(result));
}

} // namespace tovira
