/*
 * Runs captures through a real CaptureCoordinator and CaptureModeRuns while the window server,
 * overlay, cards, toasts and editors are fakes that record what reaches them. A test sets
 * preferences and windows, calls start() with a mode, ends an overlay session with complete(),
 * then waits for a card, a toast or idle() before it checks anything. The lambdas given to the
 * runs write to fields of the fixture, such as shutters, tokens and clipboard, so a test that
 * loops over cases has to clear the ones it waits on. Results arrive through the event loop, which
 * is why checks on them follow a wait and not the call itself.
 */
#include "CoordinatorFakes.h"

#include "App/CaptureModeRuns.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "OCR/OCRError.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QPromise>

#include <gtest/gtest.h>

namespace K = PreferenceKeys;
using Platform::Rect;

namespace {

// Fills the fake display. It differs from the green, white and red used for wallpapers, windows,
// tool images and the pointer, so one pixel tells where an image came from.
const QColor kDesk(40, 80, 120);

QImage solid(QColor color, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The lambdas in the environment read recognition, codes and fallbackImage when they are called,
// not when SetUp builds them. A test can therefore assign these fields at any point before the
// capture that uses them.
class CaptureModeRunsTest : public testing::Test, protected CoordinatorFakes {
protected:
    void SetUp() override
    {
        // The compositor's caches are static and outlive a fixture, so a wallpaper left by an
        // earlier test could otherwise show up in this one.
        WindowBackdropCompositor::resetCachesForTesting();
        defaults = &Platform::services().get<Platform::DefaultsStore>();
        Preferences::registerDefaults(*defaults);
        defaults->set(K::hasCompletedOnboarding, true);
        // With 0 a finished picture still goes to a card, which is what card() waits for. The
        // large window test sets 2 to get the editor instead.
        defaults->set(K::afterCaptureActions, 0);
        defaults->set(K::showCursorInCapture, false);
        server = &Platform::services().get<Platform::Fake::FakeWindowServer>();
        Platform::DisplayInfo display;
        display.id = 7;
        display.frame = Rect(0, 0, 400, 300);
        display.primary = true;
        server->addDisplay(display, kDesk);
        // The pointer has no image and rests at the middle of the 400 by 300 display, so display 7
        // is the one under it.
        server->setPointer(std::nullopt, Platform::Point(200, 150));

        CaptureModeRuns::Environment env;
        env.playShutter = [this] { ++shutters; };
        // Stands for the capture tool that is tried when the window server yields no pixels.
        // fallbackImage is null until a test sets it, so by default the tool fails as well.
        env.fallbackDisplayRect = [this](const Rect& r, bool cursor) {
            fallbackRects.push_back({r, cursor});
            return QtFuture::makeReadyFuture(fallbackImage);
        };
        env.fallbackWindow = [this](Platform::WindowId id) {
            fallbackWindows.push_back(id);
            return QtFuture::makeReadyFuture(fallbackImage);
        };
        // This one is the real compositor call. It gets its picture from the desktop background a
        // test sets on the fake server.
        env.captureWallpaper = [](Platform::DisplayId d, int size) { return WindowBackdropCompositor::captureWallpaper(d, size); };
        env.text.recognize = [this](const QImage& image, std::shared_ptr<OCR::VisionOCREngine::Token> token, OCR::VisionOCREngine::Progress) {
            // The token is kept before the recognition starts, so tokens.size() counts the
            // recognitions asked for, including ones that never finish. Tests also wait on that
            // count.
            tokens.push_back(token);
            read = image;
            return recognition();
        };
        env.text.detectQRCodes = [this](const QImage&) { return QtFuture::makeReadyFuture(codes); };
        env.text.copyText = [this](const QString& text) { clipboard << text; };
        env.text.prewarm = [this] { ++textWarmUps; };
        // A real PNG encoding, as the editor later opens on pixels decoded from it and a test
        // compares them with the originals.
        env.text.encodePNG = [](const QImage& image) {
            return QtFuture::makeReadyFuture(ImageExtensions::encoded(image, ImageFormat::png, 1.0));
        };
        // A countdown tick lasts 5 ms here, so a count from 5 takes a fraction of a second.
        env.tickMilliseconds = 5;
        runs = std::make_unique<CaptureModeRuns>(env);

        CaptureCoordinator::Services s = services(runs.get(), defaults);
        // Access is granted up front, so no capture depends on the permissions of the machine that
        // runs the tests.
        s.hasScreenAccess = [] { return true; };
        coordinator = std::make_unique<CaptureCoordinator>(s);
    }

    void TearDown() override
    {
        // Waits for background work while the whole fixture still exists. Members are destroyed in
        // reverse order of declaration, so the recorders declared below the runs and the
        // coordinator go first, and a late callback would write to a dead field.
        runs->windowShots().waitForComposites();
        coordinator->waitForBackgroundWork();
    }

    void start(CaptureMode mode)
    {
        coordinator->capture(mode);
        // One pass of the event loop delivers what the capture has posted, so the callers can look
        // at the overlay right after start().
        QCoreApplication::processEvents();
    }

    // Ends the live overlay session.
    void complete(const SelectionResult& result)
    {
        ASSERT_TRUE(overlay.completion);
        // The completion is taken out before it is called. It cannot be used twice, and a later
        // test step can read a null completion as proof that no new overlay was opened. The
        // assertion above leaves this helper but not the test that called it.
        std::exchange(overlay.completion, nullptr)(result);
    }

    // Both conditions are needed: the first covers the capture in progress, the second the runs
    // that still have work after it. A text recognition that is still pending does not count, as
    // the test of two overlapping text captures shows.
    bool idle() { return TestSupport::waitUntil([&] { return !coordinator->isCapturing() && coordinator->activeRuns() == 0; }); }

    // Returns at once if a card is already there, so a test that expects a second card has to
    // clear the list or wait for its size first. The reference points into that list and is good
    // until the list changes.
    const QuickAccessInterface::Presentation& card()
    {
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !quickAccess.presented.empty(); }));
        return quickAccess.presented.back();
    }

    // A text that the fake recognition yields, or a failure.
    std::function<QFuture<OCR::OCRResult>()> recognition = [this] {
        OCR::OCRResult r;
        r.fullText = recognised;
        return QtFuture::makeReadyFuture(r);
    };
    QString recognised;
    std::vector<OCR::QRCodeDetector::QRCode> codes;

    Platform::DefaultsStore* defaults = nullptr;
    Platform::Fake::FakeWindowServer* server = nullptr;
    // The coordinator holds a plain pointer to the runs, so it is declared after them and
    // destroyed before them.
    std::unique_ptr<CaptureModeRuns> runs;
    std::unique_ptr<CaptureCoordinator> coordinator;

    int shutters = 0;
    QImage fallbackImage;
    std::vector<std::pair<Rect, bool>> fallbackRects;
    std::vector<Platform::WindowId> fallbackWindows;
    std::vector<std::shared_ptr<OCR::VisionOCREngine::Token>> tokens;
    QStringList clipboard;
    int textWarmUps = 0;
    QImage read; // the pixels the recognition was given
};

} // namespace

