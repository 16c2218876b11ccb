/*
 * Checks the queue from outside by handing it closures that log a number into a shared Ran and
 * comparing the log with the expected order. The closures run on another thread than the test, so
 * the log is kept under a mutex and the tests poll for progress before they judge. Ordering,
 * delays, cancelling and destruction are each told from which numbers appear and in what sequence.
 */
#include "Capture/SerialQueue.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What ran, in the order it ran, from whichever thread.
struct Ran {
    std::mutex mutex;
    std::vector<int> order;
    void add(int n)
    {
        std::lock_guard lock(mutex);
        order.push_back(n);
    }
    std::vector<int> snapshot()
    {
        std::lock_guard lock(mutex);
        return order;
    }
    bool waitFor(std::size_t count)
    {
        // Waits for at least count entries, so one entry too many passes here and is caught by the
        // comparison that follows.
        return TestSupport::waitUntil([&] { return snapshot().size() >= count; });
    }
};

TEST(SerialQueue, RunsWorkOneAtATimeInOrderOffTheCallersThread)
{
    SerialQueue queue;
    Ran ran;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false, onCaller = false;
    const std::thread::id caller = std::this_thread::get_id();
    for (int i = 0; i < 20; ++i) {
        queue.async([&, i] {
            // fetch_add returns the value before the addition, so anything but 0 means another
            // item is between its own add and subtract.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (std::this_thread::get_id() == caller)
                onCaller = true;
            std::this_thread::sleep_for(1ms);
            ran.add(i);
            running.fetch_sub(1);
        });
    }
    ASSERT_TRUE(ran.waitFor(20));
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[i] = i;
    EXPECT_EQ(ran.snapshot(), expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
}

TEST(SerialQueue, DelayedWorkWaitsItsTurnAndLetsLaterDueWorkPass)
{
    SerialQueue queue;
    Ran ran;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration delayedAfter{};
    queue.asyncAfter(120ms, [&] {
        // Written before add, whose mutex then makes this plain variable visible to the test
        // thread once it has seen the entry.
        delayedAfter = std::chrono::steady_clock::now() - start;
        ran.add(1);
    });
    queue.asyncAfter(40ms, [&] { ran.add(2); });
    queue.async([&] { ran.add(3); });
    ASSERT_TRUE(ran.waitFor(3));
    EXPECT_EQ(ran.snapshot(), (std::vector{3, 2, 1}));
    EXPECT_GE(delayedAfter, 120ms) << "never before its delay";
}

TEST(SerialQueue, CancelledWorkNeverRunsAndUnknownIdsAreHarmless)
{
    SerialQueue queue;
    Ran ran;
    const TaskQueue::Id cancelled = queue.asyncAfter(30ms, [&] { ran.add(1); });
    // Due after the cancelled item, so once 2 is logged the moment for 1 has passed as well.
    queue.asyncAfter(60ms, [&] { ran.add(2); });
    queue.cancel(cancelled);
    queue.cancel(cancelled);
    queue.cancel(999999);
    ASSERT_TRUE(ran.waitFor(1));
    EXPECT_EQ(ran.snapshot(), std::vector{2});

    // An id whose work has already run is harmless to cancel too.
    const TaskQueue::Id done = queue.asyncAfter(0ms, [&] { ran.add(3); });
    ASSERT_TRUE(ran.waitFor(2));
    queue.cancel(done);
    EXPECT_EQ(ran.snapshot(), (std::vector{2, 3}));
}

TEST(SerialQueue, DestroyingItFinishesTheRunningWorkAndDropsThePending)
{
    // Declared outside the inner scope so that they outlive the queue, whose destructor runs at
    // that scope's end.
    Ran ran;
    std::atomic<bool> started = false;
    {
        SerialQueue queue;
        queue.async([&] {
            started = true;
            std::this_thread::sleep_for(50ms);
            ran.add(1);
        });
        queue.async([&] { ran.add(2); });
        queue.asyncAfter(10s, [&] { ran.add(3); });
        // Without this wait the queue could be destroyed before its first item starts, and that
        // item would be dropped with the others.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return started.load(); }));
    }
    // The running one ends; neither the one queued behind it nor the delayed one starts.
    EXPECT_EQ(ran.snapshot(), std::vector{1});
}

} // namespace
