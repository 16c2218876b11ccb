#pragma once

#include <QPointF>

// Counts the clicks of a run: a press within the interval of the previous one and near it
// continues the run (2, 3, 4, ...), any other starts a new one at 1. Qt reports double clicks
// but no triple ones.
class ClickCounter {
public:
    ClickCounter(int intervalMs, double maxDistance) : m_intervalMs(intervalMs), m_maxDistance(maxDistance) {}
    // The desktop's double-click interval and distance.
    static ClickCounter desktop();

    int press(qint64 timeMs, QPointF position);
    void reset() { m_count = 0; }

private:
    int m_intervalMs;
    double m_maxDistance;
    int m_count = 0;
    qint64 m_lastTime = 0;
    QPointF m_lastPosition;
};
