/*
 * Tests CaptureCoordinator with fakes around it: it decides whether a capture request starts a
 * run, waits, is dropped or replaces the open selection, and it hands a finished image to the
 * card, editor, clipboard, save and history. FakeRuns notes each start, and the tests play the
 * run's part themselves: overlayShown(), takingPixels() and selectionEnded() move the state on,
 * finish() delivers an image and done() ends the run. Starts are queued and encodings run in the
 * background, so a test processes events or calls settle() before it checks the outcome.
 */
#include "CoordinatorFakes.h"

#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QPromise>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace K = PreferenceKeys;

namespace {

// The width serves as the picture's identity: the fake encoder turns a width of 10 into "png:10"
// and the fake save into "/saved/10.png".
QImage solid(QColor color, int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

class CoordinatorTest : public testing::Test, protected CoordinatorFakes {
protected:
    void SetUp() override
    {
        defaults = &Platform::services().get<Platform::DefaultsStore>();
        Preferences::registerDefaults(*defaults);
        defaults->set(K::hasCompletedOnboarding, true);
        ASSERT_TRUE(historyDir.isValid());
        history.folder = historyDir.path();
        make();
    }

    // Builds a new coordinator with no run, queue or generation behind it. The callbacks reach
    // into this fixture, so the coordinator must not outlive it.
    void make()
    {
        CaptureCoordinator::Services s = services(&runs, defaults);
        s.hasScreenAccess = [this] { return access; };
        s.displayUnderPointer = [this] { return display; };
        s.encodePNG = [this](const QImage& image) -> std::optional<QByteArray> {
            ++encodings;
            if (encodeDelay)
                encodeDelay(image);
            return QByteArray("png:") + QByteArray::number(image.width());
        };
        s.saveToDefaultLocation = [this](const QImage& image, const QDateTime&, double, const std::optional<QByteArray>& png) {
            // The lock lets this be called from background threads and keeps the two lists in
            // step: savedPNGs[i] belongs to savedOrder[i]. A failing save is noted as well.
            std::lock_guard lock(saveMutex);
            savedOrder.push_back(image.width());
            savedPNGs.push_back(png);
            if (failSaves)
                return CaptureSaveOutcome{std::nullopt, QStringLiteral("The disk is full.")};
            return CaptureSaveOutcome{QStringLiteral("/saved/%1.png").arg(image.width()), {}};
        };
        s.copyInBackground = [this](const QImage& image, const std::optional<QFuture<std::optional<QByteArray>>>& png) {
            copied.push_back(image);
            copiedPNGs.push_back(png ? QFuture<std::optional<QByteArray>>(*png).result() : std::nullopt);
        };
        coordinator = std::make_unique<CaptureCoordinator>(s);
    }

    // Starts a run of `mode` and lets the queued start happen.
    void start(CaptureMode mode)
    {
        coordinator->capture(mode);
        QCoreApplication::processEvents();
    }

    // Needs at least one started run. A new start changes which run this is, so tests that overlap
    // runs use runs.started[0] or a copied generation.
    FakeRuns::Started& lastRun() { return runs.started.back(); }

    void settle()
    {
        coordinator->waitForBackgroundWork();
        // A handled event may queue another, so one pass could leave results undelivered.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    Platform::DefaultsStore* defaults = nullptr;
    QTemporaryDir historyDir;
    FakeRuns runs;
    bool access = true;
    std::optional<DisplayId> display = 1;
    std::atomic<int> encodings = 0;
    // Runs inside the encoder, so a test can block it to force an order.
    std::function<void(const QImage&)> encodeDelay;
    bool failSaves = false;
    std::mutex saveMutex;
    std::vector<int> savedOrder;
    std::vector<std::optional<QByteArray>> savedPNGs;
    std::vector<QImage> copied;
    std::vector<std::optional<QByteArray>> copiedPNGs; // the shared encoding each copy was given
    // Declared last, so it is destroyed first, while the members its callbacks use still exist.
    std::unique_ptr<CaptureCoordinator> coordinator;
};

// The states a request can meet, reached the way the runs reach them.
enum class State { idle, arming, selectingArea, selectingAreaWithSelection, selectingWindow, selectingText, taking };

const char* name(State s)
{
    switch (s) {
    case State::idle: return "idle";
    case State::arming: return "arming";
    case State::selectingArea: return "selecting area";
    case State::selectingAreaWithSelection: return "selecting area, drawn";
    case State::selectingWindow: return "selecting window";
    case State::selectingText: return "selecting text";
    case State::taking: return "taking";
    }
    return "?";
}

// A queued request leaves the current run alone, a switched one also cancels the overlay so that
// the selection ends, and an ignored one leaves no trace.
enum class Outcome { started, queued, ignored, switched };

} // namespace

// While a selection is open, asking for the same mode again does nothing and another mode switches
// to it. Once an area is drawn, a request for the same mode is queued instead. While arming,
// requests are dropped; while pixels are being taken, they wait.
TEST_F(CoordinatorTest, EachStateDecidesEachRequest)
{
    struct Case {
        State state;
        CaptureMode request;
        Outcome outcome;
    };
    using M = CaptureMode;
    const Case cases[] = {
        {State::idle, M::area, Outcome::started},
        {State::idle, M::timed, Outcome::started},
        {State::arming, M::area, Outcome::ignored},
        {State::arming, M::fullScreen, Outcome::ignored},
        {State::selectingArea, M::area, Outcome::ignored},
        {State::selectingAreaWithSelection, M::area, Outcome::queued},
        {State::selectingArea, M::window, Outcome::switched},
        {State::selectingArea, M::fullScreen, Outcome::switched},
        {State::selectingArea, M::ocrRegion, Outcome::switched},
        {State::selectingArea, M::lastArea, Outcome::switched},
        {State::selectingWindow, M::window, Outcome::ignored},
        {State::selectingWindow, M::area, Outcome::switched},
        {State::selectingText, M::ocrRegion, Outcome::ignored},
        {State::selectingText, M::area, Outcome::switched},
        {State::taking, M::area, Outcome::queued},
        {State::taking, M::timed, Outcome::queued},
    };
    for (const Case& c : cases) {
        runs.started.clear();
        // A row must not inherit the state, queue or cancel count of the one before, so the fake
        // overlay and the coordinator are both new.
        overlay = FakeOverlay();
        make();
        if (c.state != State::idle) {
            const bool text = c.state == State::selectingText;
            start(text ? M::ocrRegion : M::area);
            ASSERT_EQ(runs.started.size(), 1u);
            // Arming is just a started run. For selecting, the tracking is set up first and then
            // the overlay is shown; the mode change and the drawn rectangle come after that.
            // Taking skips the overlay altogether.
            if (c.state != State::arming && c.state != State::taking) {
                coordinator->armOverlayModeTracking(SelectionMode::area, text);
                coordinator->overlayShown();
                // The run began as an area capture, but the state follows the mode the overlay
                // reports, so a window request then counts as the same mode.
                if (c.state == State::selectingWindow)
                    overlay.onModeChanged(SelectionMode::window);
                if (c.state == State::selectingAreaWithSelection)
                    overlay.selection = Platform::Rect(0, 0, 10, 10);
            }
            if (c.state == State::taking)
                coordinator->takingPixels();
        }
        const std::size_t runsBefore = runs.started.size();
        coordinator->capture(c.request);
        QCoreApplication::processEvents();
        const std::string label = std::string(name(c.state)) + " + " + rawValue(c.request).toStdString();
        switch (c.outcome) {
        case Outcome::started:
            EXPECT_EQ(runs.started.size(), runsBefore + 1) << label;
            EXPECT_EQ(lastRun().mode, c.request) << label;
            break;
        case Outcome::queued:
            EXPECT_EQ(runs.started.size(), runsBefore) << label;
            EXPECT_EQ(coordinator->queuedCapture(), c.request) << label;
            EXPECT_EQ(overlay.cancels, 0) << label;
            break;
        case Outcome::ignored:
            EXPECT_EQ(runs.started.size(), runsBefore) << label;
            EXPECT_FALSE(coordinator->queuedCapture()) << label;
            break;
        case Outcome::switched:
            // The fake overlay counts the cancel but does not end the selection, so the request is
            // still waiting here.
            EXPECT_EQ(coordinator->queuedCapture(), c.request) << label;
            EXPECT_EQ(overlay.cancels, 1) << label;
            break;
        }
    }
}

TEST_F(CoordinatorTest, SwitchingStartsTheNewModeWhenTheSelectionEnds)
{
    start(CaptureMode::area);
    coordinator->armOverlayModeTracking(SelectionMode::area, false);
    coordinator->overlayShown();
    const int g = lastRun().generation;
    // Plays the run's side of a cancel: the selection ends with no rectangle. That ending sets off
    // the waiting request, without done() being called for the first run.
    overlay.onCancel = [&] {
        coordinator->takingPixels();
        coordinator->selectionEnded(g, std::nullopt);
    };
    coordinator->capture(CaptureMode::fullScreen);
    QCoreApplication::processEvents();
    ASSERT_EQ(runs.started.size(), 2u);
    EXPECT_EQ(runs.started[1].mode, CaptureMode::fullScreen);
    EXPECT_EQ(runs.started[1].generation, g + 1);
    EXPECT_FALSE(coordinator->queuedCapture());
}

TEST_F(CoordinatorTest, OnlyTheNewestQueuedRequestWaits)
{
    start(CaptureMode::fullScreen);
    coordinator->takingPixels();
    coordinator->capture(CaptureMode::area);
    coordinator->capture(CaptureMode::window);
    coordinator->capture(CaptureMode::lastArea);
    // Each request replaces the one before, so area and window are not run.
    EXPECT_EQ(coordinator->queuedCapture(), CaptureMode::lastArea);
    lastRun().done();
    QCoreApplication::processEvents();
    ASSERT_EQ(runs.started.size(), 2u);
    EXPECT_EQ(runs.started[1].mode, CaptureMode::lastArea);
}

TEST_F(CoordinatorTest, WithoutScreenAccessTheRightWindowOpensAndNothingStarts)
{
    access = false;
    // Onboarding not done leads to the onboarding window, done leads to the permission window. A
    // refused request uses up no generation.
    defaults->set(K::hasCompletedOnboarding, false);
    coordinator->capture(CaptureMode::area);
    defaults->set(K::hasCompletedOnboarding, true);
    coordinator->capture(CaptureMode::area);
    QCoreApplication::processEvents();
    EXPECT_EQ(firstRun.shown, (QStringList{"onboarding", "permission"}));
    EXPECT_TRUE(runs.started.empty());
    EXPECT_FALSE(coordinator->isCapturing());
    EXPECT_EQ(coordinator->runGeneration(), 0);
}

TEST_F(CoordinatorTest, OnlyTheGenerationThatHidTheChromeShowsIt)
{
    start(CaptureMode::area);
    const int g1 = lastRun().generation;
    coordinator->hideChromeForCapture(g1, true);
    coordinator->overlayShown();
    coordinator->takingPixels();
    // The end of the selection shows the chrome again, before the run is over, and keeps the
    // rectangle as the last area.
    coordinator->selectionEnded(g1, Platform::Rect(1, 2, 3, 4));
    EXPECT_EQ(quickAccess.calls, (QStringList{"hide", "show"}));
    EXPECT_EQ(coordinator->lastAreaRect(), Platform::Rect(1, 2, 3, 4));

    // A second capture hides again while the first is still finishing.
    start(CaptureMode::area);
    const int g2 = lastRun().generation;
    coordinator->hideChromeForCapture(g2, true);
    runs.started[0].done(); // the old run ends: must not show what g2 hid
    EXPECT_EQ(quickAccess.calls, (QStringList{"hide", "show", "hide"}));
    EXPECT_TRUE(coordinator->isCapturing());
    lastRun().done();
    EXPECT_EQ(quickAccess.calls, (QStringList{"hide", "show", "hide", "show"}));
    EXPECT_FALSE(coordinator->isCapturing());
}

// The ended selection makes room for a second run while the first is not done, so two overlap. The
// space key is given up at the first start and registered again once, when the number of active
// runs falls to 0.
TEST_F(CoordinatorTest, PeekStaysSuspendedUntilTheLastOverlappingRunEnds)
{
    peek.armed = true;
    peek.spaceKey = true;
    start(CaptureMode::area);
    EXPECT_TRUE(peek.suspended);
    EXPECT_FALSE(peek.spaceKey);
    coordinator->overlayShown();
    coordinator->takingPixels();
    coordinator->selectionEnded(lastRun().generation, std::nullopt);
    start(CaptureMode::area);
    ASSERT_EQ(coordinator->activeRuns(), 2);
    runs.started[0].done();
    EXPECT_TRUE(peek.suspended);
    EXPECT_EQ(peek.registrations, 0);
    runs.started[1].done();
    EXPECT_FALSE(peek.suspended);
    EXPECT_EQ(peek.registrations, 1);
}

TEST_F(CoordinatorTest, EditorWorkWaitsForTheRunToEnd)
{
    // The value 2 sends the capture to an editor instead of a card.
    defaults->set(K::afterCaptureActions, 2);
    defaults->set(K::historyEnabled, false);
    start(CaptureMode::fullScreen);
    coordinator->takingPixels();
    // The run is still active, so quick access is only told to settle, and the editor opens after
    // done().
    coordinator->finish(solid(Qt::red), CaptureMode::fullScreen, 1, 1.0);
    EXPECT_TRUE(editors.opened.empty());
    EXPECT_EQ(quickAccess.calls, (QStringList{"settle"}));
    lastRun().done();
    EXPECT_EQ(editors.opened.size(), 1u);
    settle();
    // With no copy, save, history entry or card to remember, no encoding is made.
    EXPECT_EQ(encodings, 0) << "nothing consumes a PNG";
    EXPECT_TRUE(coordinator->reopenable().empty());
}

// The value is a set of bits: 1 copies, 2 opens an editor in place of the card, 4 saves. So 5
// copies and saves with a card, 6 saves and opens the editor, and 25 (1 + 8 + 16) acts like 1. The
// history gets a record each time.
TEST_F(CoordinatorTest, AfterCaptureActionsTable)
{
    struct Case {
        int actions;
        // copiedFlag is what the card is told, copied is whether the image really went to the copy
        // service.
        bool card, copiedFlag, copied, saved;
    };
    const Case cases[] = {
        {0, true, false, false, false},
        {1, true, true, true, false},
        {4, true, false, false, true},
        {5, true, true, true, true},
        {6, false, false, false, true},
        {1 | 8 | 16, true, true, true, false}, // meaningless bits ignored
    };
    for (const Case& c : cases) {
        quickAccess = FakeQuickAccess();
        editors = FakeEditors();
        history.records.clear();
        copied.clear();
        savedOrder.clear();
        defaults->set(K::afterCaptureActions, c.actions);
        int posted = 0;
        QObject context;
        Platform::NotificationCenter::shared().observe(Platform::Notifications::captureFinished, &context,
                                                       [&](const QVariant&) { ++posted; });
        coordinator->finish(solid(Qt::blue, 20), CaptureMode::area, 1, 2.0);
        settle();
        const std::string label = "actions " + std::to_string(c.actions);
        EXPECT_EQ(quickAccess.presented.size(), c.card ? 1u : 0u) << label;
        if (c.card) {
            EXPECT_EQ(quickAccess.presented[0].didCopyToClipboard, c.copiedFlag) << label;
        } else {
            EXPECT_EQ(editors.opened.size(), 1u) << label;
        }
        EXPECT_EQ(copied.size(), c.copied ? 1u : 0u) << label;
        EXPECT_EQ(savedOrder.size(), c.saved ? 1u : 0u) << label;
        ASSERT_EQ(history.records.size(), 1u) << label;
        EXPECT_EQ(history.records[0].savedFile.has_value(), c.saved) << label;
        EXPECT_EQ(quickAccess.attachedSaves.size(), c.saved && c.card ? 1u : 0u) << label;
        EXPECT_EQ(posted, 1) << label;
    }
}

TEST_F(CoordinatorTest, SavesLandInCaptureOrderAndEachCaptureIsEncodedOnce)
{
    defaults->set(K::afterCaptureActions, 5);
    // The encodings finish last to first: each waits for the next capture's (the pool runs
    // several at once).
    QSemaphore twentyEncoded, thirtyEncoded;
    // Width 30 gets through first and lets 20 go on, which lets 10 go on, yet the saves must come
    // out as 10, 20, 30. The limit of 10 seconds turns encodings that do not overlap into a
    // failure instead of a hang.
    encodeDelay = [&](const QImage& image) {
        if (image.width() == 10) {
            EXPECT_TRUE(twentyEncoded.tryAcquire(1, 10000));
        } else if (image.width() == 20) {
            EXPECT_TRUE(thirtyEncoded.tryAcquire(1, 10000));
            twentyEncoded.release();
        } else {
            thirtyEncoded.release();
        }
    };
    coordinator->finish(solid(Qt::red, 10), CaptureMode::area, 1, 1.0);
    coordinator->finish(solid(Qt::green, 20), CaptureMode::area, 1, 1.0);
    coordinator->finish(solid(Qt::blue, 30), CaptureMode::area, 1, 1.0);
    settle();
    EXPECT_EQ(savedOrder, (std::vector<int>{10, 20, 30}));
    // Saving, copying and remembering share one encoding per capture, so three captures make 3 and
    // not 9.
    EXPECT_EQ(encodings, 3);
    for (std::size_t i = 0; i < savedPNGs.size(); ++i)
        EXPECT_EQ(savedPNGs[i], QByteArray("png:") + QByteArray::number(int(10 * (i + 1))));
    EXPECT_EQ(copiedPNGs, savedPNGs) << "the copies take the one encoding too";
    ASSERT_EQ(coordinator->reopenable().size(), 3u);
    EXPECT_EQ(coordinator->reopenable()[0].savedFile, QStringLiteral("/saved/10.png"));
}

// A failed save costs only the file: the card, the history record and the remembered capture are
// all kept, the last two without a saved file.
TEST_F(CoordinatorTest, FailedSaveIsShownAndTheCaptureIsKept)
{
    defaults->set(K::afterCaptureActions, 4);
    failSaves = true;
    coordinator->finish(solid(Qt::red), CaptureMode::area, 1, 1.0);
    settle();
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].message, QStringLiteral("Capture not saved"));
    EXPECT_EQ(toasts.shown[0].detail, QStringLiteral("The disk is full."));
    EXPECT_EQ(quickAccess.presented.size(), 1u);
    ASSERT_EQ(history.records.size(), 1u);
    EXPECT_FALSE(history.records[0].savedFile);
    ASSERT_EQ(coordinator->reopenable().size(), 1u);
    EXPECT_FALSE(coordinator->reopenable()[0].savedFile);
}

