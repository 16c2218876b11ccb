/*
 * Counts claims and raises the taskbar flag at once with each claim, but lowers it on a later turn
 * of the event loop and only if the count is still zero then. From the first claim on it also
 * notes which other application last owned the active window. That pid decides where
 * handBackFocus() sends the focus when the last claim goes.
 */
#include "Utilities/DockIcon.h"

#include "Platform/Services.h"
#include "Platform/WindowActivation.h"
#include "Platform/WindowServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

constexpr double minimumAlpha = 0.01;
constexpr double minimumWidth = 40;
constexpr double minimumHeight = 20;

} // namespace

DockIcon::DockIcon(QObject* parent)
    : QObject(parent), m_isActive([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; })
{
}

DockIcon& DockIcon::shared()
{
    // The application deletes its children, and QPointer then reads null, so a later call makes a
    // new instance instead of using a dead one.
    static QPointer<DockIcon> instance;
    if (!instance)
        instance = new DockIcon(QCoreApplication::instance()); // owned by the application
    return *instance;
}

void DockIcon::noteExternal(qint64 pid)
{
    // Morvex's own windows and unknown owners are skipped, so the last foreign application stays
    // remembered while Morvex is in front.
    if (pid > 0 && pid != QCoreApplication::applicationPid())
        m_lastExternalApp = pid;
}

void DockIcon::acquireClaim()
{
    auto& activation = Platform::services().get<Platform::WindowActivation>();
    // Connected once, since every further connection would repeat the call for each change.
    if (!m_observing) {
        m_observing = true;
        connect(&activation, &Platform::WindowActivation::activeWindowOwnerChanged, this, &DockIcon::noteExternal);
    }
    // The signal tells of changes only; the present owner has to be read here.
    noteExternal(activation.activeWindowOwner());
    ++m_claims;
    m_inTaskbar = true;
}

void DockIcon::releaseClaim()
{
    m_claims = std::max(0, m_claims - 1);
    if (m_claims > 0)
        return;
    // A window opened in the same turn of the loop keeps the taskbar entry.
    QTimer::singleShot(0, this, [this] {
        if (m_claims != 0)
            return;
        if (m_isActive && m_isActive())
            handBackFocus();
        m_inTaskbar = false;
    });
}

void DockIcon::handBackFocus()
{
    const QList<Platform::WindowInfo> windows = Platform::services().get<Platform::WindowServer>().windows();
    const qint64 own = QCoreApplication::applicationPid();
    std::optional<Platform::WindowId> desktop;
    std::optional<Platform::WindowId> front;
    std::optional<Platform::WindowId> lastAppWindow;
    for (const Platform::WindowInfo& w : windows) {
        if (w.ownerPid == 0 || w.ownerPid == own || !w.onScreen)
            continue;
        // Taken before the size and alpha tests, which apply to ordinary windows (layer 0) only.
        if (w.layer < 0 && !desktop)
            desktop = w.id;
        if (w.layer != 0 || w.alpha <= minimumAlpha)
            continue;
        if (w.bounds.width() < minimumWidth || w.bounds.height() < minimumHeight)
            continue;
        if (!front)
            front = w.id;
        if (w.ownerPid == m_lastExternalApp && !lastAppWindow)
            lastAppWindow = w.id;
    }
    auto& activation = Platform::services().get<Platform::WindowActivation>();
    if (lastAppWindow)
        activation.activate(*lastAppWindow);
    else if (front)
        activation.activate(*front);
    else if (desktop)
        activation.activate(*desktop);
}
