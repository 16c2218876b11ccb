#include "DesignSystem/FloatingPanel.h"

#include "Platform/WindowRoles.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <QWindow>

namespace {

Qt::WindowFlags flagsOf(FloatingPanel::Kind kind)
{
    using Kind = FloatingPanel::Kind;
    const Qt::WindowFlags frameless = Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    switch (kind) {
    case Kind::focusable: return Qt::Tool | frameless | Qt::WindowStaysOnTopHint;
    case Kind::notice: return Qt::Tool | frameless | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    case Kind::overlay:
        return Qt::Tool | frameless | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
    case Kind::tooltip:
        // Stays-on-top and past the window manager as Qt's X11 back end makes every tooltip: asked
        // for here, or it makes a second native window at the first show, one without the
        // empty input shape and the roles given to the first.
        return Qt::ToolTip | frameless | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
    }
    return {};
}

} // namespace

FloatingPanel::FloatingPanel(Platform::WindowRoles& roles, Kind kind)
    : QWidget(nullptr, flagsOf(kind)),
      m_roles(roles),
      m_kind(kind),
      m_compositor(roles.compositorPresent()),
      m_alphaAnimation(new QVariantAnimation(this))
{
    if (kind != Kind::focusable) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
    }
    if (kind == Kind::tooltip)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    // With an alpha channel from the start: a compositor that comes later needs no new window.
    setAttribute(Qt::WA_TranslucentBackground);
    applyFill();
    connect(m_alphaAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAlpha(v.toDouble()); });

    winId(); // the native window, so that its roles and shapes are there before it first maps
    if (QWindow* window = windowHandle()) {
        if (kind == Kind::focusable)
            m_roles.makeFloatingPanel(*window);
        else
            m_roles.makeFloatingNotice(*window);
    }
    applyInput();
    m_roles.watchCompositor(*this, [this](bool present) { setCompositor(present); });
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setCompositor(bool present)
{
    if (present == m_compositor)
        return;
    m_compositor = present;
    applyFill();
    applyMask();
    setWindowOpacity(present ? m_alpha : 1);
    applyVisibility();
    emit compositorChanged(present);
    update();
}

void FloatingPanel::setOpaqueFill(const QColor& fill)
{
    m_fill = fill;
    applyFill();
}

void FloatingPanel::applyFill()
{
    update();
}

void FloatingPanel::paintEvent(QPaintEvent*)
{
    // Clear under a compositor; without one what is clear would show black.
    if (m_compositor)
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), m_fill);
}

void FloatingPanel::setDrawnShape(const std::optional<QRegion>& shape)
{
    m_drawnShape = shape;
    applyMask();
}

void FloatingPanel::applyMask()
{
    if (m_compositor || !m_drawnShape) {
        clearMask();
        return;
    }
    // An empty mask would mean no mask at all; one pixel outside the window hides it all.
    setMask(m_drawnShape->isEmpty() ? QRegion(-1, -1, 1, 1) : *m_drawnShape);
}

void FloatingPanel::setInputShape(const std::optional<QRegion>& shape)
{
    if (shape == m_inputShape)
        return;
    m_inputShape = shape;
    applyInput();
}

void FloatingPanel::setIgnoresMouseEvents(bool ignore)
{
    if (ignore == m_ignoresMouse)
        return;
    m_ignoresMouse = ignore;
    applyInput();
}

void FloatingPanel::applyInput()
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    if (m_kind == Kind::tooltip || m_ignoresMouse)
        m_roles.setInputRegion(*window, QRegion());
    else
        m_roles.setInputRegion(*window, m_inputShape);
}

void FloatingPanel::orderFront()
{
    m_ordered = true;
    applyVisibility();
}

void FloatingPanel::orderOut()
{
    m_ordered = false;
    m_alphaAnimation->stop();
    hide();
}

void FloatingPanel::applyVisibility()
{
    // A surface that shows and hides itself is left to it.
    if (!m_ordered)
        return;
    const bool shown = m_compositor || m_alpha >= 0.5;
    if (shown && !isVisible()) {
        show();
        raise();
        applyInput(); // mapping may reset the input shape
    } else if (!shown && isVisible()) {
        hide();
    }
}

void FloatingPanel::setAlpha(double alpha)
{
    m_alpha = alpha;
    if (m_compositor)
        setWindowOpacity(alpha);
    applyVisibility();
}

void FloatingPanel::animateAlpha(double to, int milliseconds, const QEasingCurve& curve)
{
    m_alphaAnimation->stop();
    if (!m_compositor || milliseconds <= 0) {
        setAlpha(to);
        return;
    }
    m_alphaAnimation->setDuration(milliseconds);
    m_alphaAnimation->setEasingCurve(curve);
    m_alphaAnimation->setStartValue(m_alpha);
    m_alphaAnimation->setEndValue(to);
    m_alphaAnimation->start();
}