TEST_F(CaptureModeRunsTest, FullScreenTakesTheDisplayUnderThePointer)
{
    for (const bool pointer : {false, true}) {
        SCOPED_TRACE(pointer);
        defaults->set(K::showCursorInCapture, pointer);
        QImage arrow(3, 3, QImage::Format_ARGB32_Premultiplied);
        arrow.fill(Qt::red);
        // Screen points count from the bottom left, so y = 290 on a display 300 high is 10 pixels
        // from the top. The 3 by 3 arrow covers 10 to 12 both ways, and the pixel checked at (11,
        // 11) is its centre.
        server->setPointer(Platform::PointerImage{arrow, Platform::Point(0, 0), 1}, Platform::Point(10, 290));
        // Without this the second round would find the first round's card and check that one.
        quickAccess.presented.clear();
        shutters = 0;

        start(CaptureMode::fullScreen);
        const CaptureResult& result = card().result;
        EXPECT_EQ(result.mode, CaptureMode::fullScreen);
        EXPECT_EQ(result.displayID, DisplayId(7));
        ASSERT_EQ(result.image.size(), QSize(400, 300));
        EXPECT_EQ(result.image.pixel(300, 200), kDesk.rgb());
        // The pointer's hot spot sits at (10, 10) from the top left.
        EXPECT_EQ(result.image.pixel(11, 11), pointer ? QColor(Qt::red).rgb() : kDesk.rgb());
        EXPECT_EQ(shutters, 1);
        EXPECT_TRUE(idle());
    }
    EXPECT_TRUE(fallbackRects.empty());
}

TEST_F(CaptureModeRunsTest, FullScreenFallsBackToTheToolAndSoundsOnlyWithPixels)
{
    // The grab fails and fallbackImage is still null, so neither source gives pixels. The tool
    // must be asked with the same display and pointer setting, and the run must end with neither
    // sound nor card.
    server->setGrabsFail(true);
    defaults->set(K::showCursorInCapture, true);
    start(CaptureMode::fullScreen);
    ASSERT_TRUE(idle());
    ASSERT_EQ(fallbackRects.size(), 1u);
    EXPECT_EQ(fallbackRects[0].first, Rect(0, 0, 400, 300));
    EXPECT_TRUE(fallbackRects[0].second);
    EXPECT_EQ(shutters, 0);
    EXPECT_TRUE(quickAccess.presented.empty());
    EXPECT_TRUE(quickAccess.calls.contains("settle"));

    fallbackImage = solid(Qt::green, 400, 300);
    start(CaptureMode::fullScreen);
    EXPECT_EQ(card().result.image.pixel(5, 5), QColor(Qt::green).rgb());
    // Still 1 after two captures, as the first one gave no pixels.
    EXPECT_EQ(shutters, 1);
}

