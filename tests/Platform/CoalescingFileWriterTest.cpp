/*
 * Drives a writer that takes a file's contents as callables and saves them off the caller's
 * thread, folding changes made during a write into the next one. The tests steer it through the
 * step hook of AtomicFileWriter, which can hold a write back or make it fail with an error number.
 * The hook is one shared setting, so each test clears it again before it ends. Results are read
 * from the file after flush, after a wait or after the writer's scope ends.
 */
#include "Platform/CoalescingFileWriter.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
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
        // The hook captures this, so the destructor has to take it out again. Returning 0 lets the
        // step go ahead; other tests return ENOSPC to make it fail.
        AtomicFileWriter::setStepHookForTesting([this](Step step) {
            if (step == Step::place)
                ++placed;
            if (step != Step::write)
                return 0;
            std::unique_lock lock(m_mutex);
            // Counted under the mutex and then announced, so waitForAStalledWrite cannot miss it.
            // Once m_released is set it stays set, and later writes pass without a wait.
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

    // Atomic because the hook counts it without the mutex, while stalledWrites is a plain int that
    // is guarded by m_mutex.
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
    // Declared before the writer so that it outlives it: the writer's destructor still writes
    // "last" through this hook.
    StalledDisk disk;
    {
        CoalescingFileWriter writer(path, [&](const AtomicFileWriter::Result& result) {
            EXPECT_TRUE(result.path) << qPrintable(result.error);
            ++reports;
        });
        writer.schedule([] { return QByteArray("first"); });
        // Without this wait the writer might not have started on "first", and all four changes
        // could fold into one write, making placed 1 instead of 2.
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

// Work that waits for a write (files the new contents no longer name) runs only once a write
// carrying those contents, or newer ones, has worked: after a failed write the file on disk
// still names them, and the work waits for the next write that works.
TEST(CoalescingFileWriter, WorkAfterAWriteWaitsForTheWriteThatCarriesItsContents)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("index.json"));
    std::mutex mutex;
    QList<QByteArray> fileWhenRun;
    // Notes what the file holds at the moment the work runs. The mutex is there because the work
    // may run on another thread than the test's checks.
    const auto after = [&] {
        std::lock_guard lock(mutex);
        fileWhenRun.append(TestSupport::readFile(path));
    };
    {
        StalledDisk disk;
        CoalescingFileWriter writer(path, {});
        writer.schedule([] { return QByteArray("first"); }, after);
        ASSERT_TRUE(disk.waitForAStalledWrite());
        writer.schedule([] { return QByteArray("second"); }, after);
        writer.schedule([] { return QByteArray("third"); }, after);
        {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(fileWhenRun.isEmpty()) << "ran while its write was held";
        }
        disk.release();
        writer.flush();
        // "second" was replaced before it was written, so its work runs with that of "third" and
        // both find "third" in the file.
        EXPECT_EQ(fileWhenRun, (QList<QByteArray>{"first", "third", "third"}));
    }
    fileWhenRun.clear();
    CoalescingFileWriter writer(path, {});
    // An hour keeps the writer's own retry out of this test, so only the calls below can cause a
    // write.
    writer.setRetryDelay(std::chrono::hours(1));
    AtomicFileWriter::setStepHookForTesting([](Step step) { return step == Step::write ? ENOSPC : 0; });
    writer.schedule([] { return QByteArray("lost"); }, after);
    writer.flush();
    AtomicFileWriter::setStepHookForTesting({});
    EXPECT_EQ(TestSupport::readFile(path), "third");
    EXPECT_TRUE(fileWhenRun.isEmpty()) << "ran after a failed write, while the file still names what it named";
    writer.schedule([] { return QByteArray("back"); });
    writer.flush();
    // "back" brings no work of its own; the single entry is the work of "lost", carried over to
    // the write that succeeded.
    EXPECT_EQ(fileWhenRun, QList<QByteArray>{"back"}) << "once a write of newer contents worked";
}

// A write that failed (a full disk) is tried again until one works: at once with the next
// change, on its own after a while, at flush and when the writer goes. Its work runs once.
TEST(CoalescingFileWriter, AFailedWriteIsTriedAgainUntilOneWorks)
{
    enum class Then { nextChange, later, flush, end };
    const struct {
        const char* name;
        Then then;
        QByteArray written;
    } cases[] = {{"the next change", Then::nextChange, "newer"},
                 {"a while later", Then::later, "kept"},
                 {"flush", Then::flush, "kept"},
                 {"the writer's end", Then::end, "kept"}};
    std::atomic<bool> full = false;
    // One hook serves all four cases and reads the flag at each step, so setting full to false is
    // what gives the disk room again.
    AtomicFileWriter::setStepHookForTesting([&](Step step) { return step == Step::write && full ? ENOSPC : 0; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("index.json"));
        std::atomic<int> failures = 0, ran = 0;
        {
            CoalescingFileWriter writer(path, [&](const AtomicFileWriter::Result& result) { failures += !result.path; });
            // Only the "later" case may recover by its timer. In the others an hour's delay proves
            // that the named trigger caused the write.
            writer.setRetryDelay(c.then == Then::later ? std::chrono::milliseconds(50) : std::chrono::hours(1));
            full = true;
            writer.schedule([] { return QByteArray("kept"); }, [&] { ++ran; });
            writer.flush();
            // At least two, not exactly two, because the 50 ms timer may add failed tries in the
            // "later" case.
            EXPECT_GE(failures.load(), 2) << "the write and one more try at flush";
            EXPECT_FALSE(QFile::exists(path));
            full = false;
            switch (c.then) {
            case Then::nextChange:
                writer.schedule([] { return QByteArray("newer"); });
                writer.flush();
                break;
            case Then::later:
                EXPECT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(path); }, 30000));
                break;
            case Then::flush:
                writer.flush();
                break;
            // Nothing to call here: leaving the scope destroys the writer, which makes the last
            // try. The file is therefore read after the block.
            case Then::end:
                break;
            }
        }
        EXPECT_EQ(TestSupport::readFile(path), c.written);
        EXPECT_EQ(ran.load(), 1);
    }
    AtomicFileWriter::setStepHookForTesting({});
}

} // namespace
