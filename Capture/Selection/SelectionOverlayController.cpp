/*
 * Runs an interactive selection across all displays, with one overlay window and view per display.
 * Overlays are pooled by display id and reused, while the active list holds those of the current
 * session. Views report drags, pointer moves and results; the controller mirrors the selection to
 * every display, tracks the hovered window and handles the session keys. Images arrive
 * asynchronously, so each request carries a token, and results of an older token are dropped. A
 * session is torn down before its completion runs, which lets the completion start another.
 */
#include "Capture/Selection/SelectionOverlayController.h"

#include "Capture/CaptureTrace.h"
#include "Capture/DisplayHelpers.h"
#include "Capture/Selection/SelectionCursor.h"
#include "Capture/Selection/SelectionGeometry.h"
#include "Capture/Selection/SelectionOverlayWindow.h"
#include "Platform/ActiveDesktop.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

using Platform::DisplayInfo;
using Platform::Rect;
using SelectionSessionKeys::keypadEnterKey;
using SelectionSessionKeys::returnKey;
using SelectionSessionKeys::spaceKey;

namespace {

// The hint is shown in the first four sessions only, counted in the stored preferences.
constexpr int kHintSessions = 4;
// Listing the windows on every pointer move would be wasteful; a list up to a quarter of a second
// old is used for hovering instead.
constexpr qint64 kCandidateReloadMs = 250;
// The wait after a desktop switch before the screen is read again.
constexpr int kDesktopSettleMs = 350;
constexpr double kMirrorReach = 12; // points beyond a display at which a marquee still shows there
// The smallest side, in points, that the Return key accepts.
constexpr double kMinimumCommitted = 4;

std::shared_ptr<Platform::WindowServer> windowServer()
{
    return Platform::services().find<Platform::WindowServer>();
}

QList<DisplayInfo> currentScreens()
{
    const auto server = windowServer();
    return server ? server->displays() : QList<DisplayInfo>();
}

std::optional<Platform::Point> mouseLocation()
{
    const auto server = windowServer();
    return server ? server->pointerLocation() : std::nullopt;
}

// Moves every edge outwards by `by`: a width of 100 grown by 12 becomes 124.
Rect grown(const Rect& r, double by) { return Rect(r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by); }

// The result points into `stills` and holds only while that list is unchanged; null when the
// display gave no image.
const SelectionCapture::FrozenScreen* stillOf(const QList<SelectionCapture::FrozenScreen>& stills, Platform::DisplayId id)
{
    const auto it = std::ranges::find_if(stills, [&](const auto& still) { return still.displayID == id; });
    return it == stills.end() ? nullptr : &*it;
}

// Redraws only if a marquee was visible, since a view without one has nothing to erase.
void clearSelection(SelectionOverlayView& view)
{
    const bool had = view.hadVisibleSelection;
    view.globalSelectionRect.reset();
    view.hadVisibleSelection = false;
    if (had)
        view.render();
}

} // namespace

SelectionOverlayController::SelectionOverlayController(QObject* parent) : QObject(parent)
{
    m_candidatesLoadedAt.start();
}

SelectionOverlayController::~SelectionOverlayController()
{
    // Dropped before the teardown, so an owner that destroys the controller during a session gets
    // no completion call.
    m_completion = nullptr;
    dismiss(false);
    // The handlers were installed on a shared service that can outlive this object.
    if (m_keys)
        m_keys->setHandlers(signature, {});
}

QList<SelectionOverlayWindow*> SelectionOverlayController::activeWindows() const
{
    QList<SelectionOverlayWindow*> windows;
    for (const Active& a : m_active)
        windows.append(a.window);
    return windows;
}

QList<SelectionOverlayView*> SelectionOverlayController::activeViews() const
{
    QList<SelectionOverlayView*> views;
    for (const Active& a : m_active)
        views.append(a.view);
    return views;
}

QList<DisplayInfo> SelectionOverlayController::activeScreens() const
{
    QList<DisplayInfo> screens;
    for (const Active& a : m_active)
        screens.append(a.screen);
    return screens;
}

// Uses the height stored by `begin`, which must have been set before a session's views are
// prepared.
SelectionOverlayView::Geometry SelectionOverlayController::geometry(const DisplayInfo& screen) const
{
    return {screen.frame.origin, screen.pixelScale, m_primaryHeight};
}

