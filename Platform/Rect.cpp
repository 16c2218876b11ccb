/*
 * Computes rectangle geometry in doubles, where an infinite origin coordinate marks the null
 * rectangle and a negative size means the same area measured from the opposite corner. The edge
 * getters standardize first, and the combining methods work from those edges, so either sign of
 * size may be passed in. Null is handled before any arithmetic there, because infinity in the sums
 * would spread into the edges and sizes.
 */
#include "Platform/Rect.h"

#include <cmath>
#include <limits>

namespace Platform {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

Rect Rect::null() { return {kInf, kInf, 0, 0}; }

// One infinite coordinate of either sign is enough; the size plays no part.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::standardized() const
{
    if (isNull())
        return null();
    Rect r = *this;
    // The origin must move while the size is still negative: x 10 with width -4 becomes x 6 with
    // width 4.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const { return standardized().origin.x; }
double Rect::maxX() const { const Rect r = standardized(); return r.origin.x + r.size.width; }
double Rect::midX() const { const Rect r = standardized(); return r.origin.x + r.size.width / 2; }
double Rect::minY() const { return standardized().origin.y; }
double Rect::maxY() const { const Rect r = standardized(); return r.origin.y + r.size.height; }
double Rect::midY() const { const Rect r = standardized(); return r.origin.y + r.size.height / 2; }
double Rect::width() const { return std::abs(size.width); }
double Rect::height() const { return std::abs(size.height); }

bool Rect::contains(Point p) const
{
    if (isEmpty())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    // The other lies inside exactly when joining it adds nothing, so shared max edges count as
    // inside, unlike for a point.
    return united(other) == standardized();
}

bool Rect::intersects(const Rect& other) const
{
    return !intersected(other).isEmpty();
}

Rect Rect::intersected(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    const Rect a = standardized();
    const Rect b = other.standardized();
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    // Strict, so that 0 to 10 and 10 to 20 meet in a zero-width rectangle at 10 rather than null.
    if (x1 < x0 || y1 < y0)
        return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::united(const Rect& other) const
{
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::integral() const
{
    if (isNull())
        return null();
    // Rounds the edges, not the size: x 0.5 with width 1 spans 0.5 to 1.5 and becomes 0 to 2.
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    const Rect r = standardized();
    const double w = r.size.width - 2 * dx;
    const double h = r.size.height - 2 * dy;
    // Width 10 inset by 5 leaves width 0, which is empty but not null; inset by 6 it is null.
    // Negative insets grow the rectangle.
    if (w < 0 || h < 0)
        return null();
    return {r.origin.x + dx, r.origin.y + dy, w, h};
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

QRectF Rect::toQRectF() const
{
    const Rect r = standardized();
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

Rect Rect::fromQRectF(const QRectF& r) { return Rect{r.x(), r.y(), r.width(), r.height()}.standardized(); }

bool operator==(const Rect& a, const Rect& b)
{
    // Nulls are equal whatever their sizes or whichever coordinate is infinite.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const Rect x = a.standardized();
    const Rect y = b.standardized();
    return x.origin == y.origin && x.size == y.size;
}

} // namespace Platform
