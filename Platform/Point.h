#pragma once

#include <QPointF>

namespace Platform {

// A point in the global screen space (origin at the bottom left of the primary display, y up)
// unless the caller says otherwise.
struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}

    QPointF toQPointF() const { return {x, y}; }
    static Point fromQPointF(const QPointF& p) { return {p.x(), p.y()}; }

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

} // namespace Platform
