/*
 * Drives the capture sounds from a user setting to a fake output, with time and queued work under
 * the test's control. A request picks a cue from the files that load. If the output is running it
 * plays on the spot; otherwise the queue first starts the output, which stops after 90 idle
 * seconds. The fixture installs its engine as the one CaptureEffects uses, so tests can enter at
 * either level, and must run the queue before a first sound can be seen. The last test uses a real
 * serial queue and a second thread to check destruction during work.
 */
#include "Capture/CaptureEffects.h"
#include "Capture/CaptureTrace.h"
#include "Capture/SerialQueue.h"
#include "Capture/SoundEngine.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeSoundOutput.h"
#include "Platform/Services.h"
#include "Platform/SoundOutput.h"
#include "common/TestSupport.h"

#include <QSemaphore>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>
#include <thread>

using namespace std::chrono_literals;
using Cue = SoundEngine::Cue;

namespace {

// Runs queued work only when told, on a clock the test moves.
class ManualQueue : public TaskQueue {
public:
    void async(std::function<void()> work) override { m_immediate.push_back(std::move(work)); }
    Id asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        // Ordered by due time and then by id, so work due at the same moment runs in the order it
        // was scheduled. The id also keeps keys unique; without it a second entry for the same
        // time would be dropped by emplace.
        m_timed.emplace(std::pair(now + delay, m_next), std::move(work));
        return m_next++;
    }
    void cancel(Id id) override
    {
        // The id is the second half of the key, so the entries have to be scanned. An id that has
        // already run or was cancelled matches nothing.
        std::erase_if(m_timed, [id](const auto& entry) { return entry.first.second == id; });
    }
    void runImmediate()
    {
        // Checked again after each piece of work, so work queued by running work is run in the
        // same call.
        while (!m_immediate.empty()) {
            auto work = std::move(m_immediate.front());
            // Taken off the queue before it runs, as the work may itself push onto it.
            m_immediate.pop_front();
            work();
        }
    }
    // Runs the delayed work due by then (not the immediate work).
    void advanceTo(std::chrono::milliseconds t)
    {
        while (!m_timed.empty() && m_timed.begin()->first.first <= t) {
            // The clock stands at the due time while the work runs, so a delay armed from inside
            // counts from there: work due at 90 s that asks for another 90 s lands on 180 s, even
            // in a single jump to 200 s. The entry is erased before the call because the work may
            // add or cancel entries.
            now = m_timed.begin()->first.first;
            auto work = std::move(m_timed.begin()->second);
            m_timed.erase(m_timed.begin());
            work();
        }
        // Nothing stops the clock from going back, so callers pass times that do not decrease.
        now = t;
    }

    std::chrono::milliseconds now{0};

private:
    std::deque<std::function<void()>> m_immediate;
    std::map<std::pair<std::chrono::milliseconds, Id>, std::function<void()>> m_timed;
    Id m_next = 1;
};

// Plain ints, to compare directly with the list the fake output records.
const int apple = int(Cue::apple), pop = int(Cue::pop), toast = int(Cue::toast);

class CaptureEffectsTest : public testing::Test {
protected:
    // Some tests call this again halfway to get an engine that has not looked at its files yet,
    // with a queue whose clock is back at zero. The output is a shared service and carries over,
    // together with its history of starts and sounds.
    void SetUp() override
    {
        queue = std::make_shared<ManualQueue>();
        engine = std::make_shared<SoundEngine>(
            output(), queue, [] { return SoundEngine::Paths{"/theme/apple.oga", "/own/pop.wav", "/theme/toast.oga"}; },
            [q = queue.get()] { return q->now; });
        CaptureEffects::useEngineForTesting(engine);
    }
    void TearDown() override
    {
        CaptureEffects::useEngineForTesting(nullptr);
        // A sink set by a test refers to a list local to that test, which no longer exists here,
        // so it must not stay installed.
        CaptureTrace::setSinkForTesting({});
        CaptureTrace::resetForTesting();
    }
    static std::shared_ptr<Platform::Fake::FakeSoundOutput> output()
    {
        return Platform::services().find<Platform::Fake::FakeSoundOutput>();
    }
    static void set(const QString& key, const QVariant& value)
    {
        Platform::services().get<Platform::DefaultsStore>().set(key, value);
    }
    QList<int> played() const { return output()->played(); }

