/*
 * Runs the life of a toast: present builds a panel around a shared model, slides it in and arms a
 * countdown, and dismiss slides it out and frees it. Content changes go through the model, so the
 * panel stays while its text and buttons change. Pointer motion, card frame reports and the end of
 * the slide all lead to refreshPointerState, which decides whether the panel takes the mouse and
 * whether the countdown runs. Delayed work holds a QPointer or a toast ID, because the controller
 * or the toast may be gone when it fires.
 */
#include "QuickAccess/Toasts/ToastController.h"

#include "Platform/DefaultsStore.h"
#include "Platform/GlobalPointer.h"
#include "Platform/Services.h"
#include "Platform/WindowRoles.h"
#include "Platform/Workspace.h"
#include "QuickAccess/Toasts/ToastMotion.h"
#include "QuickAccess/Toasts/ToastPanel.h"
#include "QuickAccess/Toasts/ToastView.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

// The deleter of PanelPtr: resetting or overwriting an owner, or letting it go out of scope, takes
// the panel off the screen.
void ToastController::PanelRetirer::operator()(ToastPanel* panel) const
{
    // Ordered out now, freed once the event that led here (a click on the panel) is over.
    panel->orderOut();
    panel->deleteLater();
}

ToastController::ToastController(ToastEnvironment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_model(std::make_shared<Model>())
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ToastController::retireAllNow);
}

ToastController::~ToastController() { removePointerMonitor(); }

ToastController& ToastController::shared()
{
    // The application object owns the instance and deletes it with its other children; the
    // QPointer then turns null instead of dangling.
    static QPointer<ToastController> instance;
    if (!instance)
        instance = new ToastController(ToastEnvironment::system(), QCoreApplication::instance());
    return *instance;
}

Platform::WindowRoles& ToastController::windowRoles() const
{
    return m_env.windowRoles ? *m_env.windowRoles : Platform::services().get<Platform::WindowRoles>();
}

bool ToastController::reduceMotion() const
{
    return m_env.reduceMotion && m_env.reduceMotion();
}

void ToastController::playSoundIfEnabled() const
{
    if (m_env.playToastSound && Preferences::shared().defaults().boolValue(PreferenceKeys::playToastSound))
        m_env.playToastSound();
}

// An unknown display falls back to the first screen of the list; only an empty list gives no
// screen.
std::optional<ToastScreen> ToastController::targetScreen(std::optional<DisplayId> display) const
{
    const std::vector<ToastScreen> screens = m_env.screens ? m_env.screens() : std::vector<ToastScreen>();
    if (screens.empty())
        return std::nullopt;
    if (display) {
        for (const ToastScreen& screen : screens) {
            if (screen.id == *display)
                return screen;
        }
    }
    return screens.front();
}

// The placement is worked out in global coordinates, where y grows upwards. Only the panel frame
// is converted back to root coordinates for the window; `place` stays global.
ToastController::RootPlacement ToastController::placement(const ToastScreen& screen, const Platform::ScreenSpace& space)
{
    const ToastPlacement place = ToastPlacement::on(space.toGlobal(screen.frame), space.toGlobal(screen.visibleFrame));
    return {space.toRoot(place.panelFrame), place};
}

ToastController::PanelPtr ToastController::makePanel(const std::shared_ptr<Model>& model, const ToastScreen& screen,
                                                     std::function<void(const QRectF&)> onFrames,
                                                     std::function<void()> onClose) const
{
    Platform::WindowRoles& roles = windowRoles();
    const bool compositor = roles.compositorPresent();
    const RootPlacement place = placement(screen, m_space);
    auto* view = new ToastView(model, toastSize, place.place, ToastView::Style{reduceMotion(), compositor},
                               std::move(onFrames), std::move(onClose));
    PanelPtr panel(new ToastPanel(view, place.panelFrame.toRect(), roles)); // takes the view
    if (m_env.registerOwnWindow)
        m_env.registerOwnWindow(*panel);
    return panel;
}

