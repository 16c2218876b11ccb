/*
 * Works out where the row should scroll to and keeps two flags telling whether content is hidden
 * on either side. The target functions are pure arithmetic; page passes the result of pageTarget
 * to scrollTo, which either animates the horizontal bar or sets it at once. Changes to the bar's
 * value or range come back through refresh, so the flags follow dragging, wheel and animation
 * alike. Until attach has supplied an area, the paging and refreshing methods do nothing.
 */
#include "History/Strip/HistoryStripScrollController.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

HistoryStripScrollController::HistoryStripScrollController(QObject* parent) : QObject(parent) {}

double HistoryStripScrollController::pageTarget(double visibleWidth, double currentX, double documentWidth, int direction)
{
    // A view 1000 wide holds trunc(4.09) = 4 slots, so a page moves 3; anything under three slots
    // still moves 1.
    const double step = std::max(1.0, std::trunc(visibleWidth / cardSlot) - 1);
    // Snapping to a slot first lines pages up with cards: from 300, slot 1 plus 3 lands on 976.
    const double slot = std::round(currentX / cardSlot); // halves away from zero
    const double target = std::max(0.0, (slot + direction * step) * cardSlot);
    const double limit = std::max(0.0, documentWidth - visibleWidth);
    return std::min(target, limit);
}

double HistoryStripScrollController::wheelTarget(double currentX, double delta, bool precise, double documentWidth,
                                                 double visibleWidth)
{
    const double d = precise ? delta : delta * coarseWheelFactor;
    return std::clamp(currentX - d, 0.0, std::max(0.0, documentWidth - visibleWidth));
}

void HistoryStripScrollController::attach(QScrollArea* area)
{
    m_area = area;
    if (!area)
        return;
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &HistoryStripScrollController::refresh);
    connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &HistoryStripScrollController::refresh);
}

void HistoryStripScrollController::page(int direction)
{
    if (!m_area || !m_area->widget())
        return;
    const double visible = m_area->viewport()->width();
    const double current = m_area->horizontalScrollBar()->value();
    scrollTo(pageTarget(visible, current, m_area->widget()->width(), direction));
}

void HistoryStripScrollController::scrollTo(double x)
{
    if (!m_area)
        return;
    QScrollBar* bar = m_area->horizontalScrollBar();
    // Two animations on the same bar would overwrite each other's values.
    if (m_animation)
        m_animation->stop();
    const int target = int(std::lround(x));
    if (m_reduceMotion && m_reduceMotion()) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(pagingMilliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HistoryStripScrollController::refresh()
{
    if (!m_area || !m_area->widget())
        return;
    const double minX = m_area->horizontalScrollBar()->value();
    const double maxX = minX + m_area->viewport()->width();
    const double width = m_area->widget()->width();
    const bool left = minX > edgeSlack;
    const bool right = width - edgeSlack > maxX;
    // This runs at each animation step, so listeners hear only of real changes.
    if (left == m_canScrollLeft && right == m_canScrollRight)
        return;
    m_canScrollLeft = left;
    m_canScrollRight = right;
    emit canScrollChanged();
}