TEST_F(CaptureModeRunsTest, AreaSelectionBecomesTheLastAreaAndIsReplayed)
{
    start(CaptureMode::lastArea); // nothing stored yet: an area selection
    EXPECT_EQ(overlay.beganIn, SelectionMode::area);
    complete(SelectionResult::area(Rect(10, 20, 100, 50)));
    EXPECT_EQ(card().result.image.size(), QSize(100, 50));
    // The session was asked for as lastArea but the user drew the area, so the result carries the
    // mode area. The replay below keeps lastArea.
    EXPECT_EQ(card().result.mode, CaptureMode::area);
    ASSERT_TRUE(idle());
    EXPECT_EQ(coordinator->lastAreaRect(), Rect(10, 20, 100, 50));

    overlay.completion = nullptr;
    start(CaptureMode::lastArea);
    EXPECT_FALSE(overlay.completion); // no overlay this time
    // The first card is still in the list, so card() alone would not wait for the second.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return quickAccess.presented.size() == 2; }));
    EXPECT_EQ(card().result.mode, CaptureMode::lastArea);
    EXPECT_EQ(card().result.image.size(), QSize(100, 50));
    EXPECT_EQ(shutters, 2);
}

TEST_F(CaptureModeRunsTest, AreaWithoutPixelsStaysSilentAndSettles)
{
    server->setGrabsFail(true);
    start(CaptureMode::area);
    complete(SelectionResult::area(Rect(10, 20, 100, 50)));
    ASSERT_TRUE(idle());
    ASSERT_EQ(fallbackRects.size(), 1u);
    // The selection counts from the bottom left and the tool from the top left: 300 - 20 - 50 =
    // 230.
    EXPECT_EQ(fallbackRects[0].first, Rect(10, 230, 100, 50)); // top-left global points
    EXPECT_FALSE(fallbackRects[0].second);
    EXPECT_EQ(shutters, 0);
    EXPECT_TRUE(quickAccess.presented.empty());
    EXPECT_EQ(quickAccess.calls.filter("settle").size(), 1);
    // The area is remembered even though the capture gave no picture, so it can be tried again.
    EXPECT_EQ(coordinator->lastAreaRect(), Rect(10, 20, 100, 50));
}

TEST_F(CaptureModeRunsTest, CancelledAreaKeepsThePreviousLastArea)
{
    start(CaptureMode::area);
    complete(SelectionResult::area(Rect(0, 0, 40, 40)));
    ASSERT_TRUE(idle());
    start(CaptureMode::area);
    complete(SelectionResult::cancelled());
    ASSERT_TRUE(idle());
    EXPECT_EQ(coordinator->lastAreaRect(), Rect(0, 0, 40, 40));
    EXPECT_EQ(quickAccess.presented.size(), 1u);
    // The cards are hidden and shown again once per session, and the cancelled session must do so
    // too, or they would stay hidden.
    EXPECT_EQ(quickAccess.calls.filter("hide").size(), 2);
    EXPECT_EQ(quickAccess.calls.filter("show").size(), 2);
}

TEST_F(CaptureModeRunsTest, WindowShotSitsOnTheChosenBackdrop)
{
    Platform::WindowInfo info;
    info.id = 42;
    info.bounds = Rect(50, 50, 200, 100);
    info.onScreen = true;
    server->addWindow(info, solid(Qt::white, 200, 100));

    // A 200 by 100 window on a backdrop gets 48 pixels on each side: 200 + 96 = 296 and 100 + 96 =
    // 196. The style trimShadow adds no margin, so pixel (0, 0) is the window's own white. In the
    // other rows that pixel belongs to the backdrop.
    struct Case {
        QString style;
        bool wallpaperKnown;
        QSize size;
        QColor corner;
    };
    // Where no wallpaper can be had, the backdrop is a gradient and this is its colour at the top
    // left corner.
    const QColor gradientStart(0x16, 0x29, 0x7C);
    for (const Case& c : {Case{"trimShadow", true, {200, 100}, Qt::white}, Case{"transparent", true, {296, 196}, Qt::transparent},
                          Case{"solidColor", true, {296, 196}, QColor(0x33, 0x66, 0x99)},
                          Case{"wallpaper", true, {296, 196}, Qt::green}, Case{"wallpaper", false, {296, 196}, gradientStart}}) {
        SCOPED_TRACE((c.style + (c.wallpaperKnown ? "" : " (no wallpaper)")).toStdString());
        // Each round changes the background of the same display, so a wallpaper cached in one
        // round must not serve the next.
        WindowBackdropCompositor::resetCachesForTesting();
        server->setDesktopBackground(7, c.wallpaperKnown ? solid(Qt::green, 400, 300) : QImage());
        defaults->set(K::windowBackdropStyle, c.style);
        defaults->set(K::windowBackdropColorHex, "#336699");
        quickAccess.presented.clear();

        start(CaptureMode::window);
        EXPECT_EQ(overlay.beganIn, SelectionMode::window);
        complete(SelectionResult::window(PickableWindow{42, Rect(50, 50, 200, 100)}));
        const auto& shown = card();
        EXPECT_EQ(shown.result.mode, CaptureMode::window);
        EXPECT_EQ(shown.result.image.size(), c.size);
        const QRgb corner = shown.result.image.pixel(0, 0);
        EXPECT_EQ(qAlpha(corner), c.corner.alpha());
        // A transparent pixel has no colour worth comparing, so its alpha is enough. Opaque
        // corners may be off by 3, which leaves room for rounding and scaling.
        if (c.corner.alpha() == 255) {
            EXPECT_NEAR(qRed(corner), c.corner.red(), 3);
            EXPECT_NEAR(qBlue(corner), c.corner.blue(), 3);
        }
        // A card gets the quick composite now and the full one later, except the bare window.
        EXPECT_EQ(shown.pendingFull.has_value(), c.style != "trimShadow");
        if (shown.pendingFull) {
            QFuture<QImage> full = *shown.pendingFull;
            EXPECT_EQ(full.result().size(), c.size);
        }
        EXPECT_TRUE(idle());
    }
    // The counter is not reset between rounds: one sound for each of the five cases.
    EXPECT_EQ(shutters, 5);
}