    std::shared_ptr<ManualQueue> queue;
    std::shared_ptr<SoundEngine> engine;
};

} // namespace

TEST_F(CaptureEffectsTest, ShutterPlaysTheChosenSoundWithFallbacks)
{
    const struct {
        const char* setting;
        QSet<QString> missing;
        QList<int> expected;
    } cases[] = {
        {"apple", {}, {apple}},
        {"pop", {}, {pop}},
        {"apple", {"/theme/apple.oga"}, {pop}},
        {"unknown", {}, {pop}}, // the store reads unknown values as pop
        {"pop", {"/own/pop.wav"}, {}},
    };
    for (const auto& c : cases) {
        SetUp(); // a fresh bank per case
        output()->setMissing(c.missing);
        // The output's history runs on through the cases, so only what follows this mark belongs
        // to the current one. Apple falls back to pop, but a missing pop is silence, not apple.
        const int before = int(played().size());
        set("captureSound", c.setting);
        CaptureEffects::playShutterIfEnabled();
        queue->runImmediate();
        EXPECT_EQ(played().mid(before), c.expected) << c.setting;
        // Makes the next case's engine start from an output at rest.
        output()->stop();
    }
}

TEST_F(CaptureEffectsTest, NoneIsSilentAndLeavesNoTraceButPreviewStillPlays)
{
    QStringList lines;
    CaptureTrace::resetForTesting();
    CaptureTrace::setSinkForTesting([&](const QString& line) { lines.append(line); });
    set("traceCapture", true);
    CaptureTrace::begin();

    set("captureSound", "none");
    CaptureEffects::playShutterIfEnabled();
    queue->runImmediate();
    EXPECT_TRUE(played().isEmpty());
    // The silent shutter has had its whole turn, queue included, and added no line.
    EXPECT_EQ(lines.size(), 1); // the press only

    CaptureEffects::previewShutter(CaptureSound::apple);
    queue->runImmediate();
    EXPECT_EQ(played(), QList<int>{apple});

    set("captureSound", "pop");
    CaptureEffects::playShutterIfEnabled();
    // Two lines, not three: the preview sounded but was not traced. The shutter's line is there
    // without running the queue.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith("ms  shutter (pop)")) << lines[1].toStdString();
}

TEST_F(CaptureEffectsTest, PrewarmStartsTheOutputOnlyWhenASoundIsOn)
{
    set("captureSound", "none");
    set("playToastSound", false);
    CaptureEffects::prewarm();
    queue->runImmediate();
    // With both sounds off there is nothing to prepare for; switching on the toast alone is enough
    // to start the output below.
    EXPECT_EQ(output()->startCount(), 0);

    set("playToastSound", true);
    CaptureEffects::prewarm();
    queue->runImmediate();
    EXPECT_EQ(output()->startCount(), 1);
    EXPECT_TRUE(output()->isRunning());
    EXPECT_TRUE(played().isEmpty());
}

TEST_F(CaptureEffectsTest, ToastSoundFollowsItsSwitchAndItsFile)
{
    CaptureEffects::playToastIfEnabled(); // on by default
    queue->runImmediate();
    EXPECT_EQ(played(), QList<int>{toast});

    set("playToastSound", false);
    CaptureEffects::playToastIfEnabled();
    queue->runImmediate();
    EXPECT_EQ(played(), QList<int>{toast});

    // The new engine has to look at the files again; the earlier one had already found the
    // toast's.
    SetUp();
    output()->setMissing({"/theme/toast.oga"});
    set("playToastSound", true);
    set("captureSound", "pop");
    CaptureEffects::playToastIfEnabled();
    CaptureEffects::playShutterIfEnabled();
    queue->runImmediate();
    EXPECT_EQ(played(), (QList<int>{toast, pop})); // the first toast of the earlier engine, then the shutter
}

