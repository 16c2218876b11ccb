/*
 * Admits one capture at a time and carries each finished image to the editor or a card, the
 * clipboard, the save folder and the history. capture() starts or queues a press, run() passes it
 * to the runs object, and the work reports back through the host calls, finish() and a done
 * callback. A generation number separates the current run from older ones still winding up.
 * Encodings and saves run in worker groups and return as futures. Remembered captures give up
 * their pixels once PNG bytes or a history entry can replace them.
 */
#include "App/CaptureCoordinator.h"

#include "App/CaptureRuns.h"
#include "Capture/CaptureTrace.h"
#include "Capture/Imaging/ImageDecoder.h"
#include "Editor/AnnotationFile.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "History/CaptureHistoryInterface.h"
#include "Models/AfterCaptureActions.h"
#include "Onboarding/FirstRunWindowsInterface.h"
#include "Platform/DefaultsStore.h"
#include "Platform/FutureWatch.h"
#include "Platform/NotificationCenter.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "QuickAccess/SpacePeekInterface.h"
#include "QuickAccess/ToastInterface.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Settings/PreferenceKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

QString modeName(SelectionMode mode) { return mode == SelectionMode::area ? QStringLiteral("area") : QStringLiteral("window"); }

// The id, date and mode stay the same, so cards and records that look a capture up by id still
// find the changed copy.
CaptureResult withImage(const CaptureResult& result, const QImage& image)
{
    CaptureResult copy = result;
    copy.image = image;
    return copy;
}

// Does not block: result() would wait for a running task, so unfinished, cancelled and empty tasks
// are turned away first. A finished encoding may also hold nullopt itself, which comes back as no
// bytes.
std::optional<QByteArray> bytesOf(const std::optional<CaptureCoordinator::PNGTask>& png)
{
    if (!png || !png->isFinished() || png->isCanceled() || png->resultCount() == 0)
        return std::nullopt;
    return png->result();
}

// The image as kept: its pixels, else its PNG decoded; null when neither can be had.
QImage pixelsOf(const QImage& image, const std::optional<CaptureCoordinator::PNGTask>& png)
{
    // Decoding happens synchronously on the calling thread, so it is left for images whose pixels
    // have been let go.
    if (!image.isNull())
        return image;
    if (const auto bytes = bytesOf(png))
        return ImageDecoder::decode(*bytes).value_or(QImage());
    return {};
}

// The toasts are always drawn dark, so the secondary text colour is its dark value.
const QColor kSecondaryTint(0x9A, 0x9A, 0xA4);

} // namespace

CaptureCoordinator::CaptureCoordinator(Services services, QObject* parent)
    : CaptureRunHost(parent), m_s(std::move(services))
{
}

// Both groups are closed before either is waited for. Saves themselves wait for encodings, so the
// encodings are waited for first. The worker tasks hold copies of the images and functions, not
// this object.
CaptureCoordinator::~CaptureCoordinator()
{
    m_encodes.close();
    m_saves.close();
    m_encodes.wait();
    m_saves.wait();
}

// A press during a run has one of three outcomes: it is queued, it is ignored, or it cancels the
// live overlay and is queued in its place. With no run in progress it needs screen access and then
// starts a new generation.
void CaptureCoordinator::capture(CaptureMode mode)
{
    CaptureTrace::mark([&] { return QStringLiteral("t1 coordinator entry (") + rawValue(mode) + QLatin1Char(')'); });

    if (m_stopping)
        return;
    if (m_isCapturing) {
        if (m_overlayIsUp) {
            // Compares the press with what the overlay shows now, not with how it was opened. If
            // the user switched an area overlay to window mode, a press for area is a change. Text
            // sessions are told apart by their flag, and modes without an overlay form here, such
            // as full screen, do not match.
            const bool matches = (mode == CaptureMode::area && !m_overlaySessionIsOCR && m_overlayMode == SelectionMode::area)
                || (mode == CaptureMode::window && !m_overlaySessionIsOCR && m_overlayMode == SelectionMode::window)
                || (mode == CaptureMode::ocrRegion && m_overlaySessionIsOCR);
            // A selection that already exists is about to be taken, so the same chord now means
            // one more capture. Without a selection the press would only ask for the overlay that
            // is already up.
            if (matches && m_s.selectionOverlay && m_s.selectionOverlay->currentSelection()) {
                m_queuedCapture = mode;
                CaptureTrace::mark([&] { return QStringLiteral("  drag committing — press QUEUED as next capture"); });
            } else if (matches) {
                CaptureTrace::mark([&] { return QStringLiteral("  overlay already in ") + modeName(m_overlayMode) + QStringLiteral(" — press ignored"); });
            } else {
                // Queued before the cancel, because cancelling may end the run at once, and the
                // end of the run is where the queued mode is picked up.
                m_queuedCapture = mode;
                CaptureTrace::mark([&] { return QStringLiteral("  overlay live — SWITCHING to ") + rawValue(mode); });
                if (m_s.selectionOverlay)
                    m_s.selectionOverlay->cancel();
            }
        } else if (m_selectionUIDone) {
            // The queue holds a single mode, so a later press replaces an earlier one.
            m_queuedCapture = mode;
            CaptureTrace::mark([&] { return QStringLiteral("  shot landed — QUEUED"); });
        } else {
            CaptureTrace::mark([&] { return QStringLiteral("  aim not up yet — press ignored"); });
        }
        return;
    }

    // Asked before any run state changes, so a refusal leaves nothing to undo.
    if (!ensurePermission())
        return;
    if (m_s.prewarmEffects)
        m_s.prewarmEffects();

    // Claimed here and not in the queued call: a second press arriving before the event loop gets
    // to run() must already see a capture in progress.
    m_isCapturing = true;
    m_selectionUIDone = false;
    const int generation = ++m_runGeneration;
    // A queued call keeps the press handler short, like a task started on the main actor.
    QTimer::singleShot(0, this, [this, mode, generation] { run(mode, generation); });
}

