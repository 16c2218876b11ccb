/*
 * Sorts wheel events into precise scrolling, summed up to a threshold, and whole wheel notches,
 * which fire at once. Both are turned so that a positive value means the wanted direction before
 * fire() clears the sum and calls onTrigger.
 */
#include "QuickAccess/Cards/EdgeScrollView.h"

#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int notch = 120; // eighths of a degree in one wheel step

} // namespace

EdgeScrollView::EdgeScrollView(bool scrollsTowardEdge, std::function<PreviewPosition()> corner, QWidget* parent)
    : QWidget(parent), m_towardEdge(scrollsTowardEdge), m_corner(std::move(corner))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void EdgeScrollView::wheelEvent(QWheelEvent* event)
{
    event->accept(); // not passed on
    const unsigned long at = event->timestamp();
    if (event->phase() == Qt::ScrollBegin || !m_seenWheel || at - m_lastWheel > gestureGapMs)
        m_accumulated = 0;
    m_seenWheel = true;
    m_lastWheel = at;
    const bool top = isTop(m_corner ? m_corner() : PreviewPosition::bottomRight);
    const int angle = event->angleDelta().y();
    // An angle that is not a multiple of 120 marks fine scrolling even without pixel deltas.
    const bool precise = !event->pixelDelta().isNull() || (angle != 0 && angle % notch != 0);
    // Positive: the content moves down, towards the bottom edge.
    if (precise) {
        // An angle of 30 counts as 30 / 120 * 16 = 4 points, so four of them fire.
        double d = event->pixelDelta().isNull() ? double(angle) / notch * threshold : double(event->pixelDelta().y());
        if (top)
            d = -d;
        if (!m_towardEdge)
            d = -d;
        // Held at zero, so scrolling the wrong way builds up no debt.
        m_accumulated = std::max(m_accumulated + d, 0.0);
        if (m_accumulated >= threshold)
            fire();
        return;
    }
    double d = angle;
    if (event->inverted())
        d = -d; // the wheel's own direction
    if (top)
        d = -d;
    if (!m_towardEdge)
        d = -d;
    if (d > 0)
        fire();
}

void EdgeScrollView::fire()
{
    m_accumulated = 0;
    if (onTrigger)
        onTrigger();
}
