/*
 * Puts one frameless top-level widget over a display and keeps a single content view stretched
 * across it. Frames come in and go out in global points, and each conversion fetches the screen
 * space afresh, so no layout is remembered here. Whether the panel is translucent is settled once,
 * at construction.
 */
#include "Capture/Selection/SelectionOverlayWindow.h"

#include "Capture/CaptureChrome.h"
#include "Platform/Services.h"
#include "Platform/WindowServer.h"

#include <cmath>

namespace {

Platform::ScreenSpace screenSpace()
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    return server ? server->screenSpace() : Platform::ScreenSpace::current();
}

} // namespace

SelectionOverlayWindow::SelectionOverlayWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    // Translucency is decided before the native window exists, because it affects the pixel format
    // that window is created with. A compositor that appears later does not change this panel.
    m_translucent = server && server->compositorPresent();
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    CaptureChrome::registerWindow(this);
}

void SelectionOverlayWindow::setContentView(QWidget* view)
{
    if (m_content == view)
        return;
    // Deferred deletion lets a view be replaced from within one of its own event handlers.
    if (m_content)
        m_content->deleteLater();
    m_content = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

void SelectionOverlayWindow::setFrame(const Platform::Rect& globalFrame)
{
    const QRectF root = screenSpace().toRoot(globalFrame);
    setGeometry(QRect(int(std::lround(root.x())), int(std::lround(root.y())), int(std::lround(root.width())),
                      int(std::lround(root.height()))));
    // A hidden panel hears of its new size only when shown; the view must fit at once.
    if (m_content)
        m_content->setGeometry(rect());
}

Platform::Rect SelectionOverlayWindow::frame() const { return screenSpace().toGlobal(QRectF(geometry())); }

void SelectionOverlayWindow::hideAndRelease()
{
    hide();
    // A panel that was never shown may have no native window to destroy. The widget and its
    // content view survive this call.
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
}

void SelectionOverlayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}
