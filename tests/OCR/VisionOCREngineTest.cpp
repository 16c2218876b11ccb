/*
 * Drives VisionOCREngine with scripted recognisers in place of a real one, so that results,
 * failures and timing are under the tests' control. Observations with corners in a y-up unit space
 * go in, and the engine's lines, character centres, reading order and orientation are checked as
 * they come out. The other half follows the engine's own thread: queueing, cancelling, idle
 * release and shutdown. Those tests use semaphores to know that a run has begun before they act on
 * it, since a request alone does not show that its work has started.
 */
#include "OCR/OCRError.h"
#include "OCR/VisionOCREngine.h"

#include "QStringPrinter.h"
#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

using namespace OCR;
using Observation = TextRecognitionBackend::Observation;
using Candidate = TextRecognitionBackend::Candidate;

namespace {

// Scripted recogniser: hands out the observations it was given, or fails, and can hold a run
// until the test lets it go.
class FakeRecognizer : public TextRecognitionBackend {
public:
    // Returned unchanged by each successful run. Set it before the first request, because the
    // engine reads it on another thread without a lock.
    std::vector<Observation> observations;
    bool fail = false;
    bool holdFirstRun = false;
    // Released once per run after the count has gone up, so a test that acquires it knows the
    // recogniser has been entered.
    QSemaphore started;
    QSemaphore letGo;
    std::atomic<int> runs = 0;

    // The image and the Run are ignored, so a held run ends only through letGo and never notices
    // that it was asked to stop.
    std::vector<Observation> recognize(const QImage&, const Run&) override
    {
        const int run = ++runs;
        started.release();
        // Only the first run waits. Later ones pass straight through even though the flag stays
        // set.
        if (holdFirstRun && run == 1)
            letGo.acquire();
        if (fail)
            throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("recogniser failed"));
        return observations;
    }
};

// An upright line: corners taken from the box.
Observation line(const QString& text, Platform::Rect box)
{
    Observation o;
    o.boundingBox = box;
    o.bottomLeft = {box.minX(), box.minY()};
    o.bottomRight = {box.maxX(), box.minY()};
    o.topLeft = {box.minX(), box.maxY()};
    // The empty last member leaves the candidate without a box lookup, so lines made here yield no
    // character centres unless a test sets one.
    o.topCandidate = Candidate{text, 0.9f, {}};
    return o;
}

// A line of length `length` and thickness 0.02 from `origin`, turned by `degrees`.
Observation rotatedLine(const QString& text, Platform::Point origin, double length, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    const Platform::Point u{std::cos(a) * length, std::sin(a) * length};
    // The thickness runs at right angles to the baseline. For length 0.5 at 30 degrees the
    // baseline vector is about (0.433, 0.25) and this one (-0.01, 0.017).
    const Platform::Point v{-std::sin(a) * 0.02, std::cos(a) * 0.02};
    Observation o;
    o.bottomLeft = origin;
    o.bottomRight = {origin.x + u.x, origin.y + u.y};
    o.topLeft = {origin.x + v.x, origin.y + v.y};
    // The upright bounding box must enclose all four corners, including the top right one, which
    // is worked out only here. In the 30 degree example it is about 0.443 wide and 0.267 high.
    const double xs[] = {origin.x, origin.x + u.x, origin.x + v.x, origin.x + u.x + v.x};
    const double ys[] = {origin.y, origin.y + u.y, origin.y + v.y, origin.y + u.y + v.y};
    const auto [minX, maxX] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [minY, maxY] = std::minmax_element(std::begin(ys), std::end(ys));
    o.boundingBox = Platform::Rect(*minX, *minY, *maxX - *minX, *maxY - *minY);
    o.topCandidate = Candidate{text, 0.9f, {}};
    return o;
}

// The engine owns the recogniser; the raw pointer is only for scripting it and is valid no longer
// than the engine keeps it.
struct Fixture {
    FakeRecognizer* fake;
    std::unique_ptr<VisionOCREngine> engine;
};

Fixture makeEngine()
{
    auto fake = std::make_unique<FakeRecognizer>();
    // Taken before the move, which leaves the unique_ptr empty.
    FakeRecognizer* raw = fake.get();
    return {raw, std::make_unique<VisionOCREngine>(std::move(fake))};
}