// Takes the primary height as an argument because prewarming builds overlays before any session
// has stored one. The area mode given here is provisional; `begin` prepares the view for the real
// mode.
SelectionOverlayController::Overlay SelectionOverlayController::buildOverlay(const DisplayInfo& screen, double primaryHeight)
{
    Overlay overlay;
    overlay.window = std::make_unique<SelectionOverlayWindow>(); // registers itself with CaptureChrome
    overlay.window->setFrame(screen.frame);
    const SelectionOverlayView::Geometry g{screen.frame.origin, screen.pixelScale, primaryHeight};
    overlay.view = new SelectionOverlayView(screen.frame.size, SelectionMode::area, g, false, overlay.window.get());
    overlay.window->setContentView(overlay.view);
    return overlay;
}

// Fills the cursor caches at ratio 1 and the overlay pool ahead of time, so that `begin` finds the
// windows ready. Displays already in the pool are skipped, so it can be called again.
void SelectionOverlayController::prewarm()
{
    SelectionCursor::crosshair();
    SelectionCursor::camera();
    const QList<DisplayInfo> screens = currentScreens();
    const double primaryHeight = SelectionGeometry::primaryHeight(screens);
    for (const DisplayInfo& screen : screens) {
        if (!m_pool.contains(screen.id))
            m_pool.emplace(screen.id, buildOverlay(screen, primaryHeight));
    }
}

void SelectionOverlayController::begin(SelectionMode mode, std::function<void(const SelectionResult&)> completion)
{
    // A session still live ends first, with its own completion; that completion may start
    // yet another session, which then ends too.
    while (isLive())
        cancel();
    // Both tokens move on, so images still on their way from an earlier session are ignored when
    // they land.
    m_frozenScreens.clear();
    ++m_freezeToken;
    m_stills.clear();
    ++m_stillsToken;
    const Platform::DefaultsStore& defaults = Preferences::shared().defaults();
    m_freezeEnabled = defaults.boolValue(PreferenceKeys::freezeScreenDuringSelection);

    const QList<DisplayInfo> screens = currentScreens();
    // Without displays no session starts: the completion is told at once, before `begin` returns,
    // and the stored state stays untouched.
    if (screens.isEmpty()) {
        if (completion)
            completion(SelectionResult::cancelled());
        return;
    }
    m_completion = std::move(completion);
    m_mode = mode;
    m_primaryHeight = SelectionGeometry::primaryHeight(screens);

    const std::optional<DisplayInfo> underMouse = DisplayHelpers::screenUnderMouse();
    // When the pointer is on no known display, the first one shows the hint.
    const Platform::DisplayId pointerDisplay = underMouse ? underMouse->id : screens.front().id;
    const qint64 hintCount = defaults.integer(PreferenceKeys::selectionHintShownCount);

    bool anyHint = false;
    m_needsStills = false;
    for (const DisplayInfo& screen : screens) {
        // A display connected since prewarming has no overlay yet and gets one here.
        auto it = m_pool.find(screen.id);
        if (it == m_pool.end())
            it = m_pool.emplace(screen.id, buildOverlay(screen, m_primaryHeight)).first;
        Overlay& overlay = it->second;
        // The pool is keyed by id alone, so a display moved or resized since its overlay was built
        // needs its new frame.
        if (overlay.window->frame() != screen.frame)
            overlay.window->setFrame(screen.frame); // fits the view too
        const bool showsHint = hintCount < kHintSessions && screen.id == pointerDisplay;
        anyHint = anyHint || showsHint;
        overlay.view->clearHintText();
        overlay.view->prepareForSession(mode, geometry(screen), showsHint);
        wire(*overlay.view);
        // One opaque panel makes the whole session wait for stills, so that the overlays appear
        // together.
        m_needsStills = m_needsStills || !overlay.window->isTranslucent();
        // Holds plain pointers: the pool keeps ownership of the window and so must outlive the
        // active entry.
        m_active.push_back({screen, overlay.window.get(), overlay.view});
    }

    // Opaque panels would hide the screen: they show once their stills are there.
    m_showPending = m_needsStills;
    // Must come after the loop, since both branches work on the active list it has just filled.
    if (m_needsStills)
        takeStills();
    else
        showOverlays();

    if (mode == SelectionMode::window) {
        reloadCandidates();
        refreshHover();
    }
    // The count is raised once per session, and only when a display was really given the hint.
    if (hintCount < kHintSessions && anyHint) {
        Platform::DefaultsStore& store = Preferences::shared().defaults();
        store.set(PreferenceKeys::selectionHintShownCount, store.integer(PreferenceKeys::selectionHintShownCount) + 1);
    }

    // Keys and the desktop observer wait for the next turn of the loop. The session may have ended
    // by then, hence the test. Should a quick restart leave two of these timers pending, the
    // second finds the keys and the observer already registered and adds nothing.
    QTimer::singleShot(0, this, [this] {
        if (!isLive())
            return;
        if (!m_showPending)
            showOverlays();
        registerSessionKeys();
        observeSpaceChanges();
    });
}

