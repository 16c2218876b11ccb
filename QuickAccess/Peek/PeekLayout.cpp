/*
 * Chooses the image's centre and size in one pass, stopping at the first acceptable result. The
 * full size is used if the source's panel is not in the way; then a narrowed box on the same
 * centre is tried, then the bands around the panel, and last a small image in the centre.
 */
#include "QuickAccess/Peek/PeekLayout.h"

#include <algorithm>

namespace {

// A size of the natural aspect inside a w × h box, enlarged at most three times.
QSizeF fit(QSizeF natural, double w, double h)
{
    // Subtracting margins and chrome can leave a box negative; it counts as no room.
    if (w <= 1 || h <= 1)
        return {0, 0};
    // 200 × 100 in an 800 × 600 box has ratios 4 and 6, so the limit of 3 applies: 600 × 300.
    const double s = std::min({w / natural.width(), h / natural.height(), PeekLayout::maxZoom});
    return {natural.width() * s, natural.height() * s};
}

double area(QSizeF s) { return s.width() * s.height(); }

} // namespace

PeekLayout::PeekLayout(QSizeF bounds, const QRectF& safe, const QRectF& avoid, QSizeF natural, double chrome)
{
    const QRectF whole(0, 0, bounds.width(), bounds.height());
    QRectF a = safe.intersected(whole);
    if (a.isEmpty())
        a = whole;
    // Keeps fit() from dividing by zero; an empty image is laid out as a square.
    if (natural.width() <= 0 || natural.height() <= 0)
        natural = QSizeF(1, 1);
    const QPointF m = a.center();
    const double hw = std::max(a.width() / 2, 1.0);
    const double hh = std::max(a.height() / 2, 1.0);
    const QSizeF cap(0.8 * bounds.width(), 0.8 * bounds.height());
    const QSizeF box0(std::min(cap.width(), 2 * hw), std::min(cap.height(), 2 * hh - chrome));
    const QSizeF full = fit(natural, box0.width(), box0.height());

    const QRectF g = avoid.adjusted(-avoidMargin, -avoidMargin, avoidMargin, avoidMargin);
    const QRectF c = g.intersected(a);
    center = m;
    if (c.isEmpty()) {
        size = full;
        return;
    }

    // Centred on the area, with the box ending before the grown panel.
    QSizeF best(0, 0);
    const auto consider = [&best](QSizeF candidate) {
        if (area(candidate) > area(best))
            best = candidate;
    };
    // The box is symmetric about the centre, so it may reach only as far as the panel does. With
    // the centre at x 500 and the grown panel ending at 200, it is at most 600 wide.
    if (g.right() <= m.x())
        consider(fit(natural, std::min(cap.width(), 2 * std::min(m.x() - g.right(), hw)), box0.height()));
    if (g.left() >= m.x())
        consider(fit(natural, std::min(cap.width(), 2 * std::min(g.left() - m.x(), hw)), box0.height()));
    if (g.bottom() <= m.y())
        consider(fit(natural, box0.width(), std::min(cap.height(), 2 * std::min(m.y() - g.bottom(), hh) - chrome)));
    if (g.top() >= m.y())
        consider(fit(natural, box0.width(), std::min(cap.height(), 2 * std::min(g.top() - m.y(), hh) - chrome)));
    const double a0 = area(best);
    // A narrowed image is accepted at 35 % of the display's width or 90 % of the unobstructed
    // area; otherwise a band may do better.
    if (a0 > 1 && (best.width() >= 0.35 * bounds.width() || a0 >= 0.9 * area(full))) {
        size = best;
        return;
    }

    // The bands of the area beside the panel: left, right, above, below; ties to the earlier.
    const QRectF bands[] = {
        QRectF(a.left(), a.top(), c.left() - a.left(), a.height()),
        QRectF(c.right(), a.top(), a.right() - c.right(), a.height()),
        QRectF(a.left(), a.top(), a.width(), c.top() - a.top()),
        QRectF(a.left(), c.bottom(), a.width(), a.bottom() - c.bottom()),
    };
    QSizeF bandSize(0, 0);
    QRectF winner;
    for (const QRectF& band : bands) {
        if (band.width() <= 1 || band.height() <= 1)
            continue;
        const QSizeF s = fit(natural, std::min(cap.width(), band.width() - 2 * bandMargin),
                             std::min(cap.height(), band.height() - 2 * bandMargin - chrome));
        // Strictly larger, so the earlier band wins a tie.
        if (area(s) > area(bandSize)) {
            bandSize = s;
            winner = band;
        }
    }
    if (area(bandSize) > 1) {
        center = winner.center();
        size = bandSize;
        return;
    }
    // Still centred on the area. The fallback ignores the panel and may cover it.
    size = a0 > 1 ? best : fit(natural, std::min(cap.width(), fallbackSide), std::min(cap.height(), fallbackSide));
}