// An unset hasScreenAccess counts as no access. When access is missing, the permission window is
// for users who finished onboarding; all others, including when there is no defaults store, get
// onboarding.
bool CaptureCoordinator::ensurePermission()
{
    if (m_s.hasScreenAccess && m_s.hasScreenAccess())
        return true;
    if (m_s.firstRun) {
        if (m_s.defaults && m_s.defaults->boolValue(PreferenceKeys::hasCompletedOnboarding))
            m_s.firstRun->showPermissionWindow();
        else
            m_s.firstRun->showOnboarding();
    }
    return false;
}

void CaptureCoordinator::run(CaptureMode mode, int generation)
{
    // Runs can overlap, since selectionEnded() admits the next capture before the former one has
    // called done. The count keeps the peek suspended from the first start to the last end.
    if (++m_activeRuns == 1 && m_s.peek) {
        m_s.peek->setSuspended(true);
        m_s.peek->dismiss();
        if (m_s.peek->hasSpaceKey())
            m_s.peek->unregisterSpaceKey();
    }
    // Copies of this callback share one flag, so a second call does nothing. Without it the count
    // would drop too far and the peek would come back during another run.
    auto done = [this, generation, finished = std::make_shared<bool>(false)] {
        if (*finished)
            return;
        *finished = true;
        if (--m_activeRuns == 0 && m_s.peek) {
            m_s.peek->setSuspended(false);
            // The space key is taken again only when the peek is still armed and does not hold it
            // already.
            if (m_s.peek->isArmed() && !m_s.peek->hasSpaceKey())
                m_s.peek->registerSpaceKey();
        }
        endOfRun(generation);
    };
    // Without a runs object the run ends at once, which clears m_isCapturing; otherwise later
    // presses would be treated as coming during a capture.
    if (m_s.runs)
        m_s.runs->run(mode, generation, *this, done);
    else
        done();
}

void CaptureCoordinator::endOfRun(int generation)
{
    restoreChrome(generation);
    // An older run must not end a newer one. If run 1 ended its selection early and run 2 has
    // started, run 1 arrives here with generation 1 against 2 and touches only its own chrome.
    if (m_runGeneration == generation && m_isCapturing) {
        m_isCapturing = false;
        // m_isCapturing is already false, so capture() starts the queued mode instead of queueing
        // it again; the exchange empties the slot first, so that the new run can fill it.
        if (const auto queued = std::exchange(m_queuedCapture, std::nullopt))
            capture(*queued);
        // If the queued capture has just started, this does nothing and the deferred work waits
        // for a later end.
        flushDeferredForeground();
    }
}

void CaptureCoordinator::overlayShown() { m_overlayIsUp = true; }

// From here on a press is queued as the next capture instead of being compared with the overlay.
void CaptureCoordinator::takingPixels()
{
    m_overlayIsUp = false;
    m_selectionUIDone = true;
}

void CaptureCoordinator::hideChromeForCapture(int generation, bool toastToo)
{
    // The latest run to hide the chrome owns it. An older run's restore then finds another
    // generation and leaves the cards hidden for the shot in progress.
    m_chromeHiddenBy = generation;
    if (m_s.quickAccess)
        m_s.quickAccess->setHiddenForCapture(true);
    if (toastToo && m_s.toasts)
        m_s.toasts->setHiddenForCapture(true);
}

void CaptureCoordinator::restoreChrome(int generation)
{
    if (m_chromeHiddenBy != generation)
        return;
    m_chromeHiddenBy.reset();
    if (m_s.quickAccess)
        m_s.quickAccess->setHiddenForCapture(false);
    // Done even when this run hid only the cards.
    if (m_s.toasts)
        m_s.toasts->setHiddenForCapture(false);
}