void SelectionOverlayController::wire(SelectionOverlayView& view)
{
    // The callbacks hold a guarded pointer, so a view that calls after the controller is gone does
    // nothing.
    const QPointer<SelectionOverlayController> self = this;
    view.onComplete = [self](const SelectionResult& result) {
        if (self)
            self->finish(result);
    };
    view.onSelectionChanged = [self](const std::optional<Rect>& rect) {
        if (self)
            self->mirrorSelection(rect);
    };
    view.onPointerMoved = [self] {
        if (self)
            self->pointerMoved();
    };
    // Each view sets its own mode's cursor: on X11 a pointer image belongs to the window under
    // it, so nothing else can take it away while the session runs.
    view.onCursorStomp = nullptr;
}

void SelectionOverlayController::showOverlays()
{
    // Override-redirect panels are not kept above by a window manager: they raise themselves.
    for (const Active& a : m_active) {
        if (!a.window->isVisible())
            a.window->show();
        a.window->raise();
    }
}

void SelectionOverlayController::setOnModeChanged(std::function<void(SelectionMode)> callback)
{
    m_onModeChanged = std::move(callback);
}

QList<SelectionCapture::FrozenScreen> SelectionOverlayController::takeFrozenScreens()
{
    // Hands the stills over and leaves the list empty, so a second call returns nothing. Meant for
    // the completion of an area result, the one kind of ending that keeps them.
    return std::exchange(m_frozenScreens, {});
}

void SelectionOverlayController::setOnSelectionChanged(std::function<void()> callback)
{
    m_onSelectionChanged = std::move(callback);
}

// Shares the marquee dragged in one view with all of them, so that an area crossing displays is
// drawn on each. Redraws are limited to the views it touches or has just left.
void SelectionOverlayController::mirrorSelection(const std::optional<Rect>& rect)
{
    const bool changed = rect != m_currentSelection;
    // Stored before the observer is told, so the observer sees the new selection if it asks for
    // it.
    m_currentSelection = rect;
    if (changed && m_onSelectionChanged)
        m_onSelectionChanged();
    for (const Active& a : m_active) {
        SelectionOverlayView& view = *a.view;
        if (view.mode() != SelectionMode::area)
            continue;
        if (!rect) {
            clearSelection(view);
            continue;
        }
        const Platform::Point origin = view.screenOriginGlobal();
        // The area is moved into the view's own coordinates and widened before the test. One that
        // ends 8 points left of the display reaches 4 points into it once grown by 12, so it still
        // counts as visible there.
        const bool touches = grown(rect->offsetBy(-origin.x, -origin.y), kMirrorReach).intersects(view.bounds());
        const bool had = view.hadVisibleSelection;
        view.globalSelectionRect = rect;
        view.hadVisibleSelection = touches;
        // `had` gives a view the marquee has left one last redraw, without which the old marquee
        // would stay on it.
        if (touches || had)
            view.render();
    }
}

void SelectionOverlayController::pointerMoved()
{
    // The hover is refreshed on each move, but the window list only when it is at least 250 ms
    // old.
    if (m_mode == SelectionMode::window && m_candidatesLoadedAt.elapsed() >= kCandidateReloadMs)
        reloadCandidates();
    refreshHover();
}

void SelectionOverlayController::reloadCandidates()
{
    m_windowCandidates = PickableWindow::onScreen();
    m_candidatesLoadedAt.restart();
}

// Finds the window under the pointer and tells every view, so the highlight also leaves the
// displays it is no longer on. Without a pointer position nothing is hovered.
void SelectionOverlayController::refreshHover()
{
    if (m_mode != SelectionMode::window)
        return;
    const std::optional<Platform::Point> mouse = mouseLocation();
    m_hoveredWindow.reset();
    if (mouse) {
        // Candidate frames run y down while the pointer runs y up: with a primary height of 900, y
        // 100 becomes 800.
        const Platform::Point p(mouse->x, m_primaryHeight - mouse->y);
        // The candidates are ordered front to back, so the first hit is the window the user sees
        // there.
        const auto it = std::ranges::find_if(m_windowCandidates, [&](const PickableWindow& w) { return w.frame.contains(p); });
        if (it != m_windowCandidates.end())
            m_hoveredWindow = *it;
    }
    for (const Active& a : m_active)
        a.view->updateHoveredWindow(m_hoveredWindow, mouse && DisplayHelpers::mouseInRect(*mouse, a.screen.frame));
}

