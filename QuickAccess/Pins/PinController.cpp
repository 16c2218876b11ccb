/*
 * Owns the open pins and carries each from opening to closing. pin() picks a display, sizes and
 * places a panel, and hands it callbacks that lead back here through guarded pointers. Edit and
 * minimize close the pin first, then pass a freshly built capture to the editor or the preview
 * cards. Moves and screen changes both end in keepOnScreen, which fetches a pin no screen shows. A
 * panel leaves m_panels at once on closing, while its deletion waits for the event loop.
 */
#include "QuickAccess/Pins/PinController.h"

#include "Capture/CaptureChrome.h"
#include "Capture/DisplayHelpers.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/Services.h"
#include "Platform/WindowRoles.h"
#include "QuickAccess/Pins/PinGeometry.h"
#include "QuickAccess/Pins/PinPanel.h"
#include "QuickAccess/QuickAccessInterface.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

PinController::Environment PinController::Environment::system()
{
    Environment env;
    env.displays = [] {
        // Looked up at each call; with no window server the list is empty and pins open without a
        // display.
        const auto server = Platform::services().find<Platform::WindowServer>();
        return server ? server->displays() : QList<Platform::DisplayInfo>();
    };
    env.screenSpace = [] { return Platform::ScreenSpace::current(); };
    env.registerOwnWindow = [](QWidget& window) { CaptureChrome::registerWindow(&window); };
    env.now = [] { return QDateTime::currentDateTime(); };
    return env;
}

// Runs whenever a PanelPtr lets go of its panel. Deleting at once would destroy the panel, and the
// callback stored with it, while that callback is still running.
void PinController::Retirer::operator()(PinPanel* panel) const
{
    panel->hide();
    // Its own press may be what closes it.
    panel->deleteLater();
}