void ToastController::present(const Content& content, std::optional<DisplayId> display, bool sound)
{
    // Needs a panel still on screen: once the earlier failure has begun to slide out, the new one
    // is presented as a toast of its own.
    if (content.failure && m_panel && m_shown.failure) {
        resolveInPlace(joinedFailures(m_shown, content), sound);
        return;
    }
    // Goes before the state below is overwritten: it cancels the old countdown, removes the
    // pointer observer and leaves m_panel null.
    dismiss(false);
    const std::optional<ToastScreen> screen = targetScreen(display);
    if (!screen)
        return; // no screen: no sound for a toast nobody sees
    // A toast with a spinner comes up silently; resolveInPlace can play the sound when the result
    // is there.
    if (sound && !content.showsSpinner)
        playSoundIfEnabled();

    const std::vector<ToastScreen> screens = m_env.screens();
    m_space = Platform::ScreenSpace(screens.front().frame);
    m_lastScreen = screen->id;
    m_resolvedInPlace = false;
    m_didHover = false;
    m_autoDismiss = !content.showsSpinner;
    // Kept with its buttons unwrapped, since a joined failure goes through displayContent again
    // and buttons wrapped twice would dismiss twice.
    m_shown = content;
    m_model = std::make_shared<Model>(displayContent(content));
    // A fresh ID lets late callbacks of an earlier toast see that they are out of date.
    const ToastID toast = ++m_toastID;

    QPointer<ToastController> self(this);
    const RootPlacement place = placement(*screen, m_space);
    m_panel = makePanel(
        m_model, *screen,
        [self, toast](const QRectF& frame) {
            if (self)
                self->cardFrameReported(toast, frame);
        },
        [self] {
            if (self)
                self->dismiss(true);
        });
    m_travel = place.place.travel;
    m_panelFrame = place.place.panelFrame;
    m_settled = false;
    m_cardScreenRect = Platform::Rect::zero();
    // A frame reported while makePanel was still running found m_panel null and was dropped, so
    // the current frame is taken here.
    cardFrameReported(toast, m_panel->view()->cardFrame());

    // Clicks pass through to what lies below until the card has settled and the pointer is found
    // on it.
    m_panel->setIgnoresMouseEvents(true);
    // During a capture the toast is still built, but transparent; setHiddenForCapture(false)
    // brings it into view.
    if (m_hiddenForCapture)
        m_panel->setAlpha(0);
    m_panel->orderFront();
    m_panel->slideIn(m_travel, reduceMotion(), ToastMotion::settleDuration());

    installPointerMonitor();
    const double settle = reduceMotion() ? reducedSettle : ToastMotion::settleDuration();
    m_env.scheduler->after(settle, [self, toast] {
        // Only its own toast: a later one still sliding in must not start tracking early.
        if (!self || !self->m_panel || self->m_toastID != toast)
            return;
        self->m_settled = true;
        self->refreshPointerState();
    });
    armCountdown();
}

// Turns the card's frame, measured from the panel's top with y downwards, into global coordinates
// with y upwards. With a panel from y 700 to 900 and a card from 20 to 100 below its top, the
// result starts at 700 + 200 - 100 = 800 and is 80 high. Empty frames and those of an earlier
// toast are ignored.
void ToastController::cardFrameReported(ToastID toast, const QRectF& r)
{
    if (!m_panel || toast != m_toastID || r.isEmpty())
        return;
    const Platform::Rect& f = m_panelFrame;
    m_cardScreenRect = Platform::Rect(f.minX() + r.left(), f.minY() + f.height() - r.bottom(), r.width(), r.height());
    refreshPointerState();
}

ToastController::Content ToastController::displayContent(const Content& content)
{
    Content shown = content;
    shown.actions.clear();
    QPointer<ToastController> self(this);
    for (const Action& action : content.actions) {
        Action wrapped;
        wrapped.title = action.title;
        // The handler is copied into the wrapper and runs before the toast closes. It may do
        // anything, even destroy the controller, hence the check of self after it.
        wrapped.handler = [handler = action.handler, self] {
            if (handler)
                handler();
            if (self)
                self->dismiss(true);
        };
        shown.actions.push_back(std::move(wrapped));
    }
    return shown;
}