void SelectionOverlayController::toggleMode()
{
    m_mode = m_mode == SelectionMode::area ? SelectionMode::window : SelectionMode::area;
    // A copy is called, so the observer can replace the callback while it runs.
    if (const auto changed = m_onModeChanged)
        changed(m_mode);
    if (!isLive())
        return; // the observer ended the session

    // Runs before the views are prepared again, while they still report the old mode; otherwise an
    // old marquee would not be found and cleared.
    m_currentSelection.reset();
    for (const Active& a : m_active) {
        if (a.view->mode() == SelectionMode::area)
            clearSelection(*a.view);
    }
    m_hoveredWindow.reset();
    // An area freeze started before the toggle must not land in the new mode, so its token is
    // retired along with its images.
    m_frozenScreens.clear();
    ++m_freezeToken;

    const std::optional<DisplayInfo> underMouse = DisplayHelpers::screenUnderMouse();
    const Platform::DisplayId pointerDisplay = underMouse ? underMouse->id : m_active.front().screen.id;
    for (const Active& a : m_active) {
        a.view->clearHintText();
        a.view->prepareForSession(m_mode, geometry(a.screen), a.screen.id == pointerDisplay);
    }
    // Opaque panels keep their stills in both modes.
    applyStills();

    // Candidates must be loaded before the hover is looked up in them.
    if (m_mode == SelectionMode::window) {
        reloadCandidates();
        refreshHover();
    } else {
        applyFrozenImages();
    }
}

// Gives an area session its frozen screens. Opaque panels reuse the stills they already show;
// translucent ones request a freeze, and only if the preference is on.
void SelectionOverlayController::applyFrozenImages()
{
    if (!isLive() || m_mode != SelectionMode::area)
        return;
    if (m_needsStills) {
        // The stills under the panels are the frozen screens; stills on their way set them when
        // they land.
        if (!m_stills.isEmpty())
            m_frozenScreens = m_stills;
        return;
    }
    if (!m_freezeEnabled)
        return;
    const int token = m_freezeToken;
    // Tested again after each wait, because the session can end, the mode can change or a newer
    // freeze can take over in between.
    const auto current = [this, token] { return isLive() && token == m_freezeToken && m_mode == SelectionMode::area; };
    // The freeze starts on a later turn of the loop, so the current event is finished first.
    QTimer::singleShot(0, this, [this, current] {
        if (!current())
            return;
        SelectionCapture::freeze(activeScreens(), this, [this, current](const QList<SelectionCapture::FrozenScreen>& images) {
            if (!current())
                return;
            m_frozenScreens = images;
            for (const Active& a : m_active) {
                // A display that gave no image is passed over and keeps showing what it had.
                if (const SelectionCapture::FrozenScreen* still = stillOf(images, a.screen.id))
                    a.view->setFrozenImage(still->image);
            }
            CaptureTrace::mark([&] {
                return QStringLiteral("freeze applied (") + QString::number(images.size()) + QStringLiteral(" display(s))");
            });
        });
    });
}

void SelectionOverlayController::takeStills()
{
    const int token = m_stillsToken;
    // The images of opaque panels have a token of their own, since a mode change retires the
    // frozen screens but not these.
    SelectionCapture::freeze(activeScreens(), this, [this, token](const QList<SelectionCapture::FrozenScreen>& images) {
        if (!isLive() || token != m_stillsToken)
            return;
        m_stills = images;
        // Put into the views before the panels are shown, so they do not come up without their
        // picture.
        applyStills();
        if (m_mode == SelectionMode::area)
            m_frozenScreens = images;
        CaptureTrace::mark([&] {
            return QStringLiteral("freeze applied (") + QString::number(images.size()) + QStringLiteral(" display(s))");
        });
        // Reached even when no display gave an image, so a failed freeze cannot leave the session
        // live but invisible.
        if (m_showPending) {
            m_showPending = false;
            showOverlays();
        }
    });
}