TEST_F(CaptureModeRunsTest, LargeWindowShowsAQuickCopyFirstAndTheEditorWaitsForTheFullOne)
{
    Platform::WindowInfo info;
    info.id = 43;
    info.bounds = Rect(0, 0, 400, 300);
    info.onScreen = true;
    // The window gives 3200 by 2000 pixels. The quick copy is half of that, 1600 by 1000, and its
    // margin halves too, from 224 to 112, so both composites have the same proportions.
    server->addWindow(info, solid(Qt::white, 3200, 2000));
    defaults->set(K::windowBackdropStyle, "transparent");

    start(CaptureMode::window);
    complete(SelectionResult::window(PickableWindow{43, Rect(0, 0, 400, 300)}));
    const auto& shown = card();
    EXPECT_EQ(shown.result.image.size(), QSize(1600 + 2 * 112, 1000 + 2 * 112));
    ASSERT_TRUE(shown.pendingFull);
    QFuture<QImage> full = *shown.pendingFull;
    // result() blocks this thread without running its event loop, so a composite that needed that
    // loop to finish would hang here.
    EXPECT_EQ(full.result().size(), QSize(3200 + 2 * 224, 2000 + 2 * 224));
    ASSERT_TRUE(idle());

    defaults->set(K::afterCaptureActions, 2); // the editor
    start(CaptureMode::window);
    complete(SelectionResult::window(PickableWindow{43, Rect(0, 0, 400, 300)}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !editors.opened.empty(); }));
    // The editor gets no quick copy to replace later: what it opens on is already the full size,
    // 3200 + 448 by 2000 + 448.
    EXPECT_EQ(editors.opened.back().image.size(), QSize(3200 + 2 * 224, 2000 + 2 * 224));
}

TEST_F(CaptureModeRunsTest, WindowWithoutPixelsUsesTheToolThenSettles)
{
    defaults->set(K::windowBackdropStyle, "trimShadow");
    start(CaptureMode::window);
    // No window 99 was added to the server, so the grab finds nothing and the tool is asked for it
    // by id. The tool's image is null as well, so the run settles without a sound.
    complete(SelectionResult::window(PickableWindow{99, Rect(0, 0, 10, 10)}));
    ASSERT_TRUE(idle());
    EXPECT_EQ(fallbackWindows, std::vector<Platform::WindowId>{99});
    EXPECT_EQ(shutters, 0);
    EXPECT_TRUE(quickAccess.calls.contains("settle"));
}

TEST_F(CaptureModeRunsTest, AreaSessionSwitchedToWindowModeUsesItsWallpaperPrewarm)
{
    Platform::WindowInfo info;
    info.id = 44;
    info.bounds = Rect(50, 50, 100, 100);
    info.onScreen = true;
    server->addWindow(info, solid(Qt::white, 100, 100));
    server->setDesktopBackground(7, solid(Qt::green, 400, 300));

    start(CaptureMode::ocrRegion); // a text session never fetches a wallpaper
    ASSERT_TRUE(overlay.onModeChanged);
    // Plays the user switching the overlay to window picking in the middle of a session.
    overlay.onModeChanged(SelectionMode::window);
    EXPECT_FALSE(coordinator->windowModeWallpaperPrewarm());
    complete(SelectionResult::cancelled());
    ASSERT_TRUE(idle());

    start(CaptureMode::area);
    ASSERT_TRUE(overlay.onModeChanged);
    overlay.onModeChanged(SelectionMode::window);
    // The wallpaper fetch starts on the switch, before a window is picked, and is for the display
    // under the pointer.
    EXPECT_EQ(coordinator->windowModePrewarmedDisplayID(), DisplayId(7));
    ASSERT_TRUE(coordinator->windowModeWallpaperPrewarm());
    complete(SelectionResult::window(PickableWindow{44, Rect(50, 50, 100, 100)}));
    EXPECT_EQ(card().result.mode, CaptureMode::window);
    // The style is left at its registered default, which shows the wallpaper. The corner is green
    // from the backdrop, as the window itself is white.
    EXPECT_EQ(card().result.image.pixel(0, 0), QColor(Qt::green).rgb());
}

