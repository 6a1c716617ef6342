#pragma once

#include <chrono>
#include <exception>
#include <future>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace orvinel {

// Work done off the window's thread: the one way the program does that (a
// regular expression's search, the locator map's pieces, the copy of unsaved
// code). The work runs on a thread of its own and may take a stop token, to
// check where it can end early; its result, or what it raised, comes back
// through Get().
//
// Stop(), and destroying a task, ask its work to stop and wait for it to end,
// so that what the work refers to outlives it: a search reads the caller's
// text and checks its stop token between windows of it, so it ends within a
// window's time. Work that cannot be stopped and that nobody waits for any
// more (compiling a regular expression) is left with Detach(): asked to
// stop, it ends on its own, and so must own all it reads.
//
// A thread of its own rather than one of a pool: work left to end on its own
// would keep a pool's thread (one of two on a two-core machine) from the map
// and the copies of unsaved code meanwhile. A thread costs tens of
// microseconds to start, nothing beside the searches it runs.
template <class T>
class BackgroundTask {
public:
    BackgroundTask() = default;
    // Starts work(stopToken), or work() for work that never stops early.
    template <class Work>
    explicit BackgroundTask(Work work)
    {
        std::promise<T> promise;
        result_ = promise.get_future();
        thread_ = std::jthread([work = std::move(work), promise = std::move(promise)](std::stop_token stop) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    Call(work, stop);
                    promise.set_value();
                } else {
                    promise.set_value(Call(work, stop));
                }
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        });
    }
    BackgroundTask(BackgroundTask&&) noexcept = default;
    BackgroundTask& operator=(BackgroundTask&&) noexcept = default;
    ~BackgroundTask() = default;  // the thread is asked to stop and joined

    // Whether the work has ended, waiting for it until deadline or for time.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) const
    {
        return result_.wait_until(deadline) == std::future_status::ready;
    }
    template <class Rep, class Period>
    bool WaitFor(std::chrono::duration<Rep, Period> time) const
    {
        return result_.wait_for(time) == std::future_status::ready;
    }
    // Waits for the work to end and hands back its result, or raises what it
    // raised. Once only.
    T Get() { return result_.get(); }
    // Asks the work to stop and waits for it to end; its result, or what it
    // raised, is dropped.
    void Stop()
    {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
    }
    // Asks the work to stop and no longer waits for its thread.
    void Detach()
    {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.detach();
        }
    }

private:
    template <class Work>
    static decltype(auto) Call(Work& work, const std::stop_token& stop)
    {
        if constexpr (std::is_invocable_v<Work&, const std::stop_token&>)
            return work(stop);
        else
            return work();
    }

    std::future<T> result_;
    std::jthread thread_;  // after result_: joined before the result goes
};

}  // namespace orvinel