// Frees the coordinator for the next capture while this one's image is still being worked on. The
// later endOfRun() then finds either no capture in progress or a newer generation.
void CaptureCoordinator::selectionEnded(int generation, const std::optional<Platform::Rect>& areaRect)
{
    restoreChrome(generation);
    // Kept before the generation check, so even an overtaken run updates the last area; a run
    // without an area leaves the former one in place.
    if (areaRect)
        m_lastAreaRect = areaRect;
    if (generation != m_runGeneration)
        return;
    m_selectionUIDone = true;
    if (m_isCapturing) {
        m_isCapturing = false;
        if (const auto queued = std::exchange(m_queuedCapture, std::nullopt))
            capture(*queued);
    }
    flushDeferredForeground();
}

void CaptureCoordinator::armOverlayModeTracking(SelectionMode initial, bool isOCR)
{
    m_overlayMode = initial;
    m_overlaySessionIsOCR = isOCR;
    // A wallpaper fetched for an earlier overlay session must not be used in this one.
    m_windowModeWallpaperPrewarm.reset();
    m_windowModePrewarmedDisplayID.reset();
    if (!m_s.selectionOverlay)
        return;
    // The overlay keeps this callback and may outlive the coordinator, hence the guarded pointer.
    QPointer<CaptureCoordinator> self(this);
    m_s.selectionOverlay->setOnModeChanged([self, isOCR](SelectionMode mode) {
        if (!self)
            return;
        self->m_overlayMode = mode;
        // The backdrop is prepared on a switch to window mode, not for an overlay that starts in
        // it, and not for text sessions, which skip it.
        if (mode == SelectionMode::window && !isOCR && self->m_s.runs)
            self->m_s.runs->prewarmWindowBackdrop(*self);
    });
}

void CaptureCoordinator::setWindowModePrewarm(const QFuture<QImage>& wallpaper, DisplayId display)
{
    m_windowModeWallpaperPrewarm = wallpaper;
    m_windowModePrewarmedDisplayID = display;
}

void CaptureCoordinator::deferForeground(std::function<void()> work)
{
    m_deferredForeground.push_back(std::move(work));
}

void CaptureCoordinator::flushDeferredForeground()
{
    if (m_isCapturing || m_deferredForeground.empty())
        return;
    // The list is swapped out before it runs, so work that defers more adds to a fresh list and
    // does not disturb the loop.
    const auto work = std::exchange(m_deferredForeground, {});
    for (const auto& item : work)
        item();
}

