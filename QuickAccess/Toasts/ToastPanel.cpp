/*
 * Hosts the toast's card in a window that stays put and animates it inside: one animation moves
 * the slide view, the other drives its opacity. Each slide step recomputes the drawn shape, and a
 * change in the card view's own region refreshes the drawn and the input shape. The slide-out
 * starts from the offset and opacity of that moment, so it can cut into the entrance without a
 * jump.
 */
#include "QuickAccess/Toasts/ToastPanel.h"

#include "QuickAccess/Toasts/CloseAffordance.h"
#include "QuickAccess/Toasts/ToastMotion.h"
#include "QuickAccess/Toasts/ToastView.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace {

// Turns linear progress into travelled share: 0 at the start, and within a thousandth of 1 at the
// end. With a travel of 412 the last offset is under half a pixel and rounds to 0. The curve spans
// the spring's own settle time, whatever duration the animation is given.
double springProgress(qreal progress)
{
    // The easing runs over the settle time; the spring's displacement at that share of it.
    return 1 - ToastMotion::displacement(progress * ToastMotion::settleDuration());
}

} // namespace

ToastPanel::ToastPanel(ToastView* view, const QRect& frame, Platform::WindowRoles& roles)
    : FloatingPanel(roles, Kind::notice),
      m_slide(new QWidget(this)),
      m_view(view),
      m_slideAnimation(new QVariantAnimation(this)),
      m_fadeAnimation(new QVariantAnimation(this))
{
    setGeometry(frame);
    m_slide->setGeometry(rect());
    // Reparenting gives the view to the slide view, which deletes it along with the panel.
    m_view->setParent(m_slide);
    m_view->setGeometry(m_slide->rect());

    connect(m_slideAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_slide->move(qRound(v.toDouble()), 0);
        applyShape();
    });
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setSlideOpacity(v.toDouble()); });
    connect(m_view, &ToastView::drawnRegionChanged, this, [this] {
        applyShape();
        setInputShape(acceptingRegion());
    });
    connect(this, &FloatingPanel::compositorChanged, this, [this](bool present) {
        if (!present)
            setSlideOpacity(1);
    });
    // The view laid itself out before the connections above existed, so the first shapes are set
    // by hand.
    applyShape();
    setInputShape(acceptingRegion());
}

ToastPanel::~ToastPanel() = default;

void ToastPanel::orderOut()
{
    // Stopping leaves offset and opacity at their last values, and no animation step follows once
    // the panel is hidden.
    m_slideAnimation->stop();
    m_fadeAnimation->stop();
    FloatingPanel::orderOut();
}

// The close zone counts even while the button is hidden, and the slide offset is not added. With
// the card at (30, 12) the zone is the 34-wide square starting at (13, -5).
QRegion ToastPanel::acceptingRegion() const
{
    const QRectF card = m_view->cardFrame();
    QRegion region(card.toAlignedRect());
    constexpr double zone = ToastPlacement::closeZone;
    region += QRectF(card.left() - zone / 2, card.top() - zone / 2, zone, zone).toAlignedRect();
    return region;
}

void ToastPanel::setSlideOpacity(double opacity)
{
    // Fading through black looks broken: without a compositor the card just goes.
    if (!hasCompositor()) {
        if (m_fade) {
            m_slide->setGraphicsEffect(nullptr); // deletes it
            m_fade = nullptr;
        }
        return;
    }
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
        // Applied before the start, so the card does not appear at full opacity first.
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
    // Puts the card at its starting offset before the animation runs. A direct move does not pass
    // through the valueChanged handler, so the shape is updated here too.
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
    // Leaving during a fade-in carries on from the opacity reached, say 0.4, instead of flashing
    // to 1.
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

// The view's region is in its own coordinates, so it is shifted by the slide offset, then clipped
// to the panel.
void ToastPanel::applyShape()
{
    // Only the card itself is drawn without a compositor: the shadow room would show as black.
    setDrawnShape(m_view->drawnRegion().translated(m_slide->pos()).intersected(rect()));
}