OCRResult recognizeNow(VisionOCREngine& engine)
{
    QFuture<OCRResult> future = engine.recognize(QImage(200, 100, QImage::Format_RGB32));
    // An exception from the engine's thread is thrown again in the caller, by the wait or by
    // result(), so a failed run cannot pass for an empty one.
    future.waitForFinished();
    return future.result();
}

// Character boxes given per character index; equal boxes share one entry.
Candidate candidateWithBoxes(const QString& text, std::vector<std::optional<Platform::Rect>> boxesByRangeStart)
{
    Candidate c;
    c.string = text;
    // The boxes are captured by value, so the lookup still works after this function returns. Only
    // the start of the range is used, and a start past the end of the list has no box.
    c.boundingBox = [boxesByRangeStart](qsizetype start, qsizetype) -> std::optional<Platform::Rect> {
        return std::size_t(start) < boxesByRangeStart.size() ? boxesByRangeStart[std::size_t(start)] : std::nullopt;
    };
    return c;
}

void expectCenters(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Stops this helper on a size mismatch, before the loop could index past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
}

// Reads for as long as a large area takes, unless stopped; the runs after the first are quick.
struct Endless : FakeRecognizer {
    QSemaphore running;
    std::vector<Observation> recognize(const QImage&, const Run& run) override
    {
        // Counts the run without touching `started`, so tests with this recogniser wait on
        // `running` instead.
        if (++runs > 1)
            return observations;
        // The stage is told before `running` is released, so a test that has acquired the
        // semaphore knows the call was already made.
        run.tell(QStringLiteral("reading"));
        running.release();
        QElapsedTimer clock;
        clock.start();
        // The limit of 60 seconds keeps a stop that never arrives from hanging the test program.
        // The run then returns normally, and a test expecting a cancellation fails.
        while (!run.stopped() && clock.elapsed() < 60000)
            QThread::msleep(1);
        if (run.stopped())
            throw OCRError::cancelled();
        return {};
    }
};

// Passes only for an OCRError that counts as a cancellation. A delivered result is reported as a
// failure, as is an OCRError of another kind.
void expectCancellation(QFuture<OCRResult>& future)
{
    try {
        // The wait stands inside the try as well, because Qt can throw the stored exception there,
        // before result() is reached.
        future.waitForFinished();
        future.result();
        ADD_FAILURE() << "expected a cancellation";
    } catch (const OCRError& error) {
        EXPECT_TRUE(error.isCancellation());
    }
}

} // namespace

TEST(VisionOCREngine, GeometryTiltAndQuad)
{
    struct Case {
        const char* name;
        Observation observation;
        double tilt;
        bool quad;
    };
    Observation upsideDown = line("x", Platform::Rect(0.2, 0.2, 0.5, 0.05));
    // Turns the line by 180 degrees: the baseline now runs from x 0.7 back to 0.2, and the top
    // left corner lies below it at y 0.15. The text is still parallel to the axis, so the tilt is
    // 0 and no quad is needed.
    std::swap(upsideDown.bottomLeft, upsideDown.bottomRight);
    upsideDown.topLeft = {0.7, 0.15};
    // A bottom side of 0.0004 is too short to take a direction from, so the line must count as
    // level.
    Observation tiny = line("x", Platform::Rect(0.2, 0.2, 0.0004, 0.05));
    const Case cases[] = {
        {"level", line("x", Platform::Rect(0.1, 0.1, 0.6, 0.05)), 0, false},
        {"upside down", upsideDown, 0, false},
        {"turned 30 degrees", rotatedLine("x", {0.1, 0.1}, 0.5, 30), 30, true},
        {"turned -30 degrees", rotatedLine("x", {0.1, 0.6}, 0.5, -30), 30, true},
        {"slightly turned long line", rotatedLine("x", {0.1, 0.1}, 0.5, 3), 3, true},
        {"side too short", tiny, 0, false},
    };
    for (const Case& c : cases) {
        const VisionOCREngine::Geometry g = VisionOCREngine::geometry(c.observation);
        // The tilt has no sign: lines turned by 30 and by -30 degrees both give 30.
        EXPECT_NEAR(g.tilt, c.tilt, 1e-9) << c.name;
        EXPECT_EQ(g.quad.has_value(), c.quad) << c.name;
        if (g.quad) {
            EXPECT_EQ(g.quad->origin, c.observation.bottomLeft) << c.name;
        }
    }
}

