/*
 * Checks a scope whose wrap() turns a callable into one that runs while the scope is open and does
 * nothing after close(). Wrapped work counts as pending until it has run or its wrapper is
 * destroyed, and the idle waits look at that count. close() instead waits only for work already
 * running on other threads.
 */
#include "Platform/TaskScope.h"

#include "common/TestSupport.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using Platform::TaskScope;
using namespace std::chrono_literals;

namespace {

TEST(TaskScope, WorkRunsWhileOpenAndDoesNothingOnceClosed)
{
    TaskScope scope;
    int ran = 0;
    auto count = scope.wrap([&] { ++ran; });
    auto answer = scope.wrap([] { return std::optional<int>(42); });
    count();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(answer(), 42);

    // Wrapped while open but called after closing: what counts is the state at the call.
    auto late = scope.wrap([&] { ++ran; });
    scope.close();
    EXPECT_TRUE(scope.isClosed());
    late();
    count();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(answer(), std::nullopt) << "a value-giving work gives its default";
    EXPECT_TRUE(scope.waitForIdle(TaskScope::Clock::now())) << "run or dropped, none is left";
}

// Closing returns only once the work running on other threads has ended; work that closes its
// own scope waits for the others alone.
TEST(TaskScope, ClosingWaitsForTheRunningWorkButNotForItself)
{
    auto scope = std::make_unique<TaskScope>();
    QSemaphore started;
    QSemaphore letGo;
    std::atomic<bool> ended = false;
    std::thread worker(scope->wrap([&] {
        started.release();
        letGo.acquire();
        ended = true;
    }));
    // The work must be running before close() is called; otherwise it would be dropped and ended
    // would stay false.
    ASSERT_TRUE(started.tryAcquire(1, 30000));
    const int closer = TestSupport::currentThreadId();
    std::thread letter([&] {
        // Holds the work back until the closing thread sleeps, which shows that close() really
        // blocks on it.
        while (!TestSupport::threadSleeps(closer) && !ended)
            std::this_thread::yield();
        letGo.release();
    });
    scope->close();
    EXPECT_TRUE(ended.load());
    worker.join();
    letter.join();

    TaskScope own;
    // If close() waited for its own caller too, this thread would never end and the join would
    // hang.
    std::thread selfClosing(own.wrap([&] { own.close(); }));
    selfClosing.join();
    EXPECT_TRUE(own.isClosed());
}

TEST(TaskScope, WaitingForIdleCountsWorkNotYetRun)
{
    TaskScope scope;
    // The optional lets the wrapper be destroyed below without being run.
    std::optional<std::function<void()>> pending = scope.wrap([] {});
    EXPECT_FALSE(scope.waitForIdle(TaskScope::Clock::now() + 20ms));
    std::thread later([&] { (*pending)(); });
    EXPECT_TRUE(scope.waitForIdle(TaskScope::Clock::now() + 30s));
    later.join();

    pending = scope.wrap([] {});
    pending.reset(); // dropped unrun
    // A deadline of now leaves no time to wait, so the count must already be zero.
    EXPECT_TRUE(scope.waitForIdle(TaskScope::Clock::now()));
}

// Waiting unless stalled sees a queue through however long it is while its work keeps ending,
// and gives up on one whose work has stopped.
TEST(TaskScope, AWaitUnlessStalledSeesThroughAQueueThatGetsOnButNotOneThatStops)
{
    TaskScope scope;
    std::vector<std::function<void()>> queue;
    std::atomic<int> ran = 0;
    for (int i = 0; i < 8; ++i)
        queue.push_back(scope.wrap([&] {
            // Eight pieces take about 2400 ms in all, beyond the 1500 ms stall limit, yet one ends
            // roughly every 300 ms, so the wait must not give up.
            std::this_thread::sleep_for(300ms); // a piece of work that takes a while
            ++ran;
        }));
    std::thread worker([&] {
        for (const std::function<void()>& work : queue)
            work();
    });
    const TaskScope::Clock::time_point start = TaskScope::Clock::now();
    EXPECT_TRUE(scope.waitForIdleUnlessStalled(1500ms));
    EXPECT_EQ(ran.load(), 8);
    EXPECT_GT(TaskScope::Clock::now() - start, 1500ms) << "the whole queue took longer than the stall";
    worker.join();

    QSemaphore letGo;
    std::thread hung(scope.wrap([&] { letGo.acquire(); }));
    // Nothing ends within 50 ms, so the wait gives up while the work is still blocked.
    EXPECT_FALSE(scope.waitForIdleUnlessStalled(50ms));
    // Frees the blocked work so that its thread can be joined.
    letGo.release();
    hung.join();
}

} // namespace
