/*
 * Each press is compared with the one before it, in time and distance.
 */
#include "OCR/LiveText/ClickCounter.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

ClickCounter ClickCounter::desktop()
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    return {hints->mouseDoubleClickInterval(), double(hints->mouseDoubleClickDistance())};
}

int ClickCounter::press(qint64 timeMs, QPointF position)
{
    const QPointF moved = position - m_lastPosition;
    // With an interval of 400, presses at 0, 300 and 600 count 1, 2, 3; an earlier time restarts
    // at 1.
    const bool continues = m_count > 0 && timeMs >= m_lastTime && timeMs - m_lastTime <= m_intervalMs
                           && std::hypot(moved.x(), moved.y()) <= m_maxDistance;
    m_count = continues ? m_count + 1 : 1;
    m_lastTime = timeMs;
    m_lastPosition = position;
    return m_count;
}