TEST(VisionOCREngine, CharacterCentersSpreadSharedBoxesAndFillGaps)
{
    // Five characters share one box from x 0.1 to 0.6, so each gets a fifth of it, 0.1 wide, and
    // the first centre is 0.15.
    const Platform::Rect shared(0.1, 0.5, 0.5, 0.1);
    expectCenters(VisionOCREngine::characterCenters(candidateWithBoxes("abcde", {shared, shared, shared, shared, shared}),
                                                    "abcde"),
                  {0.15, 0.25, 0.35, 0.45, 0.55});

    const auto box = [](double center) { return std::optional(Platform::Rect(center - 0.01, 0, 0.02, 0.1)); };
    // A gap between centres 0.2 and 0.4; a missing box at the start copies the first centre, at
    // the end the last; a box too narrow to count is a gap too.
    expectCenters(VisionOCREngine::characterCenters(candidateWithBoxes("a b", {box(0.2), std::nullopt, box(0.4)}), "a b"),
                  {0.2, 0.3, 0.4});
    expectCenters(VisionOCREngine::characterCenters(
                      candidateWithBoxes("xyz!", {std::nullopt, box(0.3), box(0.5), Platform::Rect(0.6, 0, 0.0001, 0.1)}),
                      "xyz!"),
                  {0.3, 0.3, 0.5, 0.5});
    // With no usable box at all there is no centre to copy or interpolate from, so the list is
    // empty and not filled with zeros.
    EXPECT_TRUE(VisionOCREngine::characterCenters(candidateWithBoxes("abc", {}), "abc").empty());
    EXPECT_TRUE(VisionOCREngine::characterCenters(candidateWithBoxes("", {}), "").empty());
}

TEST(VisionOCREngine, CharacterCentersCountUserPerceivedCharacters)
{
    const QString text = QStringLiteral("e\u0301\U0001F1E9\U0001F1EAx");  // é written as two code points, a flag, x
    std::vector<qsizetype> asked;
    Candidate c;
    c.string = text;
    c.boundingBox = [&asked](qsizetype start, qsizetype length) -> std::optional<Platform::Rect> {
        asked.push_back(start);
        asked.push_back(length);
        return Platform::Rect(start / 10.0, 0, 0.05, 0.1);
    };
    const std::vector<double> centers = VisionOCREngine::characterCenters(c, text);
    EXPECT_EQ(centers.size(), 3u);
    // Start and length pairs in UTF-16 units: the accented letter takes 2 from 0, the flag's two
    // surrogate pairs take 4 from 2, and x takes 1 from 6. Asking per code unit would split a
    // character and give seven centres in place of three.
    EXPECT_EQ(asked, (std::vector<qsizetype>{0, 2, 2, 4, 6, 1}));
}

TEST(VisionOCREngine, BlankImageGivesAnEmptyResult)
{
    Fixture f = makeEngine();
    // A line of nothing but white space is dropped, so the result is the same as if nothing had
    // been recognised.
    f.fake->observations = {line(" \t ", Platform::Rect(0.1, 0.1, 0.2, 0.1))};
    const OCRResult result = recognizeNow(*f.engine);
    EXPECT_EQ(result.fullText, QString());
    EXPECT_TRUE(result.lines.empty());
    EXPECT_FALSE(result.isOriented);
}

TEST(VisionOCREngine, LinesAreLaidOutInReadingOrder)
{
    Fixture f = makeEngine();
    Observation noCandidate = line("lost", Platform::Rect(0.1, 0.5, 0.2, 0.05));
    noCandidate.topCandidate.reset();
    Observation lower = line(" second ", Platform::Rect(0.1, 0.2, 0.3, 0.05));
    // Gives this one line a box for each character, so it alone has centres in the result.
    lower.topCandidate->boundingBox = [](qsizetype start, qsizetype) {
        return std::optional(Platform::Rect(0.1 + start * 0.03, 0.2, 0.03, 0.05));
    };
    f.fake->observations = {lower, noCandidate, line("blank ", Platform::Rect(0.1, 0.6, 0.2, 0.05)),
                            line("first", Platform::Rect(0.1, 0.8, 0.3, 0.05)),
                            line(" ", Platform::Rect(0.1, 0.4, 0.3, 0.05))};
    const OCRResult result = recognizeNow(*f.engine);
    // Order follows height with y up: 0.8, 0.6, 0.2. The line without a candidate and the blank
    // one are gone, while spaces at the ends of the kept lines stay.
    EXPECT_EQ(result.fullText, "first\nblank \n second ");
    EXPECT_FALSE(result.isOriented);
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[0].text, "first");
    EXPECT_EQ(result.lines[0].boundingBox, Platform::Rect(0.1, 0.8, 0.3, 0.05));
    EXPECT_FLOAT_EQ(result.lines[0].confidence, 0.9f);
    EXPECT_TRUE(result.lines[0].characterCenters.empty());
    // One centre for each character of " second ", both spaces included; trimming the text would
    // put the centres out of step with it.
    EXPECT_EQ(result.lines[2].characterCenters.size(), 8u);
    EXPECT_FALSE(result.lines[2].isQRCode);
}