// Replaces any running countdown, so at most one is pending. Without `seconds` the content
// decides: buttons give 5 s, or 3.5 s once resolved in place; without buttons a detail gives 3.5 s
// and a bare message 2.5 s. With auto-dismiss off the old countdown is cancelled and none takes
// its place.
void ToastController::armCountdown(std::optional<double> seconds)
{
    if (m_dismissWork)
        m_dismissWork->cancel();
    // isCountingDown() reads this pointer, so cancelled work must not stay in it.
    m_dismissWork.reset();
    if (!m_autoDismiss)
        return;
    double delay = 0;
    if (seconds) {
        delay = *seconds;
    } else {
        const Content& content = m_model->content();
        if (!content.actions.empty())
            delay = m_resolvedInPlace ? lingerWithDetail : lingerWithActions;
        else
            delay = content.detail ? lingerWithDetail : lingerPlain;
    }
    QPointer<ToastController> self(this);
    m_dismissWork = m_env.scheduler->after(delay, [self] {
        if (self)
            self->dismiss(true);
    });
}

void ToastController::refreshPointerState()
{
    if (!m_panel)
        return;
    if (!m_settled || m_hiddenForCapture) {
        m_panel->setIgnoresMouseEvents(true);
        return;
    }
    const std::optional<QPointF> at = pointer() ? pointer()->location() : std::nullopt;
    // Without a pointer location the far-off point only fills the variable; the test of `at` below
    // keeps `inside` false.
    const Platform::Point p = m_space.toGlobal(at.value_or(QPointF(-1e9, -1e9)));
    bool inside = at && m_cardScreenRect.contains(p);
    // The close zone is a square centred on the card's top left corner, so part of it sticks out
    // of the card. It counts only while the pointer is already inside: it keeps a hover going on
    // the way to the corner but does not start one.
    if (!inside && m_model->pointerInside() && !(m_cardScreenRect == Platform::Rect::zero())) {
        constexpr double side = ToastPlacement::closeZone;
        const Platform::Rect zone(m_cardScreenRect.minX() - side / 2, m_cardScreenRect.maxY() - side / 2, side, side);
        inside = zone.contains(p);
    }
    // Set before the early return below: the panel may have been made to ignore the mouse since
    // the last call although `inside` is the same.
    m_panel->setIgnoresMouseEvents(!inside);
    if (inside == m_model->pointerInside())
        return;
    m_model->setPointerInside(inside);
    if (inside) {
        m_didHover = true;
        if (m_dismissWork)
            m_dismissWork->cancel();
        m_dismissWork.reset();
    } else {
        // After a hover the toast stays 2 s more instead of its full linger time. A spinner toast
        // has auto-dismiss off and arms nothing here.
        armCountdown(m_didHover ? std::optional<double>(reLingerSeconds) : std::nullopt);
    }
}

Platform::GlobalPointer* ToastController::pointer() const
{
    return m_env.pointer ? m_env.pointer.get() : Platform::services().find<Platform::GlobalPointer>().get();
}

void ToastController::installPointerMonitor()
{
    removePointerMonitor();
    // The desktop's own pointer: X11 reports no motion over other clients' windows to us.
    Platform::GlobalPointer* p = pointer();
    if (!p)
        return;
    QPointer<ToastController> self(this);
    m_pointerObserver = p->addObserver([self] {
        if (self)
            self->refreshPointerState();
    });
}

// An observer number of 0 means none is installed, so repeated calls do nothing.
void ToastController::removePointerMonitor()
{
    if (m_pointerObserver && pointer())
        pointer()->removeObserver(m_pointerObserver);
    m_pointerObserver = 0;
}

void ToastController::dismiss(bool animated)
{
    if (m_dismissWork)
        m_dismissWork->cancel();
    m_dismissWork.reset();
    removePointerMonitor();
    m_settled = false;
    // A panel still sliding out from an earlier dismissal goes at once, even when no toast is
    // showing now.
    m_exitingPanel.reset();
    if (!m_panel)
        return;
    m_panel->setIgnoresMouseEvents(true);
    // With m_panel empty, present and resolveInPlace see no toast while this one slides out.
    PanelPtr panel = std::move(m_panel);
    if (!animated)
        return; // ordered out as it goes
    const double d = panel->slideOut(m_travel, reduceMotion());
    QPointer<ToastPanel> leaving = panel.get();
    m_exitingPanel = std::move(panel);
    QPointer<ToastController> self(this);
    // Waits 0.05 s past the slide so that its last step is not cut off. By then another dismissal
    // may have put a different panel here, so only the one that left is freed.
    m_env.scheduler->after(d + 0.05, [self, leaving] {
        if (self && leaving && self->m_exitingPanel.get() == leaving)
            self->m_exitingPanel.reset();
    });
}

