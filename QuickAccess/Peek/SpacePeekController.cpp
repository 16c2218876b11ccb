/*
 * Opens and closes the one peek window and decides when the Space key is held. A source arms
 * itself; a press then asks that source to show, and show() builds the panel with its view. A
 * release, a click or a suspension ends in dismiss(), which tells the presenting source. The armed
 * and the presenting source are tracked apart, since a peek can outlast its arming. The key stays
 * registered while either a source is armed or a peek is open, except during suspension.
 */
#include "QuickAccess/Peek/SpacePeekController.h"

#include <QWindow>

#include "Capture/CaptureChrome.h"
#include "DesignSystem/ReduceMotion.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/WindowRoles.h"
#include "Platform/WindowServer.h"
#include "QuickAccess/Peek/PeekBackdropView.h"
#include "QuickAccess/Peek/SpacePeekView.h"
#include "Settings/PreferenceKeys.h"

#include <QCoreApplication>

// Services are looked up on each call, not here. A missing one counts as no compositor, or gives a
// null image.
SpacePeekController::Environment SpacePeekController::Environment::system()
{
    Environment env;
    env.screenSpace = [] { return Platform::ScreenSpace::current(); };
    env.compositorPresent = [] {
        const auto roles = Platform::services().find<Platform::WindowRoles>();
        return roles && roles->compositorPresent();
    };
    env.still = [](const Platform::DisplayInfo& display) {
        const auto server = Platform::services().find<Platform::WindowServer>();
        return server ? server->displayImage(display.id) : QImage();
    };
    env.registerOwnWindow = [](QWidget& window) { CaptureChrome::registerWindow(&window); };
    env.reduceMotion = [] { return ReduceMotion::enabled(); };
    return env;
}

SpacePeekController::SpacePeekController(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment))
{
    // A release closes the peek even if it was not opened by Space.
    m_space.setHandlers(
        [this] {
            m_spaceDown = true;
            spacePressed();
        },
        [this] {
            m_spaceDown = false;
            dismiss();
        });
}

SpacePeekController::~SpacePeekController()
{
    // Deleted directly, without dismiss(), so no source is called from here.
    delete m_panel.data(); // a top-level window of ours, unowned by any widget
}

SpacePeekController& SpacePeekController::shared()
{
    // The application object owns it, so the first call has to come after that object exists.
    static SpacePeekController* controller = new SpacePeekController(Environment::system(), QCoreApplication::instance());
    return *controller;
}

Platform::DefaultsStore& SpacePeekController::defaults() const
{
    return m_env.defaults ? *m_env.defaults : Platform::services().get<Platform::DefaultsStore>();
}

bool SpacePeekController::isShowing() const { return m_panel != nullptr; }

PeekBackdropView* SpacePeekController::panel() const { return m_panel; }

SpacePeekView* SpacePeekController::view() const { return m_view; }

bool SpacePeekController::isPeekWindow(const QWidget* window) const
{
    return window && m_panel && window == static_cast<const QWidget*>(m_panel.data());
}

bool SpacePeekController::isPeekWindow(const QWindow* window) const
{
    // windowHandle() is null until the native window exists; the check on `window` keeps two nulls
    // from matching.
    return window && m_panel && window == m_panel->windowHandle();
}

bool SpacePeekController::registerSpaceKey()
{
    // Captures use Space themselves (the selection overlay picks windows with it).
    if (m_suspended)
        return false;
    if (!m_space.isRegistered())
        m_spaceDown = false; // what was held before is none of ours
    return m_space.registerKey();
}

void SpacePeekController::arm(SpacePeekSource& source)
{
    // Replaces an earlier source without telling it. While suspended, the source is remembered and
    // the key follows in setSuspended(false).
    m_armed = &source;
    registerSpaceKey();
}

void SpacePeekController::disarm(SpacePeekSource& source)
{
    // If A armed and then B, a late disarm from A must not take the key from B.
    if (m_armed != &source)
        return;
    m_armed = nullptr;
    // An open peek still needs the key for its release; dismiss() gives it up later.
    if (!isShowing())
        m_space.unregisterKey();
}