TEST(VisionOCREngine, MedianTiltDecidesOrientation)
{
    struct Case {
        const char* name;
        std::vector<double> tilts;  // in the recogniser's order, top line last
        bool oriented;
    };
    // The cases tell a median from a mean: 9.99, 9.99, 50 average over 23 yet are not oriented,
    // and 10.01, 10.01, 0 average under 7 yet are. For four lines the middle pair is 0 and 20, so
    // taking the lower of the two would give the wrong answer.
    const Case cases[] = {
        {"half of four lines at 20 degrees", {0, 20, 0, 20}, true},
        {"median just under 10", {9.99, 9.99, 50}, false},
        {"median just over 10", {10.01, 10.01, 0}, true},
        {"one of three tilted", {0, 30, 0}, false},
        {"all at 30", {30, 30, 30}, true},
    };
    for (const Case& c : cases) {
        Fixture f = makeEngine();
        for (std::size_t i = 0; i < c.tilts.size(); ++i)
            f.fake->observations.push_back(
                rotatedLine(QStringLiteral("line%1").arg(i), {0.1, 0.1 + 0.2 * double(i)}, 0.3, c.tilts[i]));
        const OCRResult result = recognizeNow(*f.engine);
        EXPECT_EQ(result.isOriented, c.oriented) << c.name;
        if (c.oriented) {
            // The recogniser's order stays, one row each, even though the last line is on top.
            QStringList expected;
            for (std::size_t i = 0; i < c.tilts.size(); ++i)
                expected << QStringLiteral("line%1").arg(i);
            EXPECT_EQ(result.fullText, expected.join('\n')) << c.name;
        }
        for (const OCRLine& l : result.lines)
            EXPECT_TRUE(!l.quad || l.characterCenters.empty()) << c.name;
    }
}

TEST(VisionOCREngine, RecognizerFailureFailsTheCall)
{
    Fixture f = makeEngine();
    f.fake->fail = true;
    QFuture<OCRResult> future = f.engine->recognize(QImage(10, 10, QImage::Format_RGB32));
    try {
        future.waitForFinished();
        future.result();
        FAIL() << "expected a failure";
    } catch (const OCRError& error) {
        // The kind must survive the passage from the engine's thread through the future to the
        // caller.
        EXPECT_EQ(error.kind(), OCRError::Kind::Recognizer);
    }
}

TEST(VisionOCREngine, CancelledBeforeItsTurnFailsWithoutRecognising)
{
    Fixture f = makeEngine();
    f.fake->holdFirstRun = true;
    f.fake->observations = {line("text", Platform::Rect(0.1, 0.1, 0.3, 0.1))};
    const QImage image(10, 10, QImage::Format_RGB32);

    QFuture<OCRResult> running = f.engine->recognize(image);
    // The first run has to be inside the recogniser before the second request is made; only then
    // is the second sure to be waiting in the queue.
    ASSERT_TRUE(f.fake->started.tryAcquire(1, 5000));
    auto queuedToken = std::make_shared<VisionOCREngine::Token>();
    QFuture<OCRResult> queued = f.engine->recognize(image, queuedToken);
    // Cancelled while the first run still blocks the queue. Letting that run go first would leave
    // it open whether the second had already begun.
    queuedToken->cancel();
    f.fake->letGo.release();

    expectCancellation(queued);
    EXPECT_EQ(queued.resultCount(), 0);
    running.waitForFinished();
    EXPECT_EQ(running.result().fullText, "text");
    // Still one run, so the cancelled request never reached the recogniser.
    EXPECT_EQ(f.fake->runs.load(), 1);
}