TEST_F(CaptureModeRunsTest, SelfTimerCountsDownInOneToastThenShootsTheScreen)
{
    struct Case {
        int stored;
        QStringList calls;
    };
    // The first number is presented and each later one updates the same toast, so a count of 3
    // makes one present, two updates and a dismiss. A stored 0 counts from 5, and a stored 1 is
    // taken as it is and needs no update.
    for (const Case& c : {Case{3, {"present: Capturing in 3…", "update: Capturing in 2…", "update: Capturing in 1…", "dismiss"}},
                          Case{0, {"present: Capturing in 5…", "update: Capturing in 4…", "update: Capturing in 3…",
                                   "update: Capturing in 2…", "update: Capturing in 1…", "dismiss"}},
                          Case{1, {"present: Capturing in 1…", "dismiss"}}}) {
        SCOPED_TRACE(c.stored);
        defaults->set(K::selfTimerSeconds, c.stored);
        toasts.calls.clear();
        quickAccess.presented.clear();
        quickAccess.calls.clear();
        start(CaptureMode::timed);
        EXPECT_EQ(quickAccess.calls.value(0), "hide");
        EXPECT_FALSE(toasts.hiding.contains("hide")); // the toast carries the countdown
        // A countdown counts as a capture in progress, so a second request is dropped and not
        // queued: its overlay never opens.
        start(CaptureMode::area);             // ignored during the countdown
        EXPECT_FALSE(overlay.completion);
        EXPECT_EQ(card().result.mode, CaptureMode::fullScreen);
        EXPECT_EQ(toasts.calls, c.calls);
        EXPECT_EQ(toasts.shown.back().icon, "timer");
        EXPECT_TRUE(quickAccess.calls.contains("show"));
        EXPECT_TRUE(idle());
    }
}

TEST_F(CaptureModeRunsTest, TextRegionPutsTheTextOnTheClipboardAndSaysWhat)
{
    struct Case {
        QString text;
        QStringList payloads;
        QString clipboard;
        QString message;
        QStringList buttons;
        QString icon;
    };
    // Text is trimmed first, so " \n " counts as none and the three codes are copied alone, one to
    // a line. Next to real text a code follows after a blank line with its label. The link button
    // needs an http or https payload among the codes, which is why mailto gets none.
    const QList<Case> cases{
        {"  Hello\nworld  ", {}, "Hello\nworld", "Text copied to the clipboard", {"Open editor"}, "doc.on.clipboard.fill"},
        {"Hello", {"https://example.org"}, "Hello\n\nQR code: https://example.org", "Text and QR code copied",
         {"Open link", "Open editor"}, "doc.on.clipboard.fill"},
        {" \n ", {"plain", "http://a.example", "ftp://b.example"}, "plain\nhttp://a.example\nftp://b.example", "3 QR codes copied",
         {"Open link", "Open editor"}, "qrcode"},
        {"", {"mailto:x@example.org"}, "mailto:x@example.org", "QR code copied", {"Open editor"}, "qrcode"},
        {"", {}, "", "No text found in the capture", {}, "text.viewfinder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        recognised = c.text;
        codes.clear();
        for (const QString& p : c.payloads)
            codes.push_back({p, Rect(0, 0, 0.1, 0.1)});
        clipboard.clear();
        toasts.calls.clear();

        start(CaptureMode::ocrRegion);
        complete(SelectionResult::area(Rect(0, 0, 60, 30)));
        // Two calls make a full text capture: the spinner toast, then the result that takes its
        // place. The same wait is used in the tests below.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.calls.size() == 2; }));
        EXPECT_EQ(toasts.calls[0], "present: Extracting text…");
        EXPECT_TRUE(toasts.shown[toasts.shown.size() - 2].showsSpinner);
        const ToastContent& result = toasts.shown.back();
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.icon, c.icon);
        QStringList buttons;
        for (const ToastAction& a : result.actions)
            buttons << a.title;
        EXPECT_EQ(buttons, c.buttons);
        // With nothing found the clipboard is left alone. The empty list means copyText was not
        // called at all, not that it was called with an empty string.
        EXPECT_EQ(clipboard, c.clipboard.isEmpty() ? QStringList() : QStringList{c.clipboard});
        EXPECT_EQ(result.copied, !c.clipboard.isEmpty());
        EXPECT_TRUE(quickAccess.presented.empty()); // no picture
        ASSERT_TRUE(idle());
    }
}

