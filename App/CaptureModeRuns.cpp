/*
 * Takes a capture from its mode to finished pixels: an area or window is picked over the selection
 * overlay, while full screen, last area and the self-timer go straight to a display or a stored
 * rectangle. Pixels are asked of the window server first, and a null image or empty grab leads to
 * the fallback functions of the environment. Image runs end in the host's finish() or in the
 * window shot step, text runs in runOCR. The steps are chained as callbacks that carry `done`
 * along, and the host is held by QPointer across each wait because it may be gone when the answer
 * comes. The generation number ties hiding the chrome, ending the selection and showing the chrome
 * again to one run.
 */
#include "App/CaptureModeRuns.h"

#include "App/CaptureRunHost.h"
#include "Capture/CaptureChrome.h"
#include "Capture/CaptureEffects.h"
#include "Capture/CaptureTrace.h"
#include "Capture/CursorCompositor.h"
#include "Capture/DisplayHelpers.h"
#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Capture/NativeScreenCapture.h"
#include "Capture/Selection/SelectionGeometry.h"
#include "DesignSystem/Theme.h"
#include "OCR/QRCodeDetector.h"
#include "OCR/TextRecognizer.h"
#include "Platform/DefaultsStore.h"
#include "Platform/FutureWatch.h"
#include "Platform/Services.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "QuickAccess/ToastInterface.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

using Platform::DisplayInfo;
using Platform::Rect;