TEST_F(CoordinatorTest, PendingFullImageReachesEveryConsumerAndTheCardAfterAWhile)
{
    defaults->set(K::afterCaptureActions, 5);
    QPromise<QImage> promise;
    promise.start();
    // The quick picture is 5 wide and goes to the card; the full one, 50 wide, comes through the
    // future after 200 ms.
    coordinator->finish(solid(Qt::gray, 5), CaptureMode::window, 1, 1.0, promise.future());
    QTimer::singleShot(200, [&] {
        promise.addResult(solid(Qt::white, 50));
        promise.finish();
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !quickAccess.upgrades.empty(); }, 3000));
    settle();
    ASSERT_EQ(quickAccess.presented.size(), 1u);
    EXPECT_EQ(quickAccess.presented[0].result.image.width(), 5);
    // The full image was there after 200 ms, yet at least 700 ms have passed since the capture
    // once the card has its upgrade: the swap is held back.
    EXPECT_GE(quickAccess.presented[0].result.date.msecsTo(QDateTime::currentDateTime()), 700);
    EXPECT_EQ(quickAccess.upgrades[0].second.image.width(), 50);
    EXPECT_EQ(savedOrder, (std::vector<int>{50}));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].width(), 50);
    EXPECT_EQ(history.records.at(0).result.image.width(), 50);
    // Remembered as the full image's bytes only.
    const auto& remembered = coordinator->reopenable().at(0);
    EXPECT_TRUE(remembered.result.image.isNull());
    ASSERT_TRUE(remembered.png);
    EXPECT_EQ(QFuture<std::optional<QByteArray>>(*remembered.png).result(), QByteArray("png:50"));
}