void SpacePeekController::spacePressed()
{
    // A press never toggles an open peek; a held Space gives no second press.
    if (isShowing() || !m_armed)
        return;
    m_armed->spacePeekShow();
}

std::optional<QString> SpacePeekController::hintText() const
{
    if (!m_showingHint)
        return std::nullopt;
    return m_spaceDriven ? QStringLiteral("release to close") : QStringLiteral("or click to close");
}

void SpacePeekController::show(const SpacePeekContent& content, const Platform::DisplayInfo& display,
                               SpacePeekSource& source, bool spaceDriven)
{
    // Done before m_presenting changes, so the previous source is the one told.
    if (isShowing())
        dismiss();
    m_presenting = &source;
    m_spaceDriven = spaceDriven;
    const int shown = int(defaults().doubleValue(PreferenceKeys::spacePeekHintsShown));
    // Decided before hintText() is read below. The count rises only when a hint is shown, so it
    // stops at hintedPeeks.
    m_showingHint = shown < hintedPeeks;
    if (m_showingHint)
        defaults().set(PreferenceKeys::spacePeekHintsShown, shown + 1);
    // Its release closes the peek; never while captures run.
    registerSpaceKey();

    const bool compositor = m_env.compositorPresent && m_env.compositorPresent();
    // The still is taken before anything of the peek is on screen.
    QImage still = !compositor && m_env.still ? m_env.still(display) : QImage();
    auto* panel = new PeekBackdropView(compositor, std::move(still));
    if (m_env.registerOwnWindow)
        m_env.registerOwnWindow(*panel);
    // The panel's callbacks can outlive the controller; they then do nothing.
    QPointer<SpacePeekController> self(this);
    panel->onRightClick = [self] {
        if (self)
            self->dismiss();
    };
    const bool reduce = m_env.reduceMotion && m_env.reduceMotion();
    auto* view = new SpacePeekView(content, hintText(), reduce, compositor, [self] {
        if (self)
            self->dismiss();
    }, panel);
    const Platform::ScreenSpace space = m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF());
    // Rounded outwards, so a fractional display frame is covered completely.
    const QRect frame = space.toRoot(display.frame).toAlignedRect();
    panel->setGeometry(frame);
    view->setGeometry(panel->rect());
    panel->show();
    m_panel = panel;
    m_view = view;
}

void SpacePeekController::swap(const SpacePeekContent& content)
{
    // Keeps the panel and the hint decision, so changing the content does not use up another
    // hinted peek.
    if (!m_panel || !m_view)
        return;
    m_view->setContent(content, hintText());
}

void SpacePeekController::dismiss()
{
    if (!m_panel)
        return;
    // The members are cleared before anything else runs, so a nested dismiss() returns at the
    // check above.
    PeekBackdropView* panel = m_panel;
    m_panel = nullptr;
    m_view = nullptr;
    panel->hide();
    // It may be the one handling the click that closes it.
    panel->deleteLater();
    if (!m_armed)
        m_space.unregisterKey();
    // Emptied before the call, so the source may show a new peek from it without its entry being
    // wiped.
    SpacePeekSource* presenting = std::exchange(m_presenting, nullptr);
    if (presenting)
        presenting->spacePeekDismissed();
}

void SpacePeekController::dismiss(SpacePeekSource& ifPresentedBy)
{
    if (isShowing() && m_presenting == &ifPresentedBy)
        dismiss();
}

void SpacePeekController::forget(SpacePeekSource& source)
{
    if (m_presenting == &source) {
        // Cleared first, so dismiss() does not call back into a source that is going away.
        m_presenting = nullptr;
        dismiss();
    }
    // After the dismissal, so that disarm() finds no open peek and releases the key.
    disarm(source);
}

void SpacePeekController::setSuspended(bool suspended)
{
    // Set before dismissing: a source that arms itself again from the callback then gets no key.
    m_suspended = suspended;
    if (suspended) {
        dismiss();
        // dismiss() leaves the key registered for an armed source. m_armed itself is kept for the
        // resumption.
        m_space.unregisterKey();
        return;
    }
    // A peek opened from a menu during the capture still closes on a release of Space.
    if (m_armed || isShowing())
        registerSpaceKey();
}
