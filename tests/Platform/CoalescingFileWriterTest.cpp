#include "Platform/CoalescingFileWriter.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using AtomicFileWriter::Step;

// A disk that takes no bytes until it is let go (or ten seconds have passed).
class StalledDisk {
public:
    StalledDisk()
    {
        AtomicFileWriter::setStepHookForTesting([this](Step step) {
            if (step == Step::place)
                ++placed;
            if (step != Step::write)
                return 0;
            std::unique_lock lock(m_mutex);
            ++stalledWrites;
            m_changed.notify_all();
            if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; }))
                timedOut = true;
            return 0;
        });
    }
    ~StalledDisk() { AtomicFileWriter::setStepHookForTesting({}); }

    bool waitForAStalledWrite()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return stalledWrites > 0; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    std::atomic<int> placed{0};
    std::atomic<bool> timedOut{false};
    int stalledWrites = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

TEST(CoalescingFileWriter, AStalledDiskNeverHoldsUpTheCallerAndLaterChangesFoldIntoOneWrite)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("index.json"));
    std::atomic<int> reports{0};
    StalledDisk disk;
    {
        CoalescingFileWriter writer(path, [&](const AtomicFileWriter::Result& result) {
            EXPECT_TRUE(result.path) << qPrintable(result.error);
            ++reports;
        });
        writer.schedule([] { return QByteArray("first"); });
        ASSERT_TRUE(disk.waitForAStalledWrite());
        // The caller goes on while the disk holds the first write.
        for (const char* next : {"second", "third", "fourth"})
            writer.schedule([next] { return QByteArray(next); });
        disk.release();
        writer.flush();
        EXPECT_FALSE(disk.timedOut);
        EXPECT_EQ(TestSupport::readFile(path), "fourth");
        EXPECT_EQ(disk.placed.load(), 2) << "the first write, then one for all that came meanwhile";
        EXPECT_EQ(reports.load(), 2);

        writer.schedule([] { return QByteArray("last"); });
    } // the writer finishes what was scheduled before it goes
    EXPECT_EQ(TestSupport::readFile(path), "last");
}

} // namespace