TEST_F(CaptureEffectsTest, WithoutAnyFileNothingEverStarts)
{
    output()->setMissing({"/theme/apple.oga", "/own/pop.wav", "/theme/toast.oga"});
    set("captureSound", "apple");
    CaptureEffects::prewarm();
    CaptureEffects::playShutterIfEnabled();
    CaptureEffects::playToastIfEnabled();
    queue->runImmediate();
    // Prewarming is held to the same rule: without a file that loads, the output is not even
    // started.
    EXPECT_EQ(output()->startCount(), 0);
    EXPECT_TRUE(played().isEmpty());
}

TEST_F(CaptureEffectsTest, RunningOutputPlaysOnTheCallersThreadAtOnce)
{
    engine->play([](SoundEngine& e) { return e.shutterCue(CaptureSound::pop); });
    EXPECT_TRUE(played().isEmpty()); // first start goes through the queue
    queue->runImmediate();
    engine->play([](SoundEngine& e) { return e.shutterCue(CaptureSound::pop); });
    engine->play([](SoundEngine& e) { return e.shutterCue(CaptureSound::pop); });
    // The last two sounded without another run of the queue. What they left queued is run next and
    // must not start the output a second time.
    EXPECT_EQ(played(), (QList<int>{pop, pop, pop}));
    queue->runImmediate();
    EXPECT_EQ(output()->startCount(), 1);
}

TEST_F(CaptureEffectsTest, StopsNinetySecondsAfterTheLastRequest)
{
    // An empty picker is a request without a sound: it starts the output and counts as use, but
    // plays nothing.
    engine->play({});
    queue->runImmediate();
    ASSERT_TRUE(output()->isRunning());

    queue->advanceTo(60s);
    engine->play({});
    queue->runImmediate();
    // The first request's stop was due at 90 s and has passed without effect; the request at 60 s
    // moved it to 60 + 90 = 150 s.
    queue->advanceTo(149s);
    EXPECT_TRUE(output()->isRunning());
    queue->advanceTo(150s);
    EXPECT_FALSE(output()->isRunning());

    // The next request starts it again.
    engine->play([](SoundEngine& e) { return e.toastCue(); });
    queue->runImmediate();
    EXPECT_TRUE(output()->isRunning());
    EXPECT_EQ(output()->startCount(), 2);
    EXPECT_EQ(played(), QList<int>{toast});
}

TEST_F(CaptureEffectsTest, StopThatFindsANewerRequestWaitsAgain)
{
    engine->play({});
    queue->runImmediate(); // idle stop due at 90 s
    queue->advanceTo(80s);
    engine->play({}); // its queued work has not run when the stop comes
    queue->advanceTo(90s);
    // The stop has come due, but the latest request is only 10 s old, so it must leave the output
    // running even though that request's queued work has not run yet.
    EXPECT_TRUE(output()->isRunning());
    queue->runImmediate(); // runs at 90 s: now due at 180 s
    queue->advanceTo(179s);
    EXPECT_TRUE(output()->isRunning());
    queue->advanceTo(180s);
    EXPECT_FALSE(output()->isRunning());
}

TEST_F(CaptureEffectsTest, OutputThatFailsToStartIsTriedAgainNextTime)
{
    output()->setStartFails(true);
    engine->play([](SoundEngine& e) { return e.toastCue(); });
    queue->runImmediate();
    EXPECT_FALSE(output()->isRunning());
    EXPECT_TRUE(played().isEmpty());

    output()->setStartFails(false);
    engine->play([](SoundEngine& e) { return e.toastCue(); });
    queue->runImmediate();
    // Failed starts are counted as well. The toast asked for during the failure is dropped, not
    // played late, so one toast is heard in all.
    EXPECT_EQ(output()->startCount(), 2);
    EXPECT_EQ(played(), QList<int>{toast});
}