PinController::PinController(Environment environment, QObject* parent) : QObject(parent), m_env(std::move(environment))
{
    // A display unplugged or made smaller may leave a pin on none.
    const auto watch = [this](QScreen* screen) {
        // Queued, so the check runs from the event loop once the change's direct receivers have
        // been served.
        connect(screen, &QScreen::geometryChanged, this, &PinController::keepAllOnScreen, Qt::QueuedConnection);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // Screens that appear later need the same watch, or their resizing would go unnoticed.
    connect(qApp, &QGuiApplication::screenAdded, this, watch);
    connect(qApp, &QGuiApplication::screenRemoved, this, &PinController::keepAllOnScreen, Qt::QueuedConnection);
}

// release() takes each panel from its Retirer and the temporary unique_ptr deletes it on the spot.
// The emptied entries left in m_panels then run no deleter.
PinController::~PinController()
{
    // No event loop may be left to run a later deletion.
    for (PanelPtr& p : m_panels)
        std::unique_ptr<PinPanel>(p.release());
}

// The pointers stay owned by the controller and are not to be kept past a close. Appending in
// pin() and erasing in place keep the order by age.
std::vector<PinPanel*> PinController::panels() const
{
    std::vector<PinPanel*> open;
    for (const PanelPtr& p : m_panels)
        open.push_back(p.get());
    return open;
}

// A match on the id wins wherever it stands in the list. Otherwise the first display marked
// primary is used, then the first of all; none comes back just when the list is empty. With
// displays 1 and 2, 2 being primary, asking for a vanished 5 gives 2.
std::optional<Platform::DisplayInfo> PinController::displayFor(std::optional<DisplayId> id) const
{
    const QList<Platform::DisplayInfo> all = m_env.displays ? m_env.displays() : QList<Platform::DisplayInfo>();
    std::optional<Platform::DisplayInfo> primary;
    for (const Platform::DisplayInfo& d : all) {
        if (id && d.id == *id)
            return d;
        if (d.primary && !primary)
            primary = d;
    }
    if (!primary && !all.isEmpty())
        primary = all.front();
    return primary;
}

// Each call makes a new id and time, so an edited or minimized pin counts as a new capture.
CaptureResult PinController::resultOf(const QImage& image, double pixelScale, std::optional<DisplayId> display) const
{
    return CaptureResult{QUuid::createUuid(), image, CaptureMode::area, display,
                         m_env.now ? m_env.now() : QDateTime::currentDateTime(), pixelScale};
}

void PinController::pin(const QImage& image, double pixelScale, std::optional<DisplayId> displayID)
{
    if (image.isNull())
        return;
    const std::optional<Platform::DisplayInfo> screen = displayFor(displayID);
    // Sized for the screen it opens on; `pixelScale` only goes into the capture it may become.
    const PinGeometry geometry = PinGeometry::forImage(image.size(), screen ? screen->pixelScale : noScreenScale);
    Platform::WindowRoles& roles = m_env.windowRoles ? *m_env.windowRoles : Platform::services().get<Platform::WindowRoles>();

    // The callbacks can't assume the controller or the panel still exists, so both are held
    // through pointers that turn null on destruction.
    QPointer<PinController> self(this);
    // Filled in once the panel exists; the actions reach it only through here.
    auto panelRef = std::make_shared<QPointer<PinPanel>>();
    // The display actually found, which may differ from the one asked for; minimizing later
    // returns the card there.
    const std::optional<DisplayId> pinScreen = screen ? std::optional(screen->id) : std::nullopt;
    const auto closeAction = [self, panelRef] {
        if (self && *panelRef)
            self->close(*panelRef);
    };
    PinResizeView::Actions actions;
    actions.onClose = closeAction;
    actions.onEdit = [self, closeAction, image, pixelScale, pinScreen] {
        // The lambda goes on reading its captured image and scale after this call, which relies on
        // the Retirer's delayed deletion.
        closeAction();
        if (!self)
            return;
        const CaptureResult result = self->resultOf(image, pixelScale, pinScreen);
        if (self->m_env.recordHistory)
            self->m_env.recordHistory(result);
        if (self->m_env.editors)
            self->m_env.editors->open(result, {}, std::nullopt, std::nullopt);
    };
    actions.onMinimize = [self, closeAction, image, pixelScale, pinScreen] {
        closeAction();
        if (!self)
            return;
        // The display the pin was opened for, else the primary one now.
        std::optional<DisplayId> target = pinScreen;
        // The fallback sets where the card appears; the capture itself still records no display.
        if (!target) {
            const auto main = self->displayFor(std::nullopt);
            if (!main)
                return;
            target = main->id;
        }
        QuickAccessInterface::Presentation presentation;
        presentation.result = self->resultOf(image, pixelScale, pinScreen);
        presentation.display = target;
        if (self->m_env.quickAccess)
            self->m_env.quickAccess->present(presentation);
    };

    // The actions are moved into the panel here, before its address is known, hence the shared
    // panelRef filled in on the next line.
    PanelPtr panel(new PinPanel(image, geometry, roles, std::move(actions)));
    *panelRef = panel.get();
    if (m_env.registerOwnWindow)
        m_env.registerOwnWindow(*panel);
    if (screen) {
        const Platform::ScreenSpace space = m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF());
        // placed() answers in global points with y up; toRoot turns that into root coordinates,
        // and movePin allows for the shadow room around the pin.
        panel->movePin(space.toRoot(geometry.placed(screen->visibleFrame)).topLeft().toPoint());
    } else {
        panel->move(0, 0);
    }
    // Once a move has come to rest (the window manager's drag ends out of our sight).
    auto* rest = new QTimer(panel.get());
    // Each move restarts the wait: moves at 0, 100 and 300 ms lead to one check at 700 ms. The
    // timer is the panel's child, so the captured panel pointer cannot outlive its target.
    rest->setSingleShot(true);
    rest->setInterval(keepOnScreenMilliseconds);
    connect(panel.get(), &PinPanel::moved, rest, qOverload<>(&QTimer::start));
    connect(rest, &QTimer::timeout, this, [this, p = panel.get()] { keepOnScreen(*p); });
    panel->show();
    m_panels.push_back(std::move(panel));
}

// Screens are read afresh each time, since the layout may have changed since the pin opened.
// Bringing a pin back emits moved() as well, so one more check follows and finds it in view.
void PinController::keepOnScreen(PinPanel& panel) const
{
    const Platform::ScreenSpace space = m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF());
    QList<PinGeometry::Screen> screens;
    for (const Platform::DisplayInfo& d : m_env.displays ? m_env.displays() : QList<Platform::DisplayInfo>())
        screens.append({space.toRoot(d.frame).toAlignedRect(), space.toRoot(d.visibleFrame).toAlignedRect()});
    if (const std::optional<QPoint> back = PinGeometry::broughtBack(panel.pinFrame(), screens))
        panel.movePin(*back);
}

void PinController::keepAllOnScreen() const
{
    for (const PanelPtr& p : m_panels)
        keepOnScreen(*p);
}

// Erasing the entry runs the Retirer. A panel not in the list matches nothing.
void PinController::close(PinPanel* panel)
{
    std::erase_if(m_panels, [panel](const PanelPtr& p) { return p.get() == panel; });
}
