/*
 * Takes one window through its life: it is shaped to the tab, slid in from the screen edge, moved
 * aside for captures and slid out before it is freed. The moves share one animation in animate(),
 * which writes the position through setFrame() and the opacity through setAlpha(), so a new move
 * cancels the one in progress. Each step also rewrites m_frame, which lets slideOut() and
 * setHiddenForCapture() start from wherever the window is at that moment. Frames are y-up points
 * until setFrame() converts them.
 */
#include "QuickAccess/Cards/RestorePillPanel.h"

#include "QuickAccess/Cards/EdgeScrollView.h"
#include "QuickAccess/Cards/RestorePillView.h"
#include "QuickAccess/Cards/TabOutline.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double inSeconds = 0.22;
constexpr double outSeconds = 0.16;

// Position and size are rounded apart, so a sliding window keeps one size. A height of 44.4 gives
// 44 at top 10.0 and at 10.3; rounding the edges instead would give 44 and then 45.
QRect rounded(const QRectF& r)
{
    return {QPoint(qRound(r.left()), qRound(r.top())), QSize(qRound(r.width()), qRound(r.height()))};
}

} // namespace

RestorePillPanel::RestorePillPanel(Platform::WindowRoles& roles, bool pointsUp, std::function<PreviewPosition()> corner,
                                   std::function<void()> onRestore)
    : FloatingPanel(roles, Kind::notice),
      m_pointsUp(pointsUp),
      m_content(new EdgeScrollView(false, std::move(corner), this)),
      m_pill(new RestorePillView(pointsUp, hasCompositor(), onRestore, m_content)),
      m_motion(new QVariantAnimation(this))
{
    // The pill took its own copy in the initializer list, so this last use may move the callback.
    m_content->onTrigger = std::move(onRestore);
    resize(int(panelWidth), int(panelHeight));
    m_content->setGeometry(rect());
    m_pill->setGeometry(rect());
    applyShape();
}

RestorePillPanel::~RestorePillPanel() = default;

// Also runs for a null-free unique_ptr that simply goes out of scope, so dropping the owner is
// enough to take the window off screen.
void RestorePillPanel::Retirer::operator()(RestorePillPanel* panel) const
{
    panel->orderOut();
    if (QCoreApplication::closingDown())
        delete panel; // NOLINT(cppcoreguidelines-owning-memory): no event loop is left to do it
    else
        panel->deleteLater();
}

void RestorePillPanel::applyShape()
{
    // The tab at its hovered height: the pointer may come in where the tab is about to grow.
    const double h = RestorePillView::baseHeight + RestorePillView::hoverGrowth;
    // Pointing up, the tab is 32 high and starts at y 12 of 44; x starts at (112 - 96) / 2 = 8.
    const QRectF tab((panelWidth - RestorePillView::width) / 2, m_pointsUp ? panelHeight - h : 0, RestorePillView::width, h);
    const QRegion region(TabOutline::shape(tab, m_pointsUp, RestorePillView::radius).toFillPolygon().toPolygon());
    setDrawnShape(region);
    setInputShape(region);
}

void RestorePillPanel::setFrame(const Platform::Rect& frame, const Platform::ScreenSpace& space)
{
    m_frame = frame;
    m_space = space;
    setGeometry(rounded(space.toRoot(frame)));
}

Platform::Rect RestorePillPanel::towardEdge(const Platform::Rect& frame) const
{
    // Bottom corners' pills sit on the bottom edge (down is negative y), top corners' on the top.
    return frame.offsetBy(0, m_pointsUp ? -travel : travel);
}

// The animation stops first, or its next step would go on moving a window already ordered out.
// Stopped midway it emits no finished signal, so a pending `done` does not run. The base call must
// stay qualified: this method hides the base's name and would call itself.
void RestorePillPanel::orderOut()
{
    m_motion->stop();
    FloatingPanel::orderOut();
}

