/*
 * Builds the arrow as one closed outline, not a stroked line, so the shaft can widen from tail to
 * head. The line or quadratic curve is sampled into points with running lengths, and these place
 * the neck where shaft meets head. The outline then runs up the left side, round the head, down
 * the right side and round the tail.
 */
#include "Editor/AnnotationDrawing.h"

#include <QLineF>
#include <QPointF>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace AnnotationDrawing {

namespace {

constexpr int kSegments = 48;
constexpr double kTiny = 0.0001;

double length(QPointF v) { return std::hypot(v.x(), v.y()); }
// A zero vector stays zero instead of dividing by zero, as when tail and tip coincide.
QPointF normalised(QPointF v) { return v / std::max(length(v), kTiny); }
QPointF leftNormal(QPointF v) { return {-v.y(), v.x()}; }

} // namespace

QPainterPath arrowInkPath(Platform::Point fromPoint, Platform::Point toPoint, std::optional<Platform::Point> controlPoint,
                          double w, double s)
{
    const QPointF from = fromPoint.toQPointF();
    const QPointF to = toPoint.toQPointF();
    const bool curved = controlPoint.has_value();
    const QPointF control = curved ? controlPoint->toQPointF() : from;

    const auto tangent = [&](double t) {
        if (!curved)
            return normalised(to - from);
        return normalised(2 * (1 - t) * (control - from) + 2 * t * (to - control));
    };

    std::array<QPointF, kSegments + 1> p;
    std::array<double, kSegments + 1> cum{};
    for (int i = 0; i <= kSegments; ++i) {
        const double t = double(i) / kSegments;
        p[i] = curved ? (1 - t) * (1 - t) * from + 2 * (1 - t) * t * control + t * t * to : from + t * (to - from);
        if (i > 0)
            cum[i] = cum[i - 1] + length(p[i] - p[i - 1]);
    }
    const double total = std::max(kTiny, cum[kSegments]);

    // With a length of 100, w 4 and s 1, the head is 17.2 long, the neck lies at 84.52, and the
    // half widths are 0.64 at the tail, 3.6 at the neck and 8.256 at the head. Capping the head at
    // half the length keeps the neck above zero, since it is a divisor below.
    const double headLength = std::min(0.5 * total, std::max(14 * s, 4.3 * w));
    const double neck = total - 0.9 * headLength;
    const double neckHalf = std::max(2 * s, 0.9 * w);
    const double tailHalf = std::max(0.6 * s, 0.16 * w);
    const double headHalf = std::max(1.7 * neckHalf, 0.48 * headLength);

    QPointF neckPoint = p[kSegments];
    double neckT = 1;
    for (int i = 1; i <= kSegments; ++i) {
        if (cum[i] >= neck) {
            const double frac = (neck - cum[i - 1]) / std::max(kTiny, cum[i] - cum[i - 1]);
            neckPoint = p[i - 1] + frac * (p[i] - p[i - 1]);
            neckT = (i - 1 + frac) / kSegments;
            break;
        }
    }

    // The head follows the chord from neck to tip, unless the two lie too close to give a steady
    // direction.
    const QPointF d = length(to - neckPoint) < 0.5 * s ? tangent(neckT) : normalised(to - neckPoint);
    const QPointF h = leftNormal(d);

    std::vector<QPointF> left;
    std::vector<QPointF> right;
    for (int i = 0; i <= kSegments && cum[i] <= neck; ++i) {
        const double u = cum[i] / neck;
        QPointF n = leftNormal(tangent(double(i) / kSegments));
        // Over the last 40 percent of the shaft the normals ease into the head's, so a bent shaft
        // joins it without a kink; at u 0.8 the blend is half and half.
        const double k = std::clamp((u - 0.6) / 0.4, 0.0, 1.0);
        const double sigma = k * k * (3 - 2 * k);
        if (sigma > 0)
            n = normalised((1 - sigma) * n + sigma * h);
        const double r = tailHalf + (neckHalf - tailHalf) * std::pow(std::clamp(u, 0.0, 1.0), 1.45);
        left.push_back(p[i] + r * n);
        right.push_back(p[i] - r * n);
    }
    left.push_back(neckPoint + neckHalf * h);
    right.push_back(neckPoint - neckHalf * h);

    const QPointF base = neckPoint - 0.12 * headLength * d;

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(left.front());
    for (size_t i = 1; i < left.size(); ++i)
        path.lineTo(left[i]);
    path.lineTo(base + headHalf * h);
    path.lineTo(to);
    path.lineTo(base - headHalf * h);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        path.lineTo(*it);

    // Round cap behind the tail, from -N0 through -T0 to +N0. Qt measures arc angles with y
    // pointing down, so a clockwise half turn in this y-up space is a positive sweep.
    const QPointF t0 = tangent(0);
    const double start = std::atan2(-t0.x(), t0.y());
    path.arcTo(QRectF(from - QPointF(tailHalf, tailHalf), QSizeF(2 * tailHalf, 2 * tailHalf)),
               -start * 180 / std::numbers::pi, 180);
    path.closeSubpath();
    return path;
}

} // namespace AnnotationDrawing