void SelectionOverlayController::applyStills()
{
    if (!m_needsStills)
        return;
    for (const Active& a : m_active) {
        const SelectionCapture::FrozenScreen* still = stillOf(m_stills, a.screen.id);
        // A display without a still gets a null image rather than keeping one from an earlier
        // round.
        a.view->setFrozenImage(still ? still->image : QImage());
    }
}

void SelectionOverlayController::observeSpaceChanges()
{
    // A nonzero observer id means one is registered; a second would handle every switch twice.
    if (m_spaceObserver)
        return;
    m_desktop = Platform::services().find<Platform::ActiveDesktop>();
    if (!m_desktop)
        return;
    const QPointer<SelectionOverlayController> self = this;
    m_spaceObserver = m_desktop->addObserver([self] {
        if (self)
            self->handleSpaceChange();
    });
}

void SelectionOverlayController::stopObservingSpaceChanges()
{
    if (m_desktop && m_spaceObserver)
        m_desktop->removeObserver(m_spaceObserver);
    // The service is held only while observing, and the next session looks it up again.
    m_desktop.reset();
    m_spaceObserver = 0;
    // Retires a settle timer that is still running.
    ++m_spaceChangeToken;
}

// Handles a desktop switch in two steps: old images go and the overlays are raised at once, then
// new images and candidates are fetched after the desktop has settled.
void SelectionOverlayController::handleSpaceChange()
{
    if (!isLive())
        return;
    // Each switch restarts the wait. With switches at 0 and 200 ms, the timer due at 350 finds an
    // old token and returns, and the one due at 550 does the work.
    const int token = ++m_spaceChangeToken;
    CaptureTrace::mark([] { return QString::fromUtf8("desktop switched mid-aim \u2192 re-asserting overlay + crosshair"); });
    m_frozenScreens.clear();
    ++m_freezeToken;
    // The old desktop's still must not stay over the new one.
    m_stills.clear();
    ++m_stillsToken;
    for (const Active& a : m_active)
        a.view->setFrozenImage({});
    reassertSession();
    QTimer::singleShot(kDesktopSettleMs, this, [this, token] {
        if (!isLive() || token != m_spaceChangeToken)
            return;
        reassertSession();
        // The overlays are not hidden for this; `freeze` keeps our windows out of the images.
        if (m_needsStills)
            takeStills();
        if (m_mode == SelectionMode::window) {
            reloadCandidates();
            refreshHover();
        } else {
            applyFrozenImages();
        }
    });
}

void SelectionOverlayController::reassertSession()
{
    // Opaque panels still waiting for their first stills must stay hidden; `takeStills` shows them
    // later.
    if (!m_showPending)
        showOverlays();
}

void SelectionOverlayController::finish(const SelectionResult& result)
{
    // The completion is taken out first and called last. It therefore runs once, finds the session
    // already over, and can call `begin` itself.
    const auto completion = std::exchange(m_completion, nullptr);
    // Only an area result has a use for the frozen screens, so other endings free them.
    dismiss(result.kind() == SelectionResult::Kind::area);
    if (completion)
        completion(result);
}

void SelectionOverlayController::cancel()
{
    if (!isLive())
        return;
    const auto completion = std::exchange(m_completion, nullptr);
    dismiss(false);
    if (completion)
        completion(SelectionResult::cancelled());
}

// Ends the session without telling anyone; the callers deal with the completion. The frozen
// screens are handled before the live test, so they can be dropped without a session too.
void SelectionOverlayController::dismiss(bool keepingFrozenScreens)
{
    if (!keepingFrozenScreens)
        m_frozenScreens.clear();
    if (!isLive())
        return;
    unregisterSessionKeys();
    stopObservingSpaceChanges();
    m_spaceIsDown = false;
    m_currentSelection.reset();
    m_hoveredWindow.reset();
    m_windowCandidates.clear();
    m_stills.clear();
    ++m_stillsToken;
    m_showPending = false;
    // The active list is emptied before the views are touched, so anything that calls back during
    // the loop finds no overlays to work on. The windows stay in the pool, which is why each view
    // is reset by hand.
    for (const Active& a : std::exchange(m_active, {})) {
        SelectionOverlayView& view = *a.view;
        // Comes first, so that resetting the view cannot report back into the ending session.
        view.clearCallbacks();
        view.setFrozenImage({});
        view.dragStartGlobal.reset();
        view.lastDragGlobal.reset();
        view.movingSelection = false;
        view.globalSelectionRect.reset();
        view.hadVisibleSelection = false;
        view.pointerInside = false;
        view.render(); // no marquee left for the next session
        a.window->hideAndRelease();
    }
}

