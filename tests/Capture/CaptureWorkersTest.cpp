/*
 * Checks the task sets that run capture work on a shared thread pool: order, closing, and progress
 * when tasks depend on each other. Promises serve as gates that hold a task at a known point, and
 * bounded waits turn a stall into a failed test. The last test puts real PNG encodings through the
 * pool and decodes them again to prove that the pixels survive.
 */
#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageDecoder.h"
#include "Capture/Imaging/PngWriter.h"

#include "common/TestSupport.h"

#include <QImage>
#include <QPromise>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int generous = 30000;

template <typename T>
bool finishes(const QFuture<T>& future)
{
    return TestSupport::waitUntil([&] { return future.isFinished(); }, generous);
}

TEST(CaptureWorkers, SerialWorkRunsOneAtATimeInOrderOffTheCallersThread)
{
    CaptureWorkers::Tasks tasks(CaptureWorkers::Tasks::Order::serial);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false, onCaller = false;
    const std::thread::id caller = std::this_thread::get_id();
    QFuture<int> last;
    for (int i = 0; i < 20; ++i) {
        last = tasks.run([&, i] {
            // fetch_add gives the count before the addition, so anything but 0 means another task
            // is still between its first and last step.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (std::this_thread::get_id() == caller)
                onCaller = true;
            // Holds each task open for a moment, so that an overlap would have time to show.
            std::this_thread::sleep_for(1ms);
            {
                // Needed even for serial work: should tasks overlap, the vector must stay intact
                // for the comparison to report it.
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            running.fetch_sub(1);
            return i;
        });
    }
    ASSERT_TRUE(finishes(last));
    tasks.wait();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[std::size_t(i)] = i;
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
    EXPECT_EQ(last.result(), 19);
}

TEST(CaptureWorkers, ClosedTasksTakeNothingNewAndFinishWhatTheyHad)
{
    auto tasks = std::make_unique<CaptureWorkers::Tasks>();
    QPromise<void> gate;
    // The gate keeps the first task unfinished, so that pending() is certain to be 1 below.
    gate.start();
    const QFuture<void> opened = gate.future();
    std::atomic<bool> ran = false;
    const QFuture<void> started = tasks->run([&] {
        // waitForFinished is not a const member and opened is const, so it is called on a copy,
        // which shares the same state.
        QFuture<void>(opened).waitForFinished();
        ran = true;
    });
    tasks->close();
    // Refused work gives a cancelled future and is not added to pending().
    const QFuture<int> refused = tasks->run([] { return 1; });
    EXPECT_TRUE(refused.isCanceled()) << "no work starts once closed";
    EXPECT_EQ(tasks->pending(), 1);
    // The gate must open before the set is destroyed: the destructor waits for the task, and the
    // task waits for the gate.
    gate.finish();
    tasks.reset(); // waits for the work it had
    EXPECT_TRUE(ran);
    EXPECT_TRUE(started.isFinished());
}

TEST(CaptureWorkers, WorkThatWaitsForLaterWorkNeverStallsTheSet)
{
    // Every worker waits for work started after it: lent threads let that work run.
    CaptureWorkers::Tasks tasks;
    const int workers = CaptureWorkers::pool().maxThreadCount();
    std::vector<QFuture<int>> waiters;
    // Two more waiters than threads: with 4 workers, 6 tasks wait. If waiting kept its thread, all
    // 4 would be blocked and the tasks that release them could never start.
    std::vector<std::shared_ptr<QPromise<int>>> later(std::size_t(workers + 2));
    std::vector<QFuture<int>> laterFutures;
    for (auto& p : later) {
        // QPromise cannot be copied; the shared pointer lets this list and the task below hold the
        // same one.
        p = std::make_shared<QPromise<int>>();
        p->start();
        laterFutures.push_back(p->future());
    }
    for (int i = 0; i < workers + 2; ++i) {
        waiters.push_back(tasks.run([awaited = laterFutures[std::size_t(i)]] {
            CaptureWorkers::waitFor(awaited);
            return awaited.result() + 1;
        }));
    }
    for (int i = 0; i < workers + 2; ++i) {
        // Task i releases waiter i with the value i, and the waiter returns i + 1, so a mixed-up
        // pairing would show in the result.
        tasks.run([p = later[std::size_t(i)], i] {
            p->addResult(i);
            p->finish();
        });
    }
    for (int i = 0; i < workers + 2; ++i) {
        ASSERT_TRUE(finishes(waiters[std::size_t(i)])) << i;
        EXPECT_EQ(waiters[std::size_t(i)].result(), i + 1);
    }
}

TEST(CaptureWorkers, AsManyEncodingsAsWorkersAtOnceEachFinish)
{
    // Each encoding takes bands of its own when no worker is free for them.
    QImage image(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    CaptureWorkers::Tasks tasks;
    std::vector<QFuture<std::optional<QByteArray>>> encodings;
    // One more encoding than threads, so the pool is full of encodings that would each like
    // helpers.
    for (int i = 0; i < CaptureWorkers::pool().maxThreadCount() + 1; ++i)
        encodings.push_back(tasks.run([image] { return PngWriter::encode(image); }));
    for (const auto& encoding : encodings) {
        ASSERT_TRUE(finishes(encoding));
        ASSERT_TRUE(encoding.result());
        const auto back = ImageDecoder::decode(*encoding.result());
        ASSERT_TRUE(back);
        // The decoder may choose another pixel format, so the result is brought to the source's
        // format before comparing.
        EXPECT_EQ(back->convertToFormat(QImage::Format_RGB32), image);
    }
}

} // namespace