// Work the engine left on a queue that outlives it does nothing once the engine is gone: the
// start it asked for and the idle stop it armed alike.
TEST_F(CaptureEffectsTest, WorkLeftOnAQueueDoesNothingOnceTheEngineIsGone)
{
    engine->play({});
    // Both this reference and the fixture's own must go before the engine is destroyed; the
    // fixture still holds the queue with the work on it.
    CaptureEffects::useEngineForTesting(nullptr);
    engine.reset();
    queue->runImmediate();
    EXPECT_EQ(output()->startCount(), 0);

    SetUp();
    engine->play({});
    queue->runImmediate(); // started; the idle stop is due at 90 s
    ASSERT_TRUE(output()->isRunning());
    CaptureEffects::useEngineForTesting(nullptr);
    engine.reset();
    queue->advanceTo(SoundEngine::idleStop);
    EXPECT_TRUE(output()->isRunning()) << "a stop armed by an engine that is gone";
    // The engine that would have stopped the output is gone, so the test does it.
    output()->stop();
}

// At quit the engine goes, and nothing later makes another: a late toast stays silent.
TEST_F(CaptureEffectsTest, AfterShutdownTheEngineIsGoneAndNothingPlays)
{
    // A weak reference shows whether the engine is destroyed without keeping it alive. The
    // fixture's own reference is dropped next, leaving shutdown() to release the last one.
    const std::weak_ptr<SoundEngine> used = engine;
    engine.reset();
    CaptureEffects::shutdown();
    EXPECT_TRUE(used.expired());
    CaptureEffects::playToastIfEnabled();
    CaptureEffects::previewShutter(CaptureSound::pop);
    queue->runImmediate();
    EXPECT_TRUE(played().isEmpty());
    EXPECT_EQ(output()->startCount(), 0);
}

namespace {

// An output whose start holds the engine's queue until the test lets it go.
class HeldStartOutput : public Platform::SoundOutput {
public:
    bool load(int, const QString&) override { return true; }
    bool start() override
    {
        // Tells the test that the queue's thread is inside start(), then blocks that thread until
        // letGo().
        m_started.release();
        m_letGo.acquire();
        m_running = true;
        return true;
    }
    bool isRunning() override { return m_running; }
    void stop() override { m_running = false; }
    void play(int) override {}

    // The limit of 30 seconds turns a start that does not come into a failed test instead of a
    // hang.
    bool waitForStart() { return m_started.tryAcquire(1, 30000); }
    void letGo() { m_letGo.release(); }

private:
    QSemaphore m_started;
    QSemaphore m_letGo;
    // Atomic because the queue's thread sets it while the test's thread reads it.
    std::atomic<bool> m_running = false;
};

} // namespace

// The engine goes (as at quit) while its own queue still runs its work: the work ends with
// the engine whole, and only then does the engine go.
TEST(SoundEngineQuit, GoingWhileItsQueueRunsItsWorkWaitsForThatWork)
{
    auto output = std::make_shared<HeldStartOutput>();
    auto engine = std::make_unique<SoundEngine>(
        output, std::make_shared<SerialQueue>(), [] { return SoundEngine::Paths{"/theme/apple.oga", "/own/pop.wav", "/theme/toast.oga"}; },
        &SoundEngine::steadyNow);
    engine->play({});
    ASSERT_TRUE(output->waitForStart());

    std::atomic<int> destroyer = 0;
    std::atomic<bool> gone = false;
    std::thread quit([&] {
        // Published before the reset, which is expected to block, so the test can watch this
        // thread fall asleep.
        destroyer = TestSupport::currentThreadId();
        engine.reset();
        gone = true;
    });
    // Let the start go only once the engine's destruction waits (for it, or to join its queue).
    EXPECT_TRUE(TestSupport::waitUntil([&] { return TestSupport::threadSleeps(destroyer); }, 30000));
    output->letGo();
    quit.join();
    EXPECT_TRUE(gone.load());
    EXPECT_TRUE(output->isRunning()) << "the work that ran to its end started the output";
}