// The image may be a quick version, with the full one following in pendingFullImage. Card, editor
// and notification start from the quick image; encoding, clipboard, save and history wait for the
// full one. They all share one result id, which is how the later stages find the card and the
// records again.
void CaptureCoordinator::finish(const QImage& image, CaptureMode mode, std::optional<DisplayId> display, double pixelScale,
                                std::optional<QFuture<QImage>> pendingFullImage)
{
    const CaptureResult result{QUuid::createUuid(), image, mode, display, QDateTime::currentDateTime(), pixelScale};
    const AfterCaptureActions actions(m_s.defaults ? m_s.defaults->integer(PreferenceKeys::afterCaptureActions) : 1);
    const bool openEditor = actions.contains(AfterCaptureActions::openEditor());
    const bool save = actions.contains(AfterCaptureActions::saveToFolder());
    const bool historyOn = m_s.defaults && m_s.defaults->boolValue(PreferenceKeys::historyEnabled);

    // Without a pending image the given one is wrapped as a finished future, so the code below has
    // one path for both cases.
    const QFuture<QImage> full = pendingFullImage ? *pendingFullImage : QtFuture::makeReadyFuture(image);

    std::optional<QFuture<std::optional<QByteArray>>> sharedPNG;
    // The PNG is skipped only when the editor opens and neither a save nor the history needs it.
    // Editor plus save still encodes, and so does any capture that gets a card.
    if (!(openEditor && !save && !historyOn) && m_s.encodePNG) {
        // A full image that never comes leaves the quick one.
        sharedPNG = m_encodes.run([full, image, encode = m_s.encodePNG]() -> std::optional<QByteArray> {
            CaptureWorkers::waitFor(full);
            return encode(Platform::resultOf(full).value_or(image));
        });
    }

    if (openEditor) {
        if (m_s.quickAccess)
            m_s.quickAccess->settleAfterAbandonedCapture();
        auto open = [editors = m_s.editors, result] {
            if (editors)
                editors->open(result, {}, std::nullopt, std::nullopt);
        };
        // While another capture is running the editor waits, so that its window does not open in
        // the middle of a selection.
        if (m_isCapturing)
            deferForeground(open);
        else
            open();
    } else {
        CaptureTrace::mark([&] { return QStringLiteral("CARD presented (") + rawValue(mode) + QLatin1Char(')'); });
        if (m_s.quickAccess) {
            QuickAccessInterface::Presentation presentation;
            presentation.result = result;
            presentation.didCopyToClipboard = actions.contains(AfterCaptureActions::copyToClipboard());
            presentation.display = display;
            presentation.sharedPNG = sharedPNG;
            presentation.pendingFull = pendingFullImage;
            m_s.quickAccess->present(presentation);
        }
        // The shared encoding is of the full image: a quick image waits for the upgrade.
        rememberReopenable(result, std::nullopt, pendingFullImage ? std::nullopt : sharedPNG);
        // The end of the encoding is the first moment at which the remembered pixels can be
        // replaced by bytes.
        if (sharedPNG)
            Platform::whenFinished<std::optional<QByteArray>>(*sharedPNG, this, [this](const auto&) { releaseRememberedPixels(); });
    }

    if (pendingFullImage) {
        Platform::whenReady<QImage>(*pendingFullImage, this, [this, result, sharedPNG](const QImage& fullImage) {
            const CaptureResult upgraded = withImage(result, fullImage);
            upgradeReopenable(result.id, upgraded, sharedPNG);
            // The quick image stays on the card for at least 0.7 s.
            const qint64 wait = 700 - result.date.msecsTo(QDateTime::currentDateTime());
            // If the full image is ready 250 ms after the capture, the card changes after another
            // 450 ms. At 900 ms the remainder is -200 and is clamped to 0, so it changes on the
            // next turn of the event loop.
            QTimer::singleShot(std::max<qint64>(0, wait), this, [this, upgraded, sharedPNG] {
                if (m_s.quickAccess)
                    m_s.quickAccess->upgradeCardImage(upgraded.id, upgraded, sharedPNG);
            });
        });
    }

    if (actions.contains(AfterCaptureActions::copyToClipboard()) && m_s.copyInBackground) {
        Platform::whenReady<QImage>(full, this, [copy = m_s.copyInBackground, sharedPNG](const QImage& fullImage) {
            copy(fullImage, sharedPNG);
        });
    }

    // Holds the capture until its image and its save have settled. finishBeforeQuit() empties the
    // same list, so work still open at quit reaches the history too.
    if (m_s.history)
        m_pendingRecords.push_back({result, full, sharedPNG, std::nullopt});
    auto record = [this, id = result.id, full](const std::optional<QString>& savedFile) {
        Platform::whenFinished<QImage>(full, this, [this, id, savedFile](const std::optional<QImage>& fullImage) {
            // Taken out before the image is checked, so a capture whose full image failed does not
            // stay in the list.
            const std::optional<PendingRecord> pending = takePendingRecord(id);
            if (!fullImage)
                return;
            // Also empty when there is no history, as nothing was pushed then, or when
            // finishBeforeQuit() was quicker; this guards the pointer and prevents a second entry.
            if (pending)
                m_s.history->record(withImage(pending->result, *fullImage), savedFile, pending->png);
            settled();
        });
    };

    if (save && m_s.saveToDefaultLocation) {
        const QFuture<CaptureSaveOutcome> saved =
            m_saves.run([full, image, sharedPNG, scale = pixelScale, saveTo = m_s.saveToDefaultLocation] {
                // The save waits for the shared encoding, so that it can be handed those bytes
                // along with the image.
                if (sharedPNG)
                    CaptureWorkers::waitFor(*sharedPNG);
                // Two layers of optional collapse here: a task that failed and an encoder that
                // returned nothing both mean no bytes. The image then falls back to the quick one
                // if the full one failed.
                const std::optional<QByteArray> png = sharedPNG ? Platform::resultOf(*sharedPNG).value_or(std::nullopt) : std::nullopt;
                CaptureWorkers::waitFor(full);
                return saveTo(Platform::resultOf(full).value_or(image), QDateTime::currentDateTime(), scale, png);
            });
        // The card is given a future for the file alone, filled in when the save ends. QPromise
        // can only be moved, while the callback has to be copyable, so the promise lives in a
        // shared_ptr.
        if (!openEditor && m_s.quickAccess) {
            QPromise<std::optional<QString>> file;
            m_s.quickAccess->attachCaptureSave(file.future(), result.id);
            file.start();
            Platform::whenReady<CaptureSaveOutcome>(saved, this, [file = std::make_shared<decltype(file)>(std::move(file))](const CaptureSaveOutcome& o) {
                file->addResult(o.file);
                file->finish();
            });
        }
        // The last record is this capture's own, pushed earlier in the same call.
        if (m_s.history)
            m_pendingRecords.back().saved = saved;
        // A save that ended without an outcome drops the pending record and writes no history. One
        // that reports an error still goes into the history, just without a file path.
        Platform::whenFinished<CaptureSaveOutcome>(saved, this, [this, id = result.id, record](const std::optional<CaptureSaveOutcome>& outcome) {
            if (!outcome) {
                takePendingRecord(id);
                return;
            }
            if (outcome->file) {
                // The record may already have been pushed out by newer captures, or not exist
                // because the editor was opened; then there is nothing to update.
                for (ReopenableCapture& r : m_reopenable) {
                    if (r.result.id == id) {
                        r.savedFile = outcome->file;
                        break;
                    }
                }
            } else {
                showSaveFailure(outcome->error);
            }
            record(outcome->file);
        });
    } else {
        // Nothing to wait for but the full image, so the history entry has no file path.
        record(std::nullopt);
    }

    // Posted as soon as the work is set up: the save may still be running, and the image is the
    // quick one when a full one is pending.
    Platform::NotificationCenter::shared().post(Platform::Notifications::captureFinished, QVariant::fromValue(result));
}