// The full picture of a window shot that never comes (its work cancelled, as at quit): the
// quick one is encoded and saved rather than a result that is not there.
TEST_F(CoordinatorTest, AFullImageThatNeverComesLeavesTheQuickOneToSave)
{
    defaults->set(K::afterCaptureActions, 4);
    QPromise<QImage> promise;
    promise.start();
    coordinator->finish(solid(Qt::gray, 5), CaptureMode::window, 1, 1.0, promise.future());
    // Cancelled and then finished without a result, so the future ends with nothing to read, and
    // the coordinator has to check for a result before taking one.
    promise.future().cancel();
    promise.finish();
    settle();
    EXPECT_EQ(savedOrder, std::vector<int>{5});
    EXPECT_EQ(savedPNGs, (std::vector<std::optional<QByteArray>>{QByteArray("png:5")}));
    EXPECT_TRUE(quickAccess.upgrades.empty());
}

// At quit no event loop carries the end of a save or of a full image: the captures still being
// saved, or waiting for their full picture, reach the history all the same, each with its saved
// file, and no capture starts any more.
TEST_F(CoordinatorTest, AtQuitEveryFinishedCaptureReachesTheHistoryWithItsSavedFile)
{
    defaults->set(K::afterCaptureActions, 4);
    // Starts with no permits, so the encodings are held until the other thread releases them.
    QSemaphore letEncode;
    encodeDelay = [&](const QImage& image) {
        if (image.width() != 5) { // not the window shot's quick picture, remembered for reopening
            EXPECT_TRUE(letEncode.tryAcquire(1, 30000));
        }
    };
    QPromise<QImage> windowShot;
    windowShot.start();
    coordinator->finish(solid(Qt::red, 10), CaptureMode::area, 1, 1.0);
    coordinator->finish(solid(Qt::green, 20), CaptureMode::area, 1, 1.0);
    coordinator->finish(solid(Qt::gray, 5), CaptureMode::window, 1, 1.0, windowShot.future());
    // finishBeforeQuit() waits on this thread, so the permits and the full picture have to come
    // from another one. The three permits are for the widths 10, 20 and 50.
    std::thread later([&] {
        letEncode.release(3);
        windowShot.addResult(solid(Qt::white, 50));
        windowShot.finish();
    });
    coordinator->finishBeforeQuit();
    later.join();

    ASSERT_EQ(history.records.size(), 3u);
    const int widths[] = {10, 20, 50};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(history.records[i].result.image.width(), widths[i]);
        EXPECT_EQ(history.records[i].savedFile, QStringLiteral("/saved/%1.png").arg(widths[i]));
    }
    coordinator->capture(CaptureMode::area);
    settle(); // what the loop would have carried comes too late and records nothing twice
    EXPECT_TRUE(runs.started.empty()) << "no capture starts once quitting";
    EXPECT_EQ(history.records.size(), 3u);
}

TEST_F(CoordinatorTest, TheThirteenthCardDropsTheOldestRemembered)
{
    // With 0 a capture just gets a card, and having a card is what makes it remembered for
    // reopening.
    defaults->set(K::afterCaptureActions, 0);
    for (int i = 1; i <= 13; ++i)
        coordinator->finish(solid(Qt::red, i), CaptureMode::area, 1, 1.0);
    settle();
    ASSERT_EQ(coordinator->reopenable().size(), 12u);
    ASSERT_TRUE(coordinator->reopenable().front().png);
    // Of the widths 1 to 13 only the newest 12 are kept; 1 is dropped, so the front is the capture
    // of width 2. Its bytes are kept though nothing was saved.
    EXPECT_EQ(QFuture<std::optional<QByteArray>>(*coordinator->reopenable().front().png).result(), QByteArray("png:2"));
}