TEST(VisionOCREngine, CancellingDuringTheRunStillDeliversTheResult)
{
    Fixture f = makeEngine();
    f.fake->holdFirstRun = true;
    f.fake->observations = {line("kept", Platform::Rect(0.1, 0.1, 0.3, 0.1))};
    auto token = std::make_shared<VisionOCREngine::Token>();
    QFuture<OCRResult> future = f.engine->recognize(QImage(10, 10, QImage::Format_RGB32), token);
    ASSERT_TRUE(f.fake->started.tryAcquire(1, 5000));
    // Unlike abandon(), cancel() does not take back work under way. The token is already cancelled
    // when the run returns, and the result must be delivered all the same.
    token->cancel();
    f.fake->letGo.release();
    future.waitForFinished();
    EXPECT_EQ(future.result().fullText, "kept");
}

TEST(VisionOCREngine, WarmupImageIsGreyWithOneBar)
{
    const QImage& image = VisionOCREngine::warmupImage();
    ASSERT_EQ(image.size(), QSize(48, 24));
    // Converting y from the bottom to image rows gives 24 - 9 - 1 = 14 and 24 - 14 - 1 = 9, so the
    // bar fills rows 9 to 14. The white samples sit just outside it, in rows 8 and 15 and in
    // column 40.
    EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
    // The bar spans x 8 to 39 and, counted from the bottom, y 9 to 14.
    EXPECT_EQ(qGray(image.pixel(8, 24 - 9 - 1)), 0);
    EXPECT_EQ(qGray(image.pixel(39, 24 - 14 - 1)), 0);
    EXPECT_EQ(qGray(image.pixel(8, 24 - 8 - 1)), 255);
    EXPECT_EQ(qGray(image.pixel(40, 12)), 255);
    EXPECT_EQ(qGray(image.pixel(8, 24 - 15 - 1)), 255);
}

// Idle, the recogniser is released on its own thread; the next work loads it again and is
// released in its turn. Work that runs longer than the spell is never released under it.
TEST(VisionOCREngine, RecogniserIsReleasedOnItsThreadOnceIdleAndNotDuringWork)
{
    // Its counters are atomic because the engine's thread writes them while the test polls them.
    struct Releases : FakeRecognizer {
        std::atomic<int> released = 0;
        std::atomic<int> releasedWhileRunning = 0;
        std::atomic<bool> running = false;
        std::atomic<QThread*> releaseThread = nullptr;
        std::vector<Observation> recognize(const QImage& image, const Run& run) override
        {
            running = true;
            auto result = FakeRecognizer::recognize(image, run);
            // Reached only if the run returns, so `fail` has to stay off in this test; a throw
            // would leave the flag set and spoil the count of releases during work.
            running = false;
            return result;
        }
        void release() override
        {
            releaseThread = QThread::currentThread();
            releasedWhileRunning += running ? 1 : 0;
            // Raised last, so that once the test sees the new count, the thread and the overlap of
            // that release are already recorded.
            ++released;
        }
    };
    auto owned = std::make_unique<Releases>();
    Releases& fake = *owned;
    fake.holdFirstRun = true;
    // A spell of 20 ms keeps the test short. The 150 ms pause below spans about seven of them,
    // plenty for a wrong release to show.
    VisionOCREngine engine(std::move(owned), std::chrono::milliseconds(20));
    const QImage image(10, 10, QImage::Format_RGB32);

    QFuture<OCRResult> held = engine.recognize(image);
    ASSERT_TRUE(fake.started.tryAcquire(1, 5000));
    QThread::msleep(150);  // several spells with the work still running
    EXPECT_EQ(fake.released.load(), 0);
    fake.letGo.release();
    held.waitForFinished();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.released == 1; }));
    EXPECT_NE(fake.releaseThread.load(), QThread::currentThread());

    engine.prewarm();  // a warm-up is work like any other
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.released == 2; }));
    // The held request and the warm-up make two runs; releasing the recogniser does not count as
    // one.
    EXPECT_EQ(fake.runs.load(), 2);
    EXPECT_EQ(recognizeNow(engine).fullText, "");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.released == 3; }));
    EXPECT_EQ(fake.releasedWhileRunning.load(), 0);
}