void ToastController::setHiddenForCapture(bool hidden)
{
    if (hidden == m_hiddenForCapture)
        return;
    m_hiddenForCapture = hidden;
    if (hidden) {
        if (m_dismissWork)
            m_dismissWork->cancel();
        m_dismissWork.reset();
        if (!m_panel)
            return;
        m_panel->setIgnoresMouseEvents(true);
    } else {
        if (!m_panel)
            return;
        // Hiding cancelled the countdown, so it starts anew rather than resuming: 2 s if the
        // pointer has been on the toast, otherwise the full linger time.
        armCountdown(m_didHover ? std::optional<double>(reLingerSeconds) : std::nullopt);
    }
    if (reduceMotion()) {
        m_panel->setAlpha(hidden ? 0 : 1);
        if (!hidden)
            refreshPointerState();
        return;
    }
    if (hidden) {
        m_panel->animateAlpha(0, qRound(hideFade * 1000), QEasingCurve::InCubic);
        return;
    }
    m_panel->animateAlpha(1, qRound(showFade * 1000), QEasingCurve::OutCubic);
    QPointer<ToastController> self(this);
    // Pointer motion may refresh the state earlier; this call covers a pointer that rests where
    // the card reappears. A new capture begun during the fade leaves it alone.
    m_env.scheduler->after(showFade, [self] {
        if (self && !self->m_hiddenForCapture)
            self->refreshPointerState();
    });
}

void ToastController::prewarm()
{
    // A real toast on screen or sliding out has already built a panel, so there is nothing left to
    // warm up.
    if (m_panel || m_exitingPanel)
        return;
    const std::vector<ToastScreen> screens = m_env.screens ? m_env.screens() : std::vector<ToastScreen>();
    if (screens.empty())
        return;
    m_space = Platform::ScreenSpace(screens.front().frame);
    Content warm;
    warm.message = QStringLiteral(" ");
    warm.showsSpinner = true;
    auto model = std::make_shared<Model>(warm);
    m_prewarmPanel = makePanel(model, screens.front(), {}, {});
    m_prewarmPanel->setAlpha(0);
    m_prewarmPanel->setIgnoresMouseEvents(true);
    m_prewarmPanel->orderFront();
    m_prewarmPanel->view()->ensurePolished();
    // The model starts with a spinner and turns to copied content at 0.4 s, so both kinds are
    // shown before the panel is freed at 1.0 s. The lambda shares the model and keeps it alive
    // until then.
    m_env.scheduler->after(0.4, [model] {
        Content copied;
        copied.message = QStringLiteral(" ");
        copied.copied = true;
        model->setContent(copied);
    });
    QPointer<ToastController> self(this);
    m_env.scheduler->after(1.0, [self] {
        if (self)
            self->m_prewarmPanel.reset();
    });
}

void ToastController::retireAllNow()
{
    for (PanelPtr* panel : {&m_prewarmPanel, &m_exitingPanel, &m_panel}) {
        // release() empties the owner without running its deleter, which would only schedule the
        // deletion.
        if (ToastPanel* p = panel->release()) {
            p->orderOut();
            delete p; // NOLINT(cppcoreguidelines-owning-memory): released from its owner just above
        }
    }
}

// Keeps the panel, the toast ID and the hover state, so a caller holding the ID can resolve the
// same toast again. With no toast showing, the content is presented on the last screen used, even
// when `own` is given.
void ToastController::resolveInPlace(const Content& content, bool sound, std::optional<ToastID> own)
{
    if (!m_panel) {
        present(content, m_lastScreen, sound);
        return;
    }
    if (own && *own != m_toastID)
        return; // a different toast took its place: leave that one be
    if (sound)
        playSoundIfEnabled();
    // Both flags and the model's content are set before armCountdown, which reads them. A spinner
    // toast starts counting here, and one with buttons gets 3.5 s instead of 5.
    m_autoDismiss = true;
    m_resolvedInPlace = true;
    m_shown = content;
    m_model->setContent(displayContent(content));
    armCountdown();
}

