#pragma once

#include "Platform/Point.h"
#include "Platform/Size.h"

#include <QRectF>

namespace Platform {

// Rectangle with the rules the capture code relies on: a distinct null rectangle (the result of
// intersecting disjoint rectangles), negative sizes read as their standardised form, half-open
// containment, and an outward `integral`.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

    static Rect null();
    static Rect zero() { return {}; }

    bool isNull() const;
    // True for the null rectangle and for any rectangle without area.
    bool isEmpty() const;

    Rect standardized() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;   // never negative
    double height() const;  // never negative

    // Half-open: the min edges belong to the rectangle, the max edges do not.
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    bool intersects(const Rect& other) const;

    // Null when the two do not meet; touching edges give a rectangle without area.
    Rect intersected(const Rect& other) const;
    // The null rectangle is the identity.
    Rect united(const Rect& other) const;
    // Smallest rectangle with whole-number edges that holds this one.
    Rect integral() const;
    // Null when the inset leaves a negative size.
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;

    QRectF toQRectF() const;
    static Rect fromQRectF(const QRectF& r);

    friend bool operator==(const Rect& a, const Rect& b);
};

} // namespace Platform