// Encodings come first because saves depend on them. One pass of the event loop then delivers the
// callbacks their futures have queued.
void CaptureCoordinator::waitForBackgroundWork()
{
    m_encodes.wait();
    m_saves.wait();
    QCoreApplication::processEvents();
}

// From now on capture() refuses new presses. Taking the whole list also means that a callback
// arriving late finds no record and cannot enter the same capture twice.
void CaptureCoordinator::finishBeforeQuit()
{
    m_stopping = true;
    m_isCapturing = false;
    m_queuedCapture.reset();
    // No event loop carries the ends of the saves and of the full images now: they are waited
    // for here, in capture order (saves are taken in that order).
    for (const PendingRecord& pending : std::exchange(m_pendingRecords, {})) {
        std::optional<QString> savedFile;
        if (pending.saved) {
            const std::optional<CaptureSaveOutcome> outcome = Platform::resultOf(*pending.saved);
            // Same rule as in finish(): a save without an outcome leaves no history entry, while a
            // reported error leaves one without a path.
            if (!outcome)
                continue;
            savedFile = outcome->file;
        }
        if (const std::optional<QImage> image = Platform::resultOf(pending.full))
            m_s.history->record(withImage(pending.result, *image), savedFile, pending.png);
    }
}

// A record can be taken once, which makes the list the guard against double entries. Erasing keeps
// the others in capture order.
std::optional<CaptureCoordinator::PendingRecord> CaptureCoordinator::takePendingRecord(const QUuid& id)
{
    const auto it = std::find_if(m_pendingRecords.begin(), m_pendingRecords.end(),
                                 [&](const PendingRecord& pending) { return pending.result.id == id; });
    if (it == m_pendingRecords.end())
        return std::nullopt;
    PendingRecord pending = std::move(*it);
    m_pendingRecords.erase(it);
    return pending;
}

void CaptureCoordinator::settled()
{
    if (m_s.captureSettled)
        m_s.captureSettled();
}

void CaptureCoordinator::rememberReopenable(const CaptureResult& result, const std::optional<QString>& savedFile,
                                            const std::optional<PNGTask>& png)
{
    // Measured before the push: at the limit the new record makes one too many, and the oldest at
    // the front goes. Erasing there moves the others, so code that continues later looks a record
    // up by id instead of keeping a pointer.
    const bool full = m_reopenable.size() >= std::size_t(maxReopenable);
    m_reopenable.push_back({result, savedFile, std::nullopt, {}, png, std::nullopt, false, false, 0, 0});
    if (full)
        m_reopenable.erase(m_reopenable.begin());
}

// Replaces the quick image with the full one and attaches the PNG only now, since those bytes show
// the full image. A capture that went to the editor was not remembered and finds no match.
void CaptureCoordinator::upgradeReopenable(const QUuid& captureID, const CaptureResult& result, const std::optional<PNGTask>& png)
{
    for (ReopenableCapture& r : m_reopenable) {
        if (r.result.id == captureID) {
            r.result = result;
            r.png = png;
            if (png)
                Platform::whenFinished<std::optional<QByteArray>>(*png, this, [this](const auto&) { releaseRememberedPixels(); });
            return;
        }
    }
}

// True only when pixels were dropped in this call. Without a PNG it starts an encoding and returns
// false; the end of that encoding calls releaseRememberedPixels(), which comes back here with the
// bytes ready.
bool CaptureCoordinator::releasePixels(QImage& image, std::optional<PNGTask>& png)
{
    if (image.isNull())
        return false;
    if (!png) {
        if (!m_s.encodePNG)
            return false;
        png = m_encodes.run([image, encode = m_s.encodePNG] { return encode(image); });
        Platform::whenFinished<std::optional<QByteArray>>(*png, this, [this](const auto&) { releaseRememberedPixels(); });
        return false;
    }
    if (!png->isFinished())
        return false; // its end calls again
    // An encoding that gave nothing keeps the pixels.
    if (!bytesOf(png))
        return false;
    image = QImage();
    return true;
}

void CaptureCoordinator::releaseRememberedPixels()
{
    // Open or closed alike: a card keeps the same bytes, and an editor its own pixels.
    bool released = false;
    // The call stands left of the ||, so every record gets its turn even after one has been
    // released.
    for (ReopenableCapture& r : m_reopenable)
        released = releasePixels(r) || released;
    if (released)
        settled();
}

