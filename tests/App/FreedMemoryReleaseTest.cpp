#include "App/FreedMemoryRelease.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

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
