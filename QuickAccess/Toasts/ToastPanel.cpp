#include "QuickAccess/Toasts/ToastPanel.h"

#include "Platform/WindowRoles.h"
#include "QuickAccess/Toasts/CloseAffordance.h"
#include "QuickAccess/Toasts/ToastMotion.h"
#include "QuickAccess/Toasts/ToastView.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWindow>

namespace {

double springProgress(qreal progress)
{
    // The easing runs over the settle time; the spring's displacement at that share of it.
    return 1 - ToastMotion::displacement(progress * ToastMotion::settleDuration());
}

} // namespace

ToastPanel::ToastPanel(ToastView* view, const QRect& frame, Platform::WindowRoles& roles, bool compositor)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::NoDropShadowWindowHint),
      m_roles(roles),
      m_compositor(compositor),
      m_slide(new QWidget(this)),
      m_view(view),
      m_slideAnimation(new QVariantAnimation(this)),
      m_fadeAnimation(new QVariantAnimation(this)),
      m_alphaAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    if (compositor)
        setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);
    m_slide->setGeometry(rect());
    m_view->setParent(m_slide);
    m_view->setGeometry(m_slide->rect());

    connect(m_slideAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_slide->move(qRound(v.toDouble()), 0);
        applyShape();
    });
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setSlideOpacity(v.toDouble()); });
    connect(m_alphaAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setAlpha(v.toDouble()); });
    connect(m_view, &ToastView::drawnRegionChanged, this, &ToastPanel::applyShape);

    winId(); // the native window, so its roles are set before it first maps
    if (QWindow* window = windowHandle())
        m_roles.makeFloatingNotice(*window);
    applyShape();
}

ToastPanel::~ToastPanel() = default;

void ToastPanel::orderFront()
{
    m_ordered = true;
    applyVisibility();
}

void ToastPanel::orderOut()
{
    m_ordered = false;
    m_slideAnimation->stop();
    m_fadeAnimation->stop();
    m_alphaAnimation->stop();
    applyVisibility();
}

void ToastPanel::applyVisibility()
{
    const bool shown = m_ordered && (m_compositor || m_alpha > 0);
    if (shown && !isVisible()) {
        show();
        raise();
        // Mapping may reset the input shape: set it again.
        m_regionSet = false;
        setIgnoresMouseEvents(m_ignoresMouse);
    } else if (!shown && isVisible()) {
        hide();
    }
}

QRegion ToastPanel::acceptingRegion() const
{
    const QRectF card = m_view->cardFrame();
    QRegion region(card.toAlignedRect());
    constexpr double zone = ToastPlacement::closeZone;
    region += QRectF(card.left() - zone / 2, card.top() - zone / 2, zone, zone).toAlignedRect();
    return region;
}

void ToastPanel::setIgnoresMouseEvents(bool ignore)
{
    if (ignore == m_ignoresMouse && m_regionSet)
        return;
    m_ignoresMouse = ignore;
    m_regionSet = true;
    if (QWindow* window = windowHandle())
        m_roles.setInputRegion(*window, ignore ? QRegion() : acceptingRegion());
}

void ToastPanel::setAlpha(double alpha)
{
    m_alpha = alpha;
    if (m_compositor)
        setWindowOpacity(alpha);
    applyVisibility();
}

void ToastPanel::animateAlpha(double to, int ms, const QEasingCurve& curve)
{
    m_alphaAnimation->stop();
    if (!m_compositor || ms <= 0) {
        setAlpha(to);
        return;
    }
    m_alphaAnimation->setDuration(ms);
    m_alphaAnimation->setEasingCurve(curve);
    m_alphaAnimation->setStartValue(m_alpha);
    m_alphaAnimation->setEndValue(to);
    m_alphaAnimation->start();
}

void ToastPanel::setSlideOpacity(double opacity)
{
    if (!m_compositor)
        return; // fading through black looks broken: without a compositor the card just goes
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_slide);
        m_slide->setGraphicsEffect(m_fade); // owned by the slide view
    }
    m_fade->setOpacity(opacity);
}

double ToastPanel::slideOffset() const
{
    return m_slide->x();
}

double ToastPanel::slideOpacity() const
{
    return m_fade ? m_fade->opacity() : 1.0;
}

void ToastPanel::slideIn(double travel, bool reduceMotion, double settleSeconds)
{
    if (reduceMotion) {
        m_fadeAnimation->stop();
        m_fadeAnimation->setDuration(qRound(ToastMotion::reducedFadeIn * 1000));
        m_fadeAnimation->setEasingCurve(QEasingCurve::OutCubic);
        m_fadeAnimation->setStartValue(0.0);
        m_fadeAnimation->setEndValue(1.0);
        setSlideOpacity(0);
        m_fadeAnimation->start();
        return;
    }
    QEasingCurve spring;
    spring.setCustomType(&springProgress);
    m_slideAnimation->stop();
    m_slideAnimation->setDuration(qRound(settleSeconds * 1000));
    m_slideAnimation->setEasingCurve(spring);
    m_slideAnimation->setStartValue(travel);
    m_slideAnimation->setEndValue(0.0);
    m_slide->move(qRound(travel), 0);
    applyShape();
    m_slideAnimation->start();
}

double ToastPanel::slideOut(double travel, bool reduceMotion)
{
    const double d = ToastMotion::exitDuration(reduceMotion);
    const int ms = qRound(d * 1000);
    m_fadeAnimation->stop();
    m_fadeAnimation->setDuration(ms);
    m_fadeAnimation->setEasingCurve(QEasingCurve::InCubic);
    m_fadeAnimation->setStartValue(slideOpacity());
    m_fadeAnimation->setEndValue(0.0);
    m_fadeAnimation->start();
    if (!reduceMotion) {
        m_slideAnimation->stop();
        m_slideAnimation->setDuration(ms);
        m_slideAnimation->setEasingCurve(QEasingCurve::InCubic);
        m_slideAnimation->setStartValue(slideOffset());
        m_slideAnimation->setEndValue(travel);
        m_slideAnimation->start();
    }
    return d;
}

void ToastPanel::applyShape()
{
    if (m_compositor)
        return;
    // Only the card itself is drawn: the shadow room would show as black.
    const QRegion drawn = m_view->drawnRegion().translated(m_slide->pos()).intersected(rect());
    // An empty mask would mean no mask at all; one pixel outside the window hides it all.
    setMask(drawn.isEmpty() ? QRegion(-1, -1, 1, 1) : drawn);
}
