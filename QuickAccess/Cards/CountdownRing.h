#pragma once

#include <QRectF>

#include <optional>

class QPainter;

// The ring of a running countdown: it starts at its first layout with a positive width and
// empties at a steady rate over `seconds`, once; it is never restarted or changed. A re-armed
// countdown gets a new ring.
class CountdownRing {
public:
    // `start`, the filled share when it starts, is limited to 0...1.
    CountdownRing(double start, double seconds);

    // The filled share at the start: remaining ÷ total, within 0...1; 0 without a total.
    static double startFraction(double remaining, double total);

    void layout(double width, double now);
    bool hasStarted() const { return m_startedAt.has_value(); }
    double start() const { return m_start; }
    double seconds() const { return m_seconds; }
    // The filled share shown at `now`; only the track before it started, and once it ran out.
    double fraction(double now) const;
    bool isRunning(double now) const;

    // A ring in `square`: the track, and the progress from twelve o'clock clockwise through
    // `fraction` of a turn. The stroke's outer edge touches the square.
    static void paint(QPainter& painter, const QRectF& square, double lineWidth, double fraction);

private:
    double m_start;
    double m_seconds;
    std::optional<double> m_startedAt;
};