void RestorePillPanel::animate(const Platform::Rect& from, const Platform::Rect& to, double fromAlpha, double toAlpha,
                               double seconds, const QEasingCurve& curve, std::function<void()> done)
{
    // The old connections have to go before new ones are made, or the previous move's step and
    // `done` would run along with this one.
    m_motion->stop();
    m_motion->disconnect(this);
    m_motion->setDuration(int(std::lround(seconds * 1000)));
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    m_motion->setEasingCurve(curve);
    // Only the origin is interpolated; the size is that of `to` from the first step. From y -6 to
    // 10 with alpha 0 to 1, k = 0.5 gives y 2 and alpha 0.5.
    const auto step = [this, from, to, fromAlpha, toAlpha](double k) {
        setFrame(Platform::Rect(from.minX() + (to.minX() - from.minX()) * k, from.minY() + (to.minY() - from.minY()) * k,
                                to.width(), to.height()),
                 m_space);
        setAlpha(fromAlpha + (toAlpha - fromAlpha) * k);
    };
    connect(m_motion, &QVariantAnimation::valueChanged, this, [step](const QVariant& v) { step(v.toDouble()); });
    if (done)
        connect(m_motion, &QVariantAnimation::finished, this, std::move(done));
    // Puts the window at its start at once instead of waiting for the animation's first tick.
    step(0);
    m_motion->start();
}

void RestorePillPanel::slideIn(const Platform::Rect& rest, const Platform::ScreenSpace& space, bool reduceMotion)
{
    m_space = space;
    if (reduceMotion || !hasCompositor()) {
        setFrame(rest, space);
        setAlpha(1);
        orderFront();
        return;
    }
    // Position and zero alpha are set before the window comes to the front, so it does not flash
    // at its old place.
    setFrame(towardEdge(rest), space);
    setAlpha(0);
    orderFront();
    animate(towardEdge(rest), rest, 0, 1, inSeconds, QEasingCurve::OutCubic, {});
}

void RestorePillPanel::slideOutAndRetire(std::unique_ptr<RestorePillPanel, Retirer> pill, bool animated)
{
    if (!pill)
        return;
    // The same conditions under which slideOut() skips its animation. Past this point a finished
    // signal can be relied on to free the panel.
    if (!animated || !pill->hasCompositor() || !pill->isVisible())
        return; // the retirer orders it out and frees it now
    RestorePillPanel* sliding = pill.release(); // its own now, until its slide has ended
    sliding->slideOut(true);
    // Connected after slideOut(), because animate() drops earlier connections to the panel. It
    // therefore runs after the callback that orders the window out.
    connect(sliding->m_motion, &QVariantAnimation::finished, sliding, &QObject::deleteLater);
}

void RestorePillPanel::setHiddenForCapture(bool hidden, double dy, bool reduceMotion)
{
    if (!isOrderedFront())
        return;
    if (!hasCompositor()) {
        setVisible(!hidden);
        return;
    }
    const Platform::Rect away = m_frame.offsetBy(0, -dy); // dy is y down; the frame is y up
    if (reduceMotion) {
        setAlpha(hidden ? 0 : 1);
        return;
    }
    const Platform::Rect rest = hidden ? m_frame : m_restFrame;
    // Kept before animate() starts, since its steps overwrite m_frame.
    if (hidden)
        m_restFrame = m_frame;
    // The current alpha is the start value, so coming back halfway through a fade continues from
    // there without a jump.
    animate(hidden ? rest : m_frame, hidden ? away : rest, alpha(), hidden ? 0 : 1, hidden ? 0.12 : 0.16,
            QEasingCurve(hidden ? QEasingCurve::InQuad : QEasingCurve::OutQuad), {});
}

void RestorePillPanel::slideOut(bool animated)
{
    if (!animated || !hasCompositor() || !isVisible()) {
        orderOut();
        return;
    }
    animate(m_frame, towardEdge(m_frame), alpha(), 0, outSeconds, QEasingCurve::InCubic, [this] { orderOut(); });
}