// At quit the recogniser goes on its own thread once the running work is done; what was still
// queued fails as cancelled, and so does anything asked afterwards.
TEST(VisionOCREngine, ShutdownWaitsForTheRunningWorkAndReleasesTheRecogniserOnItsThread)
{
    // The destructor reports through a pointer to a flag outside the object, since nothing inside
    // can be read once it is gone. The flag is declared before the engine and so outlives it.
    struct Recorder : FakeRecognizer {
        std::atomic<bool>* destroyedOffMainThread = nullptr;
        QThread* mainThread = nullptr;
        ~Recorder() override { *destroyedOffMainThread = QThread::currentThread() != mainThread; }
    };
    std::atomic<bool> destroyedOffMainThread = false;
    auto recorder = std::make_unique<Recorder>();
    recorder->destroyedOffMainThread = &destroyedOffMainThread;
    recorder->mainThread = QThread::currentThread();
    recorder->holdFirstRun = true;
    recorder->observations = {line("first", Platform::Rect(0.1, 0.1, 0.3, 0.1))};
    Recorder& fake = *recorder;
    VisionOCREngine engine(std::move(recorder));
    const QImage image(10, 10, QImage::Format_RGB32);

    QFuture<OCRResult> running = engine.recognize(image);
    ASSERT_TRUE(fake.started.tryAcquire(1, 5000));
    QFuture<OCRResult> queued = engine.recognize(image);
    // shutdown() blocks the test's thread until the running work ends, so another thread has to
    // let that work go. The 50 ms give shutdown time to begin first; otherwise the queued request
    // could start and succeed.
    const std::unique_ptr<QThread> releaser(QThread::create([&fake] {
        QThread::msleep(50);
        fake.letGo.release();
    }));
    releaser->start();
    // The recogniser is destroyed once this returns, so `fake` must not be used after it.
    engine.shutdown();
    releaser->wait();

    EXPECT_TRUE(destroyedOffMainThread.load());
    EXPECT_EQ(running.result().fullText, "first");
    // Copies of a QFuture share one state, so the loop checks the queued request itself, then one
    // made after the shutdown.
    for (QFuture<OCRResult> future : {queued, engine.recognize(image)})
        expectCancellation(future);
}

// Quit does not wait for a long recognition to end: the engine stops it, and it fails as
// cancelled. Its stages are told as it passes them.
TEST(VisionOCREngine, ShutdownStopsTheRunningRecognitionAndItFailsAsCancelled)
{
    auto endless = std::make_unique<Endless>();
    Endless& fake = *endless;
    VisionOCREngine engine(std::move(endless));
    QStringList stages;
    std::mutex stagesLock;
    QFuture<OCRResult> running = engine.recognize(QImage(10, 10, QImage::Format_RGB32), {}, [&](const QString& stage) {
        // The stage callback may come from the engine's thread, so the list is guarded while it is
        // filled. The final check reads it only after the recognition has ended.
        std::lock_guard guard(stagesLock);
        stages << stage;
    });
    ASSERT_TRUE(fake.running.tryAcquire(1, 5000));
    QElapsedTimer quit;
    quit.start();
    engine.shutdown();
    // Left alone, the run would last 60 seconds, so finishing within one shows that it was stopped
    // and not waited out.
    EXPECT_LT(quit.elapsed(), 1000);
    expectCancellation(running);
    EXPECT_EQ(stages, QStringList{QStringLiteral("reading")});
}

// A reading begun before it was known to be wanted stops while it runs once abandoned, and
// fails as cancelled; the engine goes on with the next request.
TEST(VisionOCREngine, AnAbandonedReadingStopsWhileItRunsAndTheNextOneFollows)
{
    auto endless = std::make_unique<Endless>();
    Endless& fake = *endless;
    fake.observations = {line("next", Platform::Rect(0.1, 0.1, 0.3, 0.1))};
    VisionOCREngine engine(std::move(endless));
    auto token = std::make_shared<VisionOCREngine::Token>();
    QFuture<OCRResult> ahead = engine.recognize(QImage(10, 10, QImage::Format_RGB32), token);
    ASSERT_TRUE(fake.running.tryAcquire(1, 5000));
    // Abandoning reaches into the running work through run.stopped(), the only thing that ends
    // this recogniser early, and it also makes the token count as cancelled.
    token->abandon();
    EXPECT_TRUE(token->isCancelled());
    // Asked for without waiting for the first to fail. It is the recogniser's second run, which
    // returns its observations at once, so a delay here would come from the abandoned one.
    QFuture<OCRResult> next = engine.recognize(QImage(10, 10, QImage::Format_RGB32));
    expectCancellation(ahead);
    next.waitForFinished();
    EXPECT_EQ(next.result().fullText, "next");
}