// Trailing slashes of the home path are dropped first: with "/home/user/", "/home/user/a.png"
// becomes "~/a.png". The slash in the comparison keeps "/home/user2/a.png" as it is. An empty home
// or "/" shortens nothing.
QString ToastController::abbreviatingHome(const QString& path, const QString& home)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || base == QLatin1String("/"))
        return path;
    if (path == base)
        return QStringLiteral("~");
    if (path.startsWith(base + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(base.size());
    return path;
}

void ToastController::showSaved(const QString& path, std::optional<DisplayId> display)
{
    Content content;
    content.message = QStringLiteral("Saved");
    content.detail = abbreviatingHome(path, QDir::homePath());
    content.icon = QStringLiteral("checkmark");
    content.iconTint = Theme::Colors::success().current();
    QPointer<ToastController> self(this);
    // The button gets the full path, as the one in the detail may be shortened with "~".
    content.actions.push_back(Action{QUuid::createUuid(), QStringLiteral("Show in folder"), [self, path] {
                                         if (self && self->m_env.revealFile)
                                             self->m_env.revealFile(path);
                                     }});
    present(content, display, true);
}

ToastController::Content ToastController::saveFailure(const QString& why)
{
    Content content;
    content.message = QStringLiteral("Capture not saved");
    // An empty reason leaves the detail unset rather than blank, so the toast counts as a bare
    // message and lingers 2.5 s.
    if (!why.isEmpty())
        content.detail = why;
    content.icon = QStringLiteral("exclamationmark.triangle.fill");
    content.iconTint = QColor(0xFF, 0x6B, 0x6B); // toasts are always dark
    content.failure = true;
    return content;
}

ToastController::Content ToastController::annotationsRefused(const QString& why)
{
    Content content = saveFailure(why + QStringLiteral(" The capture opens without them."));
    content.message = QStringLiteral("Annotations could not be restored");
    // The preview style gives the reason and the added sentence two lines instead of one.
    content.detailStyle = ToastDetailStyle::preview;
    return content;
}

namespace {

// Ends the text with a full stop unless it already closes with ".", "!" or "?", so that joined
// reasons read as separate sentences.
QString sentence(const QString& text)
{
    if (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) || text.endsWith(QLatin1Char('?')))
        return text;
    return text + QLatin1Char('.');
}

} // namespace

// With "Disk full" as the shown detail, a next failure "Capture not saved" with the reason "No
// access" gives "Disk full. Capture not saved: No access.", provided the shown message is a
// different one. The shown failure keeps its message, icon and tint, and remains a failure, so a
// third can be joined as well.
ToastController::Content ToastController::joinedFailures(const Content& shown, const Content& next)
{
    const QString said = shown.detail.value_or(QString());
    if (next.message == shown.message || said.contains(next.message))
        return shown;
    QString addition = next.message;
    // A reason the shown failure gave already (a full disk, twice) is not said again.
    if (next.detail && !next.detail->isEmpty() && next.detail != shown.detail)
        addition += QStringLiteral(": ") + *next.detail;
    Content joined = shown;
    joined.detail = said.isEmpty() ? sentence(addition) : sentence(said) + QLatin1Char(' ') + sentence(addition);
    joined.detailStyle = ToastDetailStyle::preview; // two lines
    joined.actions.insert(joined.actions.end(), next.actions.begin(), next.actions.end());
    return joined;
}

std::optional<ToastController::Action> ToastController::openLink(const QString& payload)
{
    const QUrl url(payload, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // The link is kept by value, and the workspace is looked up at the click; without one the
    // click opens nothing.
    return Action{QUuid::createUuid(), QStringLiteral("Open link"), [url] {
                      if (const auto workspace = Platform::services().find<Platform::Workspace>())
                          workspace->openUrl(url);
                  }};
}

QString ToastController::qrMessage(int count)
{
    // Counts below 2, 0 included, get the singular text without a number.
    if (count < 2)
        return QStringLiteral("QR code copied");
    return QString::number(count) + QStringLiteral(" QR codes copied");
}

// Only the first payload is spelled out: "a", "b" and "c" give "a  (+2 more)". An empty list gives
// no detail at all.
std::optional<QString> ToastController::qrDetail(const QStringList& payloads)
{
    if (payloads.isEmpty())
        return std::nullopt;
    if (payloads.size() == 1)
        return payloads.front();
    return payloads.front() + QStringLiteral("  (+") + QString::number(payloads.size() - 1) + QStringLiteral(" more)");
}