// The recogniser, released while idle, loads while the user aims; picture captures leave it be.
TEST_F(CaptureModeRunsTest, OnlyATextCaptureWarmsTheRecogniserAndBeforeTheSelectionEnds)
{
    start(CaptureMode::area);
    complete(SelectionResult::area(Rect(0, 0, 60, 30)));
    ASSERT_TRUE(idle());
    EXPECT_EQ(textWarmUps, 0);

    start(CaptureMode::ocrRegion);
    // Checked while the overlay is still open: the warm-up has happened, but no recognition has
    // been asked for yet.
    EXPECT_EQ(textWarmUps, 1);
    EXPECT_TRUE(tokens.empty());
    complete(SelectionResult::area(Rect(0, 0, 60, 30)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.calls.size() == 2; }));
    EXPECT_EQ(tokens.size(), 1u);
    ASSERT_TRUE(idle());
}

// On displays so large that their stills and the overlay's pixels are most of what a capture
// may hold, the recogniser loads with the capture's pixels instead, once the overlay has gone.
TEST_F(CaptureModeRunsTest, OnDisplaysOfVeryManyPixelsTheRecogniserLoadsOnlyOnceTheSelectionEnds)
{
    // Pixels count here, not points. The 4K display has about 8.3 million and still allows the
    // early warm-up. The 8K one has about 33.2 million, and so has the 3840 by 2160 display at
    // scale 2, since both sides double; these two put it off.
    struct Case {
        const char* name;
        double width, height, scale; // a display beside the first one
        int warmUps;
    };
    const Case cases[] = {
        {"a second 4K display", 3840, 2160, 1, 1},
        {"an 8K display", 7680, 4320, 1, 0},
        {"a 4K display of points at twice the pixels", 3840, 2160, 2, 0},
    };
    double left = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Displays add up on a server, so each round gets a new one. It is installed under both
        // types, so that lookups by the interface and by the fake find the same object. The
        // fixture's pointer has to follow, as the old server may be gone.
        const auto fresh = std::make_shared<Platform::Fake::FakeWindowServer>();
        Platform::services().install<Platform::WindowServer>(fresh);
        Platform::services().install<Platform::Fake::FakeWindowServer>(fresh);
        server = fresh.get();
        Platform::DisplayInfo first;
        first.id = 7;
        first.frame = Rect(0, 0, 400, 300);
        first.primary = true;
        server->addDisplay(first, kDesk);
        Platform::DisplayInfo other;
        other.id = 8;
        other.frame = Rect(left, 0, c.width, c.height);
        other.pixelScale = c.scale;
        server->addDisplay(other, kDesk);
        server->setPointer(std::nullopt, Platform::Point(200, 150));
        textWarmUps = 0;
        tokens.clear();
        start(CaptureMode::ocrRegion);
        EXPECT_EQ(textWarmUps, c.warmUps);
        complete(SelectionResult::area(Rect(0, 0, 60, 30)));
        // Recognition still has to happen in the rows without a warm-up, which must not turn into
        // a capture that is never read.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return tokens.size() == 1; }));
        ASSERT_TRUE(idle());
    }
}

TEST_F(CaptureModeRunsTest, TextRegionButtonsOpenTheLinkAndTheEditor)
{
    recognised = "";
    // The web link is second on purpose: the detail line shows the first payload and counts the
    // rest, while the link button has to skip to the first one that can be opened.
    codes = {{"plain", Rect()}, {"https://example.org/x", Rect()}};
    start(CaptureMode::ocrRegion);
    complete(SelectionResult::area(Rect(0, 0, 60, 30)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.calls.size() == 2; }));
    const ToastContent result = toasts.shown.back();
    EXPECT_EQ(result.detail, QString("plain  (+1 more)"));
    ASSERT_EQ(result.actions.size(), 2u);
    result.actions[0].handler();
    EXPECT_EQ(Platform::services().get<Platform::Fake::FakeWorkspace>().openedUrls(), QList<QUrl>{QUrl("https://example.org/x")});
    // Has to be set before the editor button is used, as the checks at the end read the view model
    // of the editor it opens.
    editors.givesModels = true;
    result.actions[1].handler();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !editors.opened.empty(); }));
    ASSERT_EQ(editors.opened.size(), 1u);
    EXPECT_EQ(editors.opened[0].mode, CaptureMode::ocrRegion);
    EXPECT_EQ(editors.opened[0].image.size(), QSize(60, 30));
    // What was found shows as selectable text at once, the codes among it.
    ASSERT_EQ(editors.models.size(), 1u);
    const EditorViewModel& vm = *editors.models[0];
    ASSERT_TRUE(vm.ocrResult());
    // The recognised text was empty, so this text can come from the detected codes alone.
    EXPECT_TRUE(vm.ocrResult()->fullText.contains(QStringLiteral("https://example.org/x")));
    EXPECT_TRUE(vm.showLiveText());
}