namespace {

// Looked up afresh on each call and may be null, so callers test it before use.
std::shared_ptr<Platform::WindowServer> server() { return Platform::services().find<Platform::WindowServer>(); }

QList<DisplayInfo> screens()
{
    const auto s = server();
    return s ? s->displays() : QList<DisplayInfo>();
}

// Pixels per point of the display being aimed at, which an area is snapped to.
double aimedScale()
{
    // With no display under the pointer, two pixels per point are assumed.
    const auto aiming = DisplayHelpers::screenUnderMouse();
    return aiming ? aiming->pixelScale : 2.0;
}

// The pixels of every display together.
double displayPixels()
{
    // Frames are in points, so the scale counts once for each side: 1440 × 900 at 2.0 adds 2880 ×
    // 1800 = 5,184,000 pixels.
    double pixels = 0;
    for (const DisplayInfo& d : screens())
        pixels += d.frame.width() * d.pixelScale * d.frame.height() * d.pixelScale;
    return pixels;
}

std::optional<Platform::DisplayId> idOf(const std::optional<DisplayInfo>& display)
{
    return display ? std::optional(display->id) : std::nullopt;
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The window's own pixels, our windows kept out.
QImage windowImage(Platform::WindowId id)
{
    // A null image stands for both a missing server and a failed grab; windowPicked takes it as
    // the signal to try the fallback.
    const auto s = server();
    QImage image;
    if (s)
        image = CaptureChrome::excludedFromCapture([&] { return s->windowImage(id); });
    CaptureTrace::mark([&] { return QStringLiteral("window pick → pixels in hand (in-process ") + yesNo(!image.isNull()) + QLatin1Char(')'); });
    return image;
}

// The display whose frame holds the rectangle's centre, else the one under the pointer.
std::optional<DisplayInfo> screenHolding(const Rect& area)
{
    // An area across two displays goes to the one with its middle: from x 1800 to 2200 the centre
    // is 2000, which lies on a display spanning 1920 to 3840.
    const Platform::Point centre(area.midX(), area.midY());
    for (const DisplayInfo& d : screens()) {
        if (d.frame.contains(centre))
            return d;
    }
    return DisplayHelpers::screenUnderMouse();
}

// A missing store reads as false.
bool boolSetting(CaptureRunHost& c, const QString& key)
{
    return c.defaults() && c.defaults()->boolValue(key);
}

// Used by image runs that end without pixels, after a cancelled selection or when the fallback
// brings nothing too. Text runs skip it, as they skip prepare().
void settle(CaptureRunHost& c)
{
    if (QuickAccessInterface* q = c.quickAccess())
        q->settleAfterAbandonedCapture();
}

// An empty display means the grab has not told which one the pixels come from.
void prepare(CaptureRunHost& c, std::optional<Platform::DisplayId> display)
{
    if (QuickAccessInterface* q = c.quickAccess())
        q->prepareForIncomingCapture(display);
}

} // namespace

// Binds each outside effect to its real implementation. The members are plain functions so that
// another environment can replace them; this class tests the shutter, both fallbacks and the
// wallpaper fetch for being empty before it calls them.
CaptureModeRuns::Environment CaptureModeRuns::Environment::standard()
{
    Environment env;
    env.playShutter = [] { CaptureEffects::playShutterIfEnabled(); };
    env.fallbackDisplayRect = [](const Rect& r, bool cursor) { return NativeScreenCapture::displayRect(r, cursor); };
    env.fallbackWindow = [](Platform::WindowId id) { return NativeScreenCapture::window(id); };
    env.captureWallpaper = [](Platform::DisplayId d, int size) { return WindowBackdropCompositor::captureWallpaper(d, size); };
    env.text.recognize = [](const QImage& image, std::shared_ptr<OCR::VisionOCREngine::Token> token,
                            OCR::VisionOCREngine::Progress progress) {
        return OCR::TextRecognizer::shared().recognize(image, std::move(token), std::move(progress));
    };
    env.text.detectQRCodes = [](const QImage& image) { return OCR::QRCodeDetector::detect(image, true, true); };
    env.text.prewarm = [] {
        OCR::VisionOCREngine::shared().prewarm([](const QString& stage) {
            // Only the stage that reports the recognisers as ready goes to the trace; other stages
            // are dropped.
            if (stage.startsWith(QLatin1String("recognisers ready")))
                CaptureTrace::mark([&] { return QStringLiteral("text ") + stage; });
        });
    };
    env.text.encodePNG = [](const QImage& image) {
        // Encoding runs on the capture workers, so the image is captured by value and stays alive
        // until the job has used it.
        return CaptureWorkers::shared().run([image] { return ImageExtensions::encoded(image, ImageFormat::png, 1.0); });
    };
    env.text.copyText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    return env;
}

// Members are initialised in the order the class declares them. m_env has to stay ahead of
// m_windowShots and m_text, since both are built from it and the parameter has been moved from by
// then.
CaptureModeRuns::CaptureModeRuns(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_windowShots(m_env.captureWallpaper), m_text(m_env.text)
{
    // A hand that keeps still this long before letting go has mostly reached its mark; reading
    // starts then, and the selection's next change abandons it.
    m_aimRest.setSingleShot(true);
    // Every start() begins the wait again: selection changes at 0, 30 and 60 ms lead to one
    // timeout at about 110 ms.
    m_aimRest.setInterval(50);
    connect(&m_aimRest, &QTimer::timeout, this, &CaptureModeRuns::readAhead);
}

// Runs when m_aimRest times out. It snaps with the same scale and function as areaPixels, so that
// the image read early covers the rectangle a commit would yield. Without a host, an overlay or a
// selection it does nothing.
void CaptureModeRuns::readAhead()
{
    SelectionOverlayInterface* overlay = m_aiming ? m_aiming->selectionOverlay() : nullptr;
    const std::optional<Rect> selection = overlay ? overlay->currentSelection() : std::nullopt;
    if (!selection)
        return;
    const double scale = aimedScale();
    const Rect snapped = SelectionGeometry::snapped(*selection, scale);
    // The size is in points, so the scale is applied twice: 400 × 300 at 2.0 is 480,000 pixels. A
    // selection above the limit is left to be read after the commit.
    if (snapped.width() * snapped.height() * scale * scale > TextRegionCapture::mostPixelsToReadAhead)
        return;
    // Only stills the overlay already holds are used; no fresh grab is made while it is up. If
    // they give no image, nothing is read ahead.
    if (const auto grab = SelectionCapture::grabFromStills(snapped, screens(), overlay->frozenScreens()))
        m_text.readAhead(grab->image);
}

void CaptureModeRuns::shutter()
{
    if (m_env.playShutter)
        m_env.playShutter();
}

// Each case passes `done` to its run and returns, so the call below the switch serves only a value
// without a case.
void CaptureModeRuns::run(CaptureMode mode, int generation, CaptureRunHost& host, std::function<void()> done)
{
    switch (mode) {
    case CaptureMode::area:
        runAreaSelection(host, generation, false, std::move(done));
        return;
    case CaptureMode::ocrRegion:
        // The size of all displays together is known before anything is selected, so text
        // preparation can begin ahead of the overlay.
        m_text.prepare(displayPixels());
        runAreaSelection(host, generation, true, std::move(done));
        return;
    case CaptureMode::window:
        runWindowSelection(host, generation, std::move(done));
        return;
    case CaptureMode::fullScreen:
        // The first empty option picks the display under the pointer; the second says that this
        // run hid no chrome and has none to restore.
        runFullScreen(host, std::nullopt, std::nullopt, std::move(done));
        return;
    case CaptureMode::lastArea:
        runLastArea(host, generation, std::move(done));
        return;
    case CaptureMode::timed:
        runTimed(host, generation, std::move(done));
        return;
    }
    done();
}

// Shows the overlay and calls `resume` with its result, always from a later turn of the event
// loop. Callers can therefore finish their own set-up after this returns, even if the overlay
// answers from inside begin(). `resume` may hold a bare pointer to this object, which is why it
// runs only while both the object and the host exist.
void CaptureModeRuns::waitForOverlay(CaptureRunHost& c, int generation, SelectionMode mode,
                                     std::function<void(const SelectionResult&)> resume)
{
    SelectionOverlayInterface* overlay = c.selectionOverlay();
    c.overlayShown();
    QPointer<CaptureRunHost> self(&c);
    QPointer<CaptureModeRuns> runs(this);
    auto completion = [self, runs, resume](const SelectionResult& result) {
        if (!self || !runs)
            return;
        // The host is told at once, before the deferred step, and for a cancelled selection as
        // well.
        self->takingPixels();
        // The run goes on after the steps that follow begin(), as after a suspension.
        QTimer::singleShot(0, runs, [resume, result] { resume(result); });
    };
    // Without an overlay the run takes the same path as one the user cancelled.
    if (overlay)
        overlay->begin(mode, completion);
    else
        completion(SelectionResult::cancelled());
    CaptureTrace::mark([&] { return mode == SelectionMode::area ? QStringLiteral("t1c overlay up") : QStringLiteral("t1c window picker up"); });
    // The toast is hidden along with the piles here, unlike in runTimed, where it shows the
    // countdown.
    c.hideChromeForCapture(generation, true);
    SelectionCapture::prewarm();
}

// `snapped` is written even when the grab fails, because the caller passes it on to the fallback
// and to selectionEnded().
std::optional<SelectionCapture::Grab> CaptureModeRuns::areaPixels(CaptureRunHost& c, const Rect& area, Rect* snapped)
{
    // An empty list, as when there is no overlay, leaves the grab with fresh pixels only.
    const QList<SelectionCapture::FrozenScreen> frozen =
        c.selectionOverlay() ? c.selectionOverlay()->takeFrozenScreens() : QList<SelectionCapture::FrozenScreen>();
    *snapped = SelectionGeometry::snapped(area, aimedScale());
    auto grab = SelectionCapture::grab(*snapped, screens(), frozen);
    CaptureTrace::mark([&] { return QStringLiteral("selection committed → pixels in hand (frozen ") + QString::number(frozen.size()) + QLatin1Char(')'); });
    return grab;
}

// Answers through `then`, which gets an empty option if no fallback is set, the image is null or
// no display can be found for the area.
void CaptureModeRuns::fallbackAreaGrab(const Rect& area, GrabHandler then)
{
    if (!m_env.fallbackDisplayRect) {
        then(std::nullopt);
        return;
    }
    // The fallback expects a rectangle measured from the top left, hence the conversion; `false`
    // leaves the pointer out.
    const QFuture<QImage> image = m_env.fallbackDisplayRect(NativeScreenCapture::topLeftGlobalRect(area), false);
    Platform::whenReady<QImage>(image, this, [area, then](const QImage& pixels) {
        const auto screen = pixels.isNull() ? std::nullopt : screenHolding(area);
        if (!screen) {
            then(std::nullopt);
            return;
        }
        // The image carries no scale of its own here, so the one of the display holding the area
        // is used.
        then(SelectionCapture::Grab{pixels, *screen, screen->pixelScale});
    });
}

// Finishes an area or last-area run. Callers that already have a grab have played the shutter
// themselves; an empty grab starts the fallback with the same snapped rectangle.
void CaptureModeRuns::afterAreaGrab(CaptureRunHost& c, std::optional<SelectionCapture::Grab> grab, const Rect& snapped,
                                    CaptureMode mode, bool ocrOnly, Done done)
{
    QPointer<CaptureRunHost> self(&c);
    // Shared by both routes. If the host has gone, the pixels are dropped but `done` is still
    // called.
    auto handOn = [this, self, mode, ocrOnly, done](const SelectionCapture::Grab& g) {
        if (self) {
            if (ocrOnly)
                m_text.runOCR(*self, g.image, g.scale);
            else
                self->finish(g.image, mode, g.screen.id, g.scale);
        }
        done();
    };
    if (grab) {
        handOn(*grab);
        return;
    }
    fallbackAreaGrab(snapped, [this, self, ocrOnly, handOn, done](std::optional<SelectionCapture::Grab> fallback) {
        if (fallback) {
            // The first attempt brought no pixels and so made no sound; it is due now that the
            // fallback has delivered.
            if (!ocrOnly)
                shutter();
            handOn(*fallback);
            return;
        }
        // runOCR is not reached on this path, so a reading begun early has to be abandoned here.
        if (ocrOnly)
            m_text.dropAhead();
        else if (self)
            settle(*self);
        done();
    });
}

// Used for images and, with `ocrOnly`, for text. A text run adds reading ahead and leaves out the
// shutter, prepare() and settle(). The session may also end in a picked window, which goes to
// windowPicked.
void CaptureModeRuns::runAreaSelection(CaptureRunHost& c, int generation, bool ocrOnly, Done done)
{
    c.armOverlayModeTracking(SelectionMode::area, ocrOnly);
    CaptureTrace::mark([] { return QStringLiteral("t1b runAreaSelection → overlay"); });
    QPointer<CaptureRunHost> self(&c);
    if (ocrOnly && c.selectionOverlay()) {
        m_aiming = &c;
        // A reading of other pixels than the selection's is of no use to the capture.
        c.selectionOverlay()->setOnSelectionChanged([this] {
            // The order matters: the reading of the old selection is dropped first, then the rest
            // period starts over for the new one.
            m_text.dropAhead();
            m_aimRest.start();
        });
    }
    waitForOverlay(c, generation, SelectionMode::area, [this, self, generation, ocrOnly, done](const SelectionResult& result) {
        if (ocrOnly) {
            // Timer and change callback are both shut off before the result is handled, so that no
            // new reading ahead can start once the selection is over.
            m_aimRest.stop();
            if (self && self->selectionOverlay())
                self->selectionOverlay()->setOnSelectionChanged(nullptr);
            // An area's pixels go to runOCR, which takes the reading over or abandons it.
            if (result.kind() != SelectionResult::Kind::area)
                m_text.dropAhead();
        }
        if (!self) {
            done();
            return;
        }
        CaptureRunHost& c = *self;
        switch (result.kind()) {
        case SelectionResult::Kind::cancelled:
            // A cancelled selection has no rectangle to report as the last area.
            c.selectionEnded(generation, std::nullopt);
            if (!ocrOnly)
                settle(c);
            done();
            return;
        case SelectionResult::Kind::area: {
            if (ocrOnly)
                CaptureTrace::mark([] { return QStringLiteral("text selection committed"); });
            Rect snapped;
            const auto grab = areaPixels(c, result.areaRect(), &snapped);
            if (!ocrOnly) {
                if (grab)
                    shutter(); // only once the pixels are in hand
                prepare(c, grab ? std::optional(grab->screen.id) : std::nullopt);
            }
            // The snapped rectangle is reported rather than the raw one. runLastArea later grabs
            // the host's stored area as it stands, without snapping it again.
            c.selectionEnded(generation, snapped);
            afterAreaGrab(c, grab, snapped, CaptureMode::area, ocrOnly, done);
            return;
        }
        case SelectionResult::Kind::window:
            // The wallpaper comes from the host here, where prewarmWindowBackdrop stores it during
            // the session; runWindowSelection passes one it fetched itself.
            windowPicked(c, generation, result.pickedWindow(), ocrOnly, c.windowModeWallpaperPrewarm(),
                         c.windowModePrewarmedDisplayID(), done);
            return;
        }
    });
    // This still comes before the result is handled, as waitForOverlay puts that off to a later
    // event loop turn.
    if (c.selectionOverlay())
        c.selectionOverlay()->applyFrozenImages();
}

// Takes the picked window's pixels, from the server or else the fallback, and sends them to text
// reading or to the window shot step. `prewarm` and `prewarmed` are the wallpaper fetch and its
// display, and matter only for images.
void CaptureModeRuns::windowPicked(CaptureRunHost& c, int generation, const PickableWindow& window, bool ocrOnly,
                                   const std::optional<QFuture<QImage>>& prewarm, std::optional<Platform::DisplayId> prewarmed,
                                   Done done)
{
    const QImage image = windowImage(window.id);
    QPointer<CaptureRunHost> self(&c);
    // The scale is image pixels over points: 1600 pixels for a window 800 wide gives 2.0. A frame
    // without width would mean dividing by zero, so the aimed display's scale stands in.
    auto textScale = [window](const QImage& pixels) {
        if (window.frame.width() > 0)
            return pixels.width() / window.frame.width();
        return aimedScale();
    };
    auto handOn = [this, self, ocrOnly, prewarm, prewarmed, textScale, done](const QImage& pixels) {
        if (!self) {
            done();
            return;
        }
        if (ocrOnly) {
            m_text.runOCR(*self, pixels, textScale(pixels));
            done();
            return;
        }
        // `done` goes along instead of being called here, so the run ends when the window shot
        // step says so.
        m_windowShots.finishWindowPick(*self, pixels, prewarm, prewarmed, done);
    };
    if (!image.isNull()) {
        if (!ocrOnly) {
            shutter();
            prepare(c, idOf(DisplayHelpers::screenUnderMouse()));
        }
        c.selectionEnded(generation, std::nullopt);
        handOn(image);
        return;
    }
    // The session is closed before the fallback starts; shutter and prepare() wait until it has
    // really brought pixels.
    c.selectionEnded(generation, std::nullopt);
    if (!m_env.fallbackWindow) {
        if (!ocrOnly)
            settle(c);
        done();
        return;
    }
    Platform::whenReady<QImage>(m_env.fallbackWindow(window.id), this, [this, self, ocrOnly, handOn, done](const QImage& pixels) {
        if (!self) {
            done();
            return;
        }
        // Both sources have failed by now, so an image run settles the quick access and ends.
        if (pixels.isNull()) {
            if (!ocrOnly)
                settle(*self);
            done();
            return;
        }
        if (!ocrOnly) {
            shutter();
            prepare(*self, idOf(DisplayHelpers::screenUnderMouse()));
        }
        handOn(pixels);
    });
}

// Starts the fetch at the size the finished shot needs for this display; empty if the environment
// has no wallpaper function.
std::optional<QFuture<QImage>> CaptureModeRuns::wallpaperPrewarm(const DisplayInfo& display)
{
    if (!m_env.captureWallpaper)
        return std::nullopt;
    return m_env.captureWallpaper(display.id, WindowShotFinish::wallpaperPixelSize(display));
}

void CaptureModeRuns::runWindowSelection(CaptureRunHost& c, int generation, Done done)
{
    // Without stored preferences the wallpaper style is assumed, so the fetch below still takes
    // place.
    const WindowBackdropStyle style = c.defaults() ? Preferences(*c.defaults()).windowBackdropStyle() : WindowBackdropStyle::wallpaper;
    const auto display = DisplayHelpers::screenUnderMouse();
    std::optional<QFuture<QImage>> prewarm;
    // The fetch starts before the overlay is shown, so it can go on while the user is still
    // picking.
    if (style == WindowBackdropStyle::wallpaper && display)
        prewarm = wallpaperPrewarm(*display);
    // The display is noted now because the pointer may be on another one by the time a window is
    // picked.
    const std::optional<Platform::DisplayId> prewarmed = idOf(display);

    c.armOverlayModeTracking(SelectionMode::window, false);
    QPointer<CaptureRunHost> self(&c);
    waitForOverlay(c, generation, SelectionMode::window, [this, self, generation, prewarm, prewarmed, done](const SelectionResult& result) {
        if (!self) {
            done();
            return;
        }
        CaptureRunHost& c = *self;
        switch (result.kind()) {
        case SelectionResult::Kind::cancelled:
            c.selectionEnded(generation, std::nullopt);
            settle(c);
            done();
            return;
        case SelectionResult::Kind::window:
            windowPicked(c, generation, result.pickedWindow(), false, prewarm, prewarmed, done);
            return;
        // A window session can end in an area too; it is then finished as an area capture, with
        // its own last area.
        case SelectionResult::Kind::area: {
            Rect snapped;
            const auto grab = areaPixels(c, result.areaRect(), &snapped);
            if (grab)
                shutter();
            prepare(c, grab ? std::optional(grab->screen.id) : std::nullopt);
            c.selectionEnded(generation, snapped);
            afterAreaGrab(c, grab, snapped, CaptureMode::area, false, done);
            return;
        }
        }
    });
}

// Fetches the wallpaper for an area session that may turn to window picking. One already held by
// the host is kept, so repeated calls start no second fetch. Unlike runWindowSelection, it does
// nothing without stored preferences.
void CaptureModeRuns::prewarmWindowBackdrop(CaptureRunHost& c)
{
    if (!c.defaults() || Preferences(*c.defaults()).windowBackdropStyle() != WindowBackdropStyle::wallpaper
        || c.windowModeWallpaperPrewarm())
        return;
    const auto display = DisplayHelpers::screenUnderMouse();
    if (!display)
        return;
    if (auto prewarm = wallpaperPrewarm(*display))
        c.setWindowModePrewarm(*prewarm, display->id);
}

// `on` fixes the display, otherwise the one under the pointer is taken. `restoringChrome` is the
// generation whose chrome comes back once the pixels are in or have failed; the self-timer passes
// its own.
void CaptureModeRuns::runFullScreen(CaptureRunHost& c, std::optional<DisplayInfo> on, std::optional<int> restoringChrome, Done done)
{
    c.takingPixels();
    const std::optional<DisplayInfo> screen = on ? on : DisplayHelpers::screenUnderMouse();
    if (!screen) {
        done();
        return;
    }
    prepare(c, screen->id);
    const bool showCursor = boolSetting(c, PreferenceKeys::showCursorInCapture);

    QImage image;
    if (const auto s = server())
        image = CaptureChrome::excludedFromCapture([&] { return s->displayImage(screen->id); });
    // The pointer is painted onto the server's image as a separate step, and only if the setting
    // asks for it.
    if (!image.isNull() && showCursor)
        CursorCompositor::drawPointer(image, *screen);
    CaptureTrace::mark([&] { return QStringLiteral("t2 display grabbed in-process (") + yesNo(!image.isNull()) + QLatin1Char(')'); });

    QPointer<CaptureRunHost> self(&c);
    // The common end of both routes. Chrome is restored before the null test, so a failed capture
    // brings it back as well.
    auto land = [this, self, screen, restoringChrome, done](const QImage& pixels) {
        if (!self) {
            done();
            return;
        }
        if (restoringChrome)
            self->restoreChrome(*restoringChrome);
        if (pixels.isNull()) {
            settle(*self);
        } else {
            shutter();
            self->finish(pixels, CaptureMode::fullScreen, screen->id, screen->pixelScale);
        }
        done();
    };
    // With no fallback set, the null image is landed too, which settles the quick access and ends
    // the run.
    if (!image.isNull() || !m_env.fallbackDisplayRect) {
        land(image);
        return;
    }
    const QFuture<QImage> fallback = m_env.fallbackDisplayRect(NativeScreenCapture::topLeftGlobalRect(screen->frame), showCursor);
    // The image is taken by value because the pointer may be painted onto it.
    Platform::whenReady<QImage>(fallback, this, [screen, showCursor, land](QImage pixels) {
        // The tool cannot draw the pointer; it is drawn here instead.
        if (showCursor && !pixels.isNull())
            CursorCompositor::drawPointer(pixels, *screen);
        land(pixels);
    });
}

// Repeats the stored rectangle without an overlay; if none is stored yet, the user is asked for
// one by an ordinary area selection.
void CaptureModeRuns::runLastArea(CaptureRunHost& c, int generation, Done done)
{
    const std::optional<Rect> last = c.lastAreaRect();
    if (!last) {
        runAreaSelection(c, generation, false, std::move(done));
        return;
    }
    const Rect area = *last;
    c.takingPixels();
    // The grab has not been made yet, so the display under the pointer is announced; finish()
    // later gets the one the pixels came from.
    prepare(c, idOf(DisplayHelpers::screenUnderMouse()));
    // No overlay was up, so there are no stills to pass and the pixels are fresh.
    const auto grab = SelectionCapture::grab(area, screens(), {});
    if (grab) {
        shutter();
        c.finish(grab->image, CaptureMode::lastArea, grab->screen.id, grab->scale);
        done();
        return;
    }
    // The empty grab sends this straight to the fallback, which also plays the shutter if it
    // succeeds.
    afterAreaGrab(c, std::nullopt, area, CaptureMode::lastArea, false, std::move(done));
}

void CaptureModeRuns::runTimed(CaptureRunHost& c, int generation, Done done)
{
    qint64 seconds = c.defaults() ? c.defaults()->integer(PreferenceKeys::selfTimerSeconds) : 5;
    // A stored zero or negative value counts as five seconds, the same as having no store.
    if (seconds <= 0)
        seconds = 5;
    // Chosen once, at the start: moving the pointer to another display during the countdown does
    // not change what is captured.
    const auto display = DisplayHelpers::screenUnderMouse();
    // The piles go; the toast stays, as it carries the countdown.
    c.hideChromeForCapture(generation, false);
    tick(c, generation, int(seconds), int(seconds), display, std::move(done));
}

// Shows one number, waits one tick and calls itself with the next. With `seconds` at 3 and the
// default tick, 3, 2 and 1 appear at 0, 1 and 2 seconds and the capture starts at 3.
void CaptureModeRuns::tick(CaptureRunHost& c, int generation, int seconds, int n, std::optional<DisplayInfo> display, Done done)
{
    ToastContent content;
    content.message = QStringLiteral("Capturing in ") + QString::number(n) + QChar(0x2026);
    content.icon = QStringLiteral("timer");
    content.iconTint = Theme::Colors::accent().current();
    if (ToastInterface* toasts = c.toasts()) {
        // Only the first number puts up a toast; later ones change its text in place.
        if (n == seconds)
            toasts->present(content, idOf(display), false);
        else
            toasts->updateInPlace(content, false);
    }
    QPointer<CaptureRunHost> self(&c);
    QTimer::singleShot(m_env.tickMilliseconds, this, [this, self, generation, seconds, n, display, done] {
        if (!self) {
            done();
            return;
        }
        if (n > 1) {
            tick(*self, generation, seconds, n - 1, display, done);
            return;
        }
        // The countdown is dismissed before the display is read.
        if (ToastInterface* toasts = self->toasts())
            toasts->dismiss(true);
        // The generation is the one runTimed hid the piles for, so runFullScreen restores exactly
        // those.
        runFullScreen(*self, display, generation, done);
    });
}
