#include "Capture/CaptureChrome.h"

#include "Platform/Services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

struct Suspended {
    QPointer<QWidget> window;
    Platform::WindowId id = 0;
    Platform::ConcealedWindow how;
};

// A window shown while a grab runs is concealed as soon as the server has mapped it, so that
// a grab still in flight never sees it.
class ShowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

QList<QPointer<QWidget>> g_registry;
QList<Suspended> g_suspended;
int g_depth = 0;
QPointer<ShowWatcher> g_watcher;

std::shared_ptr<Platform::WindowServer> windowServer()
{
    return Platform::services().find<Platform::WindowServer>();
}

// The X window as it is now: Qt may recreate a widget's native window on showing it without
// the widget's own cached id following.
Platform::WindowId nativeId(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && handle->handle() ? Platform::WindowId(handle->winId()) : 0;
}

bool isSuspended(const QWidget* window)
{
    for (const Suspended& s : g_suspended) {
        if (s.window == window)
            return true;
    }
    return false;
}

// Conceals one visible registered window unless it already is; true when it did.
bool suspend(QWidget* window, Platform::WindowServer& server)
{
    const Platform::WindowId id = nativeId(window);
    if (!window->isVisible() || isSuspended(window) || id == 0)
        return false;
    const std::optional<Platform::ConcealedWindow> how = server.conceal(id);
    if (!how)
        return false;
    g_suspended.append({window, id, *how});
    return true;
}

void watchWindowHandle(QWidget* window)
{
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(g_watcher);
}

bool ShowWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
        // The native window may be new: watch it for exposure.
        if (auto* widget = qobject_cast<QWidget*>(watched))
            watchWindowHandle(widget);
        break;
    case QEvent::Expose:
        if (g_depth > 0) {
            auto* handle = qobject_cast<QWindow*>(watched);
            for (const QPointer<QWidget>& w : std::as_const(g_registry)) {
                if (w && handle && w->windowHandle() == handle && handle->isExposed()) {
                    if (auto server = windowServer())
                        suspend(w, *server);
                }
            }
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace

void CaptureChrome::registerWindow(QWidget* window)
{
    if (!window)
        return;
    g_registry.removeAll(nullptr);
    if (g_registry.contains(window))
        return;
    g_registry.append(window);
    if (!g_watcher)
        g_watcher = new ShowWatcher(QCoreApplication::instance()); // lives with the application
    window->installEventFilter(g_watcher);
    watchWindowHandle(window);
}

QSet<Platform::WindowId> CaptureChrome::windowNumbers()
{
    QSet<Platform::WindowId> ids;
    for (const QPointer<QWidget>& w : std::as_const(g_registry)) {
        if (const Platform::WindowId id = w ? nativeId(w) : 0)
            ids.insert(id);
    }
    return ids;
}

void CaptureChrome::setHiddenFromCaptures(bool hidden)
{
    if (hidden)
        beginHidden();
    else
        endHidden();
}

int CaptureChrome::depth() { return g_depth; }

void CaptureChrome::beginHidden()
{
    ++g_depth;
    auto server = windowServer();
    if (!server)
        return;
    bool concealed = false;
    for (const QPointer<QWidget>& w : QList(g_registry)) {
        if (w)
            concealed = suspend(w, *server) || concealed;
    }
    if (concealed)
        server->settle();
}

void CaptureChrome::endHidden()
{
    if (g_depth < 1)
        return;
    if (--g_depth > 0)
        return;
    const QList<Suspended> restore = std::exchange(g_suspended, {});
    auto server = windowServer();
    if (!server)
        return;
    for (const Suspended& s : restore) {
        if (!s.window)
            continue; // its native window went with it
        // A window its owner hid meanwhile stays hidden; its opacity still goes back.
        if (s.window->isVisible() || s.how.method == Platform::ConcealedWindow::Method::transparent)
            server->reveal(s.id, s.how);
    }
}