// The pixels of a whole large screen are a hundred megabytes and more: the toast's "Open editor"
// keeps the capture's PNG instead, and the editor opens on the same pixels.
TEST_F(CaptureModeRunsTest, TheToastKeepsTheTextCaptureAsItsPNGNotItsPixels)
{
    recognised = "Hello";
    start(CaptureMode::ocrRegion);
    complete(SelectionResult::area(Rect(0, 0, 60, 30)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.calls.size() == 2; }));
    ASSERT_TRUE(idle());
    ASSERT_EQ(read.size(), QSize(60, 30));
    // Nothing but this test holds the pixels once the extraction has ended.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return read.isDetached(); }));

    const ToastContent result = toasts.shown.back();
    ASSERT_EQ(result.actions.size(), 1u);
    result.actions[0].handler();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !editors.opened.empty(); }));
    EXPECT_EQ(editors.opened[0].mode, CaptureMode::ocrRegion);
    // Comparing two QImages also compares their formats, and a trip through PNG can change the
    // format. Both sides are brought to RGB32 so that the pixels decide.
    EXPECT_EQ(editors.opened[0].image.convertToFormat(QImage::Format_RGB32), read.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CaptureModeRunsTest, NextTextCaptureCancelsTheRunningOne)
{
    std::vector<std::shared_ptr<QPromise<OCR::OCRResult>>> pending;
    // Each recognition stays open until the test finishes its promise, so two can overlap and end
    // in a chosen order.
    recognition = [&] {
        pending.push_back(std::make_shared<QPromise<OCR::OCRResult>>());
        pending.back()->start();
        return pending.back()->future();
    };
    for (int i = 0; i < 2; ++i) {
        start(CaptureMode::ocrRegion);
        complete(SelectionResult::area(Rect(0, 0, 60, 30)));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return int(pending.size()) == i + 1; }));
        // The capture is over although its recognition is still pending, and that is what lets the
        // next one start.
        ASSERT_TRUE(idle());
    }
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_TRUE(tokens[0]->isCancelled());
    EXPECT_FALSE(tokens[1]->isCancelled());

    auto finishWith = [](QPromise<OCR::OCRResult>& p, const QString& text) {
        OCR::OCRResult r;
        r.fullText = text;
        p.addResult(r);
        p.finish();
    };
    // The newer one finishes first and the cancelled one after it, so a late result that was not
    // dropped would reach the clipboard as a second entry.
    finishWith(*pending[1], "second");
    finishWith(*pending[0], "first");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !clipboard.isEmpty(); }));
    // Gives the cancelled capture's result one more chance to arrive before the check that it did
    // not.
    QCoreApplication::processEvents();
    EXPECT_EQ(clipboard, QStringList{"second"});
    EXPECT_EQ(toasts.calls.filter("update:").size(), 1);
}

// While the hand rests on a text selection its pixels are read, before the button is let go, and
// the capture takes that reading over. A selection that moves on, or a session cancelled,
// abandons it.
TEST_F(CaptureModeRunsTest, ATextSelectionTheHandRestsOnIsReadBeforeTheButtonIsLetGo)
{
    const QImage still = solid(Qt::white, 400, 300);
    recognised = "rested on";
    // The frozen still has to be in place before the session starts, since the reading ahead takes
    // its pixels from it. The wait is for exactly one token, so callers clear tokens first, or an
    // old one would satisfy it at once.
    const auto aimAt = [&](const Rect& rect) {
        overlay.frozen = {SelectionCapture::FrozenScreen{7, still, Rect(0, 0, 400, 300), 1}};
        start(CaptureMode::ocrRegion);
        overlay.select(rect);
        return TestSupport::waitUntil([&] { return tokens.size() == 1; });
    };

    ASSERT_TRUE(aimAt(Rect(0, 0, 60, 30)));
    EXPECT_TRUE(toasts.calls.empty()) << "read before the selection ends";
    EXPECT_EQ(read.size(), QSize(60, 30));
    complete(SelectionResult::area(Rect(0, 0, 60, 30)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !clipboard.isEmpty(); }));
    EXPECT_EQ(clipboard, QStringList{"rested on"});
    EXPECT_EQ(tokens.size(), 1u) << "the reading ahead is the capture's";
    EXPECT_FALSE(tokens[0]->isCancelled());
    ASSERT_TRUE(idle());

    tokens.clear();
    clipboard.clear();
    ASSERT_TRUE(aimAt(Rect(0, 0, 60, 30)));
    overlay.select(Rect(0, 0, 80, 40));
    // Checked without a wait: moving the selection abandons the reading within the same call.
    EXPECT_TRUE(tokens[0]->isAbandoned()) << "abandoned as soon as the selection moves on";
    complete(SelectionResult::area(Rect(0, 0, 80, 40)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !clipboard.isEmpty(); }));
    // The abandoned reading of 60 by 30 is not reused. The final 80 by 40 area gets a recognition
    // and a token of its own.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_TRUE(tokens[0]->isAbandoned());
    EXPECT_FALSE(tokens[1]->isCancelled());
    EXPECT_EQ(read.size(), QSize(80, 40));
    ASSERT_TRUE(idle());

    tokens.clear();
    ASSERT_TRUE(aimAt(Rect(0, 0, 60, 30)));
    complete(SelectionResult::cancelled());
    ASSERT_TRUE(idle());
    EXPECT_TRUE(tokens[0]->isAbandoned());
}