void SelectionOverlayController::registerSessionKeys()
{
    const auto keys = Platform::services().find<Platform::GlobalKeys>();
    if (!keys)
        return;
    // Handlers are installed once per service object and stay between sessions; only the keys come
    // and go. If the service was replaced, the old one is told to forget them.
    if (keys != m_keys) {
        if (m_keys)
            m_keys->setHandlers(signature, {});
        m_keys = keys;
        // Handled on a later turn of the main loop, in arrival order, once the key event is done.
        const QPointer<SelectionOverlayController> self = this;
        // Binds the direction of the key event, giving one handler for presses and one for
        // releases.
        const auto handler = [self](bool pressed) {
            return [self, pressed](std::uint32_t id) {
                QMetaObject::invokeMethod(
                    self,
                    [self, id, pressed] {
                        if (self)
                            self->handleSessionKey(SelectionSessionKeys::keyCode(id), pressed);
                    },
                    Qt::QueuedConnection);
            };
        };
        m_keys->setHandlers(signature, {.pressed = handler(true), .released = handler(false)});
    }
    // Keys held from an earlier call stay as they are; registering them twice would leave
    // duplicates in the list.
    if (!m_sessionKeyRefs.empty())
        return;
    // A key that cannot be registered does not stop the others: the session runs with those it
    // got.
    for (const SelectionSessionKeys::Key& key : SelectionSessionKeys::keyList) {
        const std::uint32_t id = SelectionSessionKeys::id(key);
        const Platform::GlobalKeys::Status status = m_keys->registerKey(key.keyCode, key.modifiers, signature, id);
        if (status == Platform::GlobalKeys::Status::ok) {
            m_sessionKeyRefs.push_back(id);
            continue;
        }
        // Each failing key is logged the first time only, not again in every session.
        if (!m_reportedKeyFailures.insert(id).second)
            continue;
        Platform::logFailure(QStringLiteral("Morvex: selection failed to register key ") + QString::number(key.keyCode)
                             + QLatin1Char('+') + QString::number(key.modifiers) + QStringLiteral(" (status ")
                             + QString::number(int(status)) + QLatin1Char(')'));
    }
}

void SelectionOverlayController::unregisterSessionKeys()
{
    if (m_keys) {
        // Only ids that were registered successfully are in this list, so no other key is
        // released.
        for (const std::uint32_t id : m_sessionKeyRefs)
            m_keys->unregisterKey(signature, id);
    }
    m_sessionKeyRefs.clear();
}

void SelectionOverlayController::handleSessionKey(std::uint32_t keyCode, bool pressed)
{
    // Key events are queued, so one can arrive after the session it was meant for has ended.
    if (!isLive())
        return;
    // Space has two meanings: during a drag it moves the marquee for as long as it is held,
    // otherwise it switches the mode.
    if (keyCode == spaceKey) {
        if (!pressed) {
            m_spaceIsDown = false;
            for (const Active& a : m_active)
                a.view->movingSelection = false;
            return;
        }
        // Keeps a held key from toggling over and over: of three presses without a release, only
        // the first finds `wasDown` false. It also means that a drag ended with space still down
        // does not lead to a mode change.
        const bool wasDown = std::exchange(m_spaceIsDown, true);
        const auto dragging = [](const Active& a) { return a.view->mode() == SelectionMode::area && a.view->dragStartGlobal; };
        if (std::ranges::any_of(m_active, dragging)) {
            for (const Active& a : m_active)
                a.view->movingSelection = dragging(a);
        } else if (!wasDown) {
            toggleMode();
        }
        return;
    }
    if (!pressed)
        return;
    if (keyCode == returnKey || keyCode == keypadEnterKey) {
        const std::optional<Rect> selection = m_currentSelection;
        // Too small an area is ignored and the session goes on: 3.5 × 50 points is refused, 4 × 4
        // is taken.
        if (m_mode != SelectionMode::area || !selection || selection->width() < kMinimumCommitted
            || selection->height() < kMinimumCommitted)
            return;
        const auto completion = std::exchange(m_completion, nullptr);
        // Keeps the frozen screens for the completion, as `finish` does for an area.
        dismiss(true);
        if (completion)
            completion(SelectionResult::area(*selection));
        return;
    }
    if (keyCode == SelectionSessionKeys::escKey)
        cancel();
}
