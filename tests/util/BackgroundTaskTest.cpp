#include "util/BackgroundTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

namespace orvinel {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundTaskTest, TheResultOrWhatTheWorkRaisedComesBack)
{
    const auto caller = std::this_thread::get_id();
    BackgroundTask<std::thread::id> where([] { return std::this_thread::get_id(); });
    EXPECT_NE(where.Get(), caller) << "the work runs off the caller's thread";

    BackgroundTask<std::string> text([](const std::stop_token&) { return std::string("done"); });
    EXPECT_TRUE(text.WaitFor(5s));
    EXPECT_EQ(text.Get(), "done");

    BackgroundTask<void> failing([] { throw std::runtime_error("failed"); });
    EXPECT_THROW(failing.Get(), std::runtime_error);
}

// Work that runs on is waited for until a deadline or for a time, and no
// longer; it ends once let go.
TEST(BackgroundTaskTest, WaitingEndsAtItsDeadline)
{
    std::atomic<bool> go{false};
    BackgroundTask<int> task([&] {
        while (!go)
            std::this_thread::sleep_for(1ms);
        return 7;
    });
    EXPECT_FALSE(task.WaitFor(20ms));
    EXPECT_FALSE(task.WaitUntil(std::chrono::steady_clock::now() + 20ms));
    go = true;
    EXPECT_TRUE(task.WaitFor(5s));
    EXPECT_EQ(task.Get(), 7);
}

// Destroyed, a task asks its work to stop and waits for it: what the work
// refers to is still there while it runs.
TEST(BackgroundTaskTest, DestroyingATaskStopsItsWorkAndWaitsForIt)
{
    std::atomic<int> checks{0};
    bool ended = false;
    {
        BackgroundTask<void> task([&](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                ++checks;
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(20ms);
            ended = true;
        });
        while (checks == 0)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ended);
}

// Stopped, the work is asked to stop and waited for; what it would have
// given back is dropped.
TEST(BackgroundTaskTest, StopEndsTheWorkBeforeItReturns)
{
    std::atomic<bool> started{false};
    bool ended = false;
    BackgroundTask<int> task([&](const std::stop_token& stop) {
        started = true;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
        ended = true;
        return 1;
    });
    while (!started)
        std::this_thread::sleep_for(1ms);
    task.Stop();
    EXPECT_TRUE(ended);
    task.Stop();  // once stopped, nothing more to do
}

// Left behind, the work is asked to stop and ends on its own, holding what
// it owns; the caller goes on at once.
TEST(BackgroundTaskTest, DetachedWorkStopsAtItsNextCheck)
{
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    std::atomic<bool> started{false};
    {
        BackgroundTask<int> task([owned = std::move(owned), &started](const std::stop_token& stop) {
            started = true;
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            return *owned;
        });
        while (!started)
            std::this_thread::sleep_for(1ms);
        EXPECT_FALSE(task.WaitFor(10ms));
        const auto before = std::chrono::steady_clock::now();
        task.Detach();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    }
    for (int i = 0; i < 5000 && !watch.expired(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(watch.expired()) << "the work ended and let go of what it owned";
}

}  // namespace
}  // namespace orvinel