std::optional<HistoryEntry> CaptureCoordinator::historyEntry(const QUuid& id) const
{
    if (!m_s.history)
        return std::nullopt;
    for (const HistoryEntry& entry : m_s.history->entries()) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

bool CaptureCoordinator::releasePixels(ReopenableCapture& r)
{
    bool released = false;
    // An unedited capture in the history needs neither pixels nor bytes here, because
    // presentRemembered() can read it back. An edited one differs from what was recorded, so it
    // keeps its own PNG.
    if (!r.edited && (r.inHistory || historyEntry(r.result.id))) {
        // Worked out before the two lines below clear both values.
        released = !r.result.image.isNull() || r.png.has_value();
        r.result.image = QImage();
        r.png.reset();
        r.inHistory = true;
    } else {
        released = releasePixels(r.result.image, r.png);
    }
    // The unmarked base has its own encoding and is released on its own terms. Again the call
    // comes first, so that it is not skipped.
    if (r.baseResult)
        released = releasePixels(r.baseResult->image, r.basePNG) || released;
    return released;
}

CaptureCoordinator::ReopenableCapture* CaptureCoordinator::reopenableRecord(const QUuid& id)
{
    const auto it = std::find_if(m_reopenable.begin(), m_reopenable.end(), [&](const ReopenableCapture& r) { return r.result.id == id; });
    return it == m_reopenable.end() ? nullptr : &*it;
}

// The answer concerns the result image alone. A base that cannot be decoded stays null, and
// presentRemembered() then leaves out the annotations too.
bool CaptureCoordinator::restorePixels(ReopenableCapture& r) const
{
    r.result.image = pixelsOf(r.result.image, r.png);
    if (r.baseResult)
        r.baseResult->image = pixelsOf(r.baseResult->image, r.basePNG);
    return !r.result.image.isNull();
}

// Brings the remembered capture in line with an edit; an unknown id changes nothing. Which PNG
// still fits which image is decided by comparing image keys, before the record is overwritten.
void CaptureCoordinator::noteEdit(const QUuid& captureID, const QImage& image, const std::optional<QImage>& base,
                                  const AnnotationList& annotations, const std::optional<QString>& savedFile)
{
    for (ReopenableCapture& r : m_reopenable) {
        if (r.result.id != captureID)
            continue;
        // An encoding goes with its image: the base is mostly the capture as it came.
        std::optional<PNGTask> basePNG;
        // Copies of a QImage share a cacheKey until one is changed. A released record has a null
        // image, so the key handed to the card is kept as well: if the card returns an image with
        // that key, the pixels are unchanged and the PNG remains good. A handedOut of 0 means none
        // was noted.
        const auto isResult = [&r](const QImage& i) {
            return i.cacheKey() == r.result.image.cacheKey() || (r.handedOut && i.cacheKey() == r.handedOut);
        };
        if (base && !base->isNull()) {
            if (isResult(*base))
                basePNG = r.png;
            else if (r.baseResult
                     && (base->cacheKey() == r.baseResult->image.cacheKey() || (r.baseHandedOut && base->cacheKey() == r.baseHandedOut)))
                basePNG = r.basePNG;
        }
        const bool sameImage = !image.isNull() && isResult(image);
        // New pixels make the old PNG and the history's copy out of date, so both are given up;
        // releaseRememberedPixels() below starts a new encoding.
        if (!sameImage) {
            r.png.reset();
            r.edited = true;
            r.inHistory = false;
            r.handedOut = 0;
        }
        r.baseHandedOut = 0;
        r.result = withImage(r.result, image);
        if (base) {
            r.baseResult = withImage(r.result, *base);
            r.basePNG = basePNG;
            r.annotations = annotations;
        } else {
            // Annotations are kept only together with the base they are drawn on.
            r.baseResult.reset();
            r.basePNG.reset();
            r.annotations = {};
        }
        r.savedFile = savedFile;
        releaseRememberedPixels();
        return;
    }
}

// Needs a history: the callers check the pointer before they ask.
QString CaptureCoordinator::annotationsFile(const QUuid& id) const
{
    return QDir(m_s.history->directory()).filePath(AnnotationFile::fileName(id));
}

// Runs one asynchronous step of a reopen and marks the coordinator busy for its length. The work
// may already be finished, in which case the continuation runs before this returns.
template <class T>
void CaptureCoordinator::whileReopening(const QFuture<T>& work, std::function<void(const std::optional<T>&)> then)
{
    m_reopening = true;
    Platform::whenFinishedOrNow<T>(work, this, [this, then = std::move(then)](const std::optional<T>& result) {
        // Cleared before the continuation, which may start the next step and set it again. If it
        // is still clear afterwards, the chain has ended and one waiting request is started. Two
        // presses during a read leave a count of 2; the end of the chain lowers it to 1 and
        // reopens once.
        m_reopening = false;
        then(result);
        if (!m_reopening && m_reopensWaiting > 0) {
            --m_reopensWaiting;
            reopenClosedCapture();
        }
    });
}

void CaptureCoordinator::withStoredAnnotations(const QString& file, const QImage& base, std::optional<DisplayId> display,
                                               std::function<void(const AnnotationList&)> then)
{
    whileReopening<StoredAnnotations>(readStoredAnnotations(file, base.size()),
                                      [this, display, then = std::move(then)](const std::optional<StoredAnnotations>& read) {
                                          // A refused file is reported in a toast, but the reopen
                                          // goes on. The continuation gets an empty list if the
                                          // read itself failed.
                                          if (read && !read->refusal.isEmpty() && m_s.toasts)
                                              m_s.toasts->present(ToastController::annotationsRefused(read->refusal), display, true);
                                          then(read ? read->annotations : AnnotationList());
                                      });
}

void CaptureCoordinator::presentReopened(const CaptureResult& result, const std::optional<QString>& savedFile,
                                         const std::optional<CaptureResult>& base, const AnnotationList& annotations,
                                         std::optional<DisplayId> display, const std::optional<PNGTask>& png)
{
    if (!m_s.quickAccess)
        return;
    QuickAccessInterface::Presentation presentation;
    presentation.result = result;
    presentation.sharedPNG = png;
    presentation.savedFile = savedFile;
    presentation.display = display;
    presentation.baseResult = base;
    presentation.annotations = annotations;
    m_s.quickAccess->present(presentation);
}

void CaptureCoordinator::reopenClosedCapture()
{
    // Presses during a read are counted, not dropped. Without this a second press would find the
    // first card not yet live and bring the same capture back twice.
    if (m_reopening) {
        ++m_reopensWaiting;
        return;
    }
    reopenSkipping({});
}

// Walks the remembered captures from newest to oldest, passing over those with a live card and
// those already found unusable, and turns to the history when none is left.
void CaptureCoordinator::reopenSkipping(const QSet<QUuid>& skipped)
{
    const QSet<QUuid> live = (m_s.quickAccess ? m_s.quickAccess->liveCardIDs() : QSet<QUuid>()) + skipped;
    const std::optional<DisplayId> display = m_s.displayUnderPointer ? m_s.displayUnderPointer() : std::nullopt;

    for (auto it = m_reopenable.rbegin(); it != m_reopenable.rend(); ++it) {
        if (live.contains(it->result.id))
            continue;
        if (!display)
            return;
        // The id is copied because the reads below finish later, when the iterator may no longer
        // be valid.
        const QUuid id = it->result.id;
        // A record without marks takes the history's, when it has a file of them.
        const std::optional<HistoryEntry> entry =
            it->annotations.isEmpty() && m_s.history ? historyEntry(id) : std::nullopt;
        // With no stored marks to fetch, the record itself is enough.
        if (!entry || !QFileInfo::exists(annotationsFile(entry->id))) {
            presentRemembered(id, display, skipped);
            return;
        }
        // The history's images, then its marks over the base; without all three the record
        // comes back as it was.
        whileReopening<QImage>(m_s.history->fullImage(*entry), [this, id, entry, display, skipped](const std::optional<QImage>& full) {
            if (!full || full->isNull()) {
                presentRemembered(id, display, skipped);
                return;
            }
            // The reads follow one another, each started only when the one before succeeded, and
            // each failure falls back to the remembered record.
            whileReopening<QImage>(m_s.history->baseImage(*entry), [this, id, full, display, skipped](const std::optional<QImage>& base) {
                if (!base || base->isNull()) {
                    presentRemembered(id, display, skipped);
                    return;
                }
                withStoredAnnotations(annotationsFile(id), *base, display,
                                      [this, id, full, base, display, skipped](const AnnotationList& marks) {
                                          // Looked up again, as captures made during the reads may
                                          // have pushed the record out. Then presentRemembered()
                                          // finds none either and moves on to the next.
                                          const ReopenableCapture* record = reopenableRecord(id);
                                          if (record && !marks.isEmpty())
                                              presentReopened(withImage(record->result, *full), record->savedFile,
                                                              withImage(record->result, *base), marks, display);
                                          else
                                              presentRemembered(id, display, skipped);
                                      });
            });
        });
        return;
    }
    // Live and skipped ids go along, so the history does not offer the same capture again.
    reopenFromHistory(display, live);
}

// Tries the record's own pixels or PNG, then the history's full image, and otherwise goes back to
// reopenSkipping() with this id added. Each such round skips one more id, so the search comes to
// an end.
void CaptureCoordinator::presentRemembered(const QUuid& id, std::optional<DisplayId> display, const QSet<QUuid>& skipped)
{
    // The record's pixels come back for the card, which keeps the same bytes; the record lets
    // the pixels go again. A base that cannot be had takes the annotations along.
    const auto present = [this, display](ReopenableCapture& r) {
        // The keys are noted before the pixels are released again, so that noteEdit() can still
        // recognise these images when they return from the card.
        r.handedOut = r.result.image.cacheKey();
        r.baseHandedOut = r.baseResult ? r.baseResult->image.cacheKey() : 0;
        const bool withBase = r.baseResult && !r.baseResult->image.isNull();
        presentReopened(r.result, r.savedFile, withBase ? r.baseResult : std::nullopt,
                        withBase ? r.annotations : AnnotationList(), display, r.png);
        releaseRememberedPixels();
    };
    ReopenableCapture* record = reopenableRecord(id);
    if (!record) {
        reopenSkipping(skipped + QSet<QUuid>{id});
        return;
    }
    if (restorePixels(*record)) {
        present(*record);
        return;
    }
    // Asked only for records that let go of their pixels and bytes because the history had them.
    const std::optional<HistoryEntry> entry = record->inHistory ? historyEntry(id) : std::nullopt;
    if (!entry) {
        reopenSkipping(skipped + QSet<QUuid>{id}); // on to the one before it
        return;
    }
    whileReopening<QImage>(m_s.history->fullImage(*entry), [this, id, skipped, present](const std::optional<QImage>& full) {
        ReopenableCapture* r = reopenableRecord(id);
        if (!r || !full || full->isNull()) {
            reopenSkipping(skipped + QSet<QUuid>{id});
            return;
        }
        // Put back in the record for the moment, so that present() can note its key and hand it
        // on.
        r->result.image = *full;
        present(*r);
    });
}

// Starts one read per call, for the first entry not yet passed. An unreadable image leads to
// another call with that id added, so the search moves on and finally reaches the toast.
void CaptureCoordinator::reopenFromHistory(std::optional<DisplayId> display, const QSet<QUuid>& passed)
{
    if (!display || !m_s.history) {
        showNothingToReopen();
        return;
    }
    for (const HistoryEntry& entry : m_s.history->entries()) {
        if (passed.contains(entry.id))
            continue;
        // The first whose image can be read comes back.
        whileReopening<QImage>(m_s.history->fullImage(entry), [this, entry, display, passed](const std::optional<QImage>& full) {
            if (!full || full->isNull()) {
                reopenFromHistory(display, passed + QSet<QUuid>{entry.id});
                return;
            }
            // A stored mode that is not recognised becomes area, so the entry can still be
            // reopened.
            const CaptureMode mode = fromRawValue<CaptureMode>(entry.mode).value_or(CaptureMode::area);
            const CaptureResult result{entry.id, *full, mode, std::nullopt, entry.date, entry.pixelScale};
            std::optional<QString> savedFile;
            // The path is passed on only while the file exists; it may have been moved or deleted
            // since the save.
            if (entry.savedPath && QFileInfo::exists(*entry.savedPath))
                savedFile = entry.savedPath;
            if (!QFileInfo::exists(annotationsFile(entry.id))) {
                presentReopened(result, savedFile, std::nullopt, {}, display);
                return;
            }
            whileReopening<QImage>(m_s.history->baseImage(entry), [this, entry, result, savedFile, display](const std::optional<QImage>& base) {
                // Without its base the capture still comes back, as a flat image with no
                // annotations to edit.
                if (!base || base->isNull()) {
                    presentReopened(result, savedFile, std::nullopt, {}, display);
                    return;
                }
                withStoredAnnotations(annotationsFile(entry.id), *base, display,
                                      [this, result, savedFile, base, display](const AnnotationList& marks) {
                                          // A base with no marks would add nothing, so the card
                                          // then gets the full image alone.
                                          const std::optional<CaptureResult> baseResult =
                                              marks.isEmpty() ? std::nullopt : std::optional(withImage(result, *base));
                                          presentReopened(result, savedFile, baseResult, marks, display);
                                      });
            });
        });
        // The loop only finds the candidate; its callback decides whether another entry is tried.
        return;
    }
    showNothingToReopen();
}

void CaptureCoordinator::showNothingToReopen()
{
    if (!m_s.toasts)
        return;
    ToastContent content;
    content.message = QStringLiteral("No closed captures to reopen");
    content.icon = QStringLiteral("clock.arrow.circlepath");
    content.iconTint = kSecondaryTint;
    // With no display under the pointer the toast is still presented, and the choice of display is
    // left to the toasts.
    m_s.toasts->present(content, m_s.displayUnderPointer ? m_s.displayUnderPointer() : std::nullopt, true);
}

void CaptureCoordinator::showSaveFailure(const QString& error)
{
    if (!m_s.toasts)
        return;
    m_s.toasts->present(ToastController::saveFailure(error), m_s.displayUnderPointer ? m_s.displayUnderPointer() : std::nullopt,
                        true);
}
