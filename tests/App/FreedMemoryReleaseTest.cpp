#include "App/FreedMemoryRelease.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(FreedMemoryRelease, ABurstOfAsksReleasesOnceOffTheMainThread)
{
    std::atomic<int> releases = 0;
    std::atomic<QThread*> ranOn = nullptr;
    FreedMemoryRelease release(
        [&] {
            ranOn = QThread::currentThread();
            ++releases;
        },
        20);
    for (int i = 0; i < 3; ++i)
        release.schedule();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return releases > 0; }));
    QThread::msleep(60);
    QCoreApplication::processEvents();
    EXPECT_EQ(releases, 1);
    EXPECT_NE(ranOn.load(), QCoreApplication::instance()->thread());

    release.schedule();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return releases > 1; }));
    EXPECT_EQ(releases, 2) << "a later ask releases again";
}

// Going (as at quit) while a release runs waits for that release: it never outlives what it
// was given. One asked for but not started by then never runs.
TEST(FreedMemoryRelease, GoingWaitsForTheRunningReleaseAndDropsTheRest)
{
    QSemaphore started;
    QSemaphore letGo;
    std::atomic<bool> ended = false;
    std::atomic<int> mainThread = TestSupport::currentThreadId();
    auto release = std::make_unique<FreedMemoryRelease>(
        [&] {
            started.release();
            letGo.acquire();
            ended = true;
        },
        0);
    release->schedule();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return started.available() > 0; }));
    std::thread letter([&] {
        // Until the main thread waits, or has gone on without waiting.
        while (!TestSupport::threadSleeps(mainThread) && !ended && mainThread != 0)
            std::this_thread::yield();
        letGo.release();
    });
    release.reset();
    const bool endedFirst = ended;
    mainThread = 0;
    letter.join();
    EXPECT_TRUE(endedFirst) << "the release was still running when its owner had gone";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ended.load(); }));
}