// A recognition that fails, or that is cancelled without an error (as its engine does at
// quit), counts as no text.
TEST_F(CaptureModeRunsTest, FailedOrCancelledRecognitionStillReportsTheQRCodes)
{
    for (const TestSupport::NoResult how : {TestSupport::NoResult::failed, TestSupport::NoResult::cancelled}) {
        SCOPED_TRACE(TestSupport::name(how));
        recognition = [how] { return TestSupport::finishedWithout<OCR::OCRResult>(how); };
        codes = {{"https://example.org", Rect()}};
        clipboard.clear();
        toasts.calls.clear();
        start(CaptureMode::ocrRegion);
        complete(SelectionResult::area(Rect(0, 0, 60, 30)));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.calls.size() == 2; }));
        // Codes that were found win over the failure: the toast reports them and says nothing of
        // the text, in both rounds.
        EXPECT_EQ(toasts.shown.back().message, "QR code copied");
        EXPECT_EQ(clipboard, QStringList{"https://example.org"});
        ASSERT_TRUE(idle());
    }
}

// A recognition that failed is not an area without text: the toast says it failed, and why;
// one cancelled at quit still says nothing was found.
TEST_F(CaptureModeRunsTest, AFailedRecognitionSaysItFailedAndWhyWhereACancelledOneFoundNoText)
{
    // No codes are set here, so the outcome of the recognition decides the toast. The three rows
    // are an error with a reason, an error that means cancelled, and a future cancelled without
    // any error. The last two must look the same to the user.
    const struct {
        std::function<QFuture<OCR::OCRResult>()> recognition;
        QString message;
        QString detail;
        bool failure;
    } cases[] = {
        {[] {
             return QtFuture::makeExceptionalFuture<OCR::OCRResult>(std::make_exception_ptr(
                 OCR::OCRError(OCR::OCRError::Kind::Recognizer, QStringLiteral("Tesseract could not recognise the image"))));
         },
         "Text could not be extracted", "Tesseract could not recognise the image", true},
        {[] { return QtFuture::makeExceptionalFuture<OCR::OCRResult>(std::make_exception_ptr(OCR::OCRError::cancelled())); },
         "No text found in the capture", "", false},
        {[] { return TestSupport::finishedWithout<OCR::OCRResult>(TestSupport::NoResult::cancelled); }, "No text found in the capture",
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        recognition = c.recognition;
        codes.clear();
        clipboard.clear();
        toasts.calls.clear();
        start(CaptureMode::ocrRegion);
        complete(SelectionResult::area(Rect(0, 0, 60, 30)));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.calls.size() == 2; }));
        const ToastContent& result = toasts.shown.back();
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.detail.value_or(QString()), c.detail);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_FALSE(result.copied);
        EXPECT_TRUE(clipboard.isEmpty());
        ASSERT_TRUE(idle());
    }
}

TEST_F(CaptureModeRunsTest, WindowPickedInATextSessionIsRecognisedAtItsOwnScale)
{
    Platform::WindowInfo info;
    info.id = 45;
    info.bounds = Rect(0, 0, 100, 50);
    info.onScreen = true;
    // The window is 100 by 50 points but gives 200 by 100 pixels, so its scale is 200 / 100 = 2,
    // whatever the scale of the display it is on.
    server->addWindow(info, solid(Qt::white, 200, 100));
    recognised = "window text";
    start(CaptureMode::ocrRegion);
    complete(SelectionResult::window(PickableWindow{45, Rect(0, 0, 100, 50)}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.calls.size() == 2; }));
    // The editor button comes last, after a link button if there is one, so back() finds it in
    // either case.
    toasts.shown.back().actions.back().handler();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !editors.opened.empty(); }));
    ASSERT_EQ(editors.opened.size(), 1u);
    EXPECT_DOUBLE_EQ(editors.opened[0].pixelScale, 2.0);
    EXPECT_EQ(clipboard, QStringList{"window text"});
    // A window picked in a text session makes no shutter sound, unlike the window captures above.
    EXPECT_EQ(shutters, 0);
}
