/*
 * Works in two steps: plan() cuts a global rectangle into one piece per overlapped display and
 * fixes the output size, then render() scales and draws those pieces from the displays' images.
 * Nothing is stored between the steps. The plan's screen indices tie them together, so render()
 * needs screens and images in the order plan() saw.
 */
#include "Capture/MultiDisplayStitcher.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

using Platform::Rect;

int MultiDisplayStitcher::Plan::dominantScreenIndex() const
{
    int best = 0;
    // Below any real area, so the first piece is taken even if its area is zero. Areas are in
    // points, so a high scale gives a display no extra weight.
    double bestArea = -1;
    for (const Piece& piece : pieces) {
        const double area = piece.sourcePointRect.width() * piece.sourcePointRect.height();
        if (area > bestArea) {
            bestArea = area;
            best = piece.screenIndex;
        }
    }
    return best;
}

std::optional<MultiDisplayStitcher::Plan> MultiDisplayStitcher::plan(const Rect& globalRect,
                                                                     const QList<ScreenGeometry>& screens)
{
    // Written so that NaN sizes fail too.
    if (globalRect.isNull() || !(globalRect.width() > 0) || !(globalRect.height() > 0))
        return std::nullopt;
    struct Overlap {
        int index;
        Rect rect;
    };
    QList<Overlap> kept;
    for (int i = 0; i < screens.size(); ++i) {
        const Rect overlap = globalRect.intersected(screens[i].frame);
        if (overlap.isNull() || !(overlap.width() > 0) || !(overlap.height() > 0))
            continue;
        kept.append({i, overlap});
    }
    if (kept.isEmpty())
        return std::nullopt;

    Plan plan;
    // Starts at zero rather than the default 1, so the largest scale among the overlapped displays
    // wins even when it is below 1.
    plan.scale = 0;
    for (const Overlap& o : kept)
        plan.scale = std::max(plan.scale, screens[o.index].scale);
    const double s = plan.scale;
    for (const Overlap& o : kept) {
        const Rect& frame = screens[o.index].frame;
        Piece piece;
        piece.screenIndex = o.index;
        piece.sourcePointRect = o.rect.offsetBy(-frame.minX(), -frame.minY());
        // The flip to y down measures from the area's top edge. For an area at (1820, 0) sized
        // 200x100 and scale 2, an overlap at (1920, 0) sized 100x100 lands at (200, 0) sized
        // 200x200.
        piece.destPixelRect = Rect((o.rect.minX() - globalRect.minX()) * s, (globalRect.maxY() - o.rect.maxY()) * s,
                                   o.rect.width() * s, o.rect.height() * s);
        plan.pieces.append(piece);
    }
    plan.pixelSize = Platform::Size(globalRect.width() * s, globalRect.height() * s);
    return plan;
}

std::optional<QImage> MultiDisplayStitcher::render(const Plan& plan, const QList<ScreenGeometry>& screens,
                                                   const QList<QImage>& images)
{
    const double w = std::round(plan.pixelSize.width);
    const double h = std::round(plan.pixelSize.height);
    // Rejects NaN and sizes that round to zero, and keeps the casts to int below in range.
    if (!(w > 0) || !(h > 0) || w > INT_MAX || h > INT_MAX)
        return std::nullopt;
    QImage output(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return std::nullopt;
    output.fill(Qt::transparent);

    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Piece& piece : plan.pieces) {
        if (piece.screenIndex < 0 || piece.screenIndex >= images.size() || piece.screenIndex >= screens.size())
            continue;
        const ScreenGeometry& screen = screens[piece.screenIndex];
        const QImage& image = images[piece.screenIndex];
        const Rect& p = piece.sourcePointRect;
        // The piece's top edge gives the image row: with a 720 point high frame at scale 2, a
        // piece from y 0 to 100 starts at row (720 - 100) * 2 = 1240.
        const double k = screen.scale;
        // Into the image's top-left origin, in its pixels, widened to whole pixels.
        const Rect source = Rect(p.minX() * k, (screen.frame.height() - p.maxY()) * k, p.width() * k, p.height() * k)
                                .integral()
                                .intersected(Rect(0, 0, image.width(), image.height()));
        if (source.isNull() || source.width() < 1 || source.height() < 1)
            continue;
        const QImage crop = image.copy(source.toQRectF().toRect());
        if (crop.isNull())
            continue;
        painter.drawImage(piece.destPixelRect.toQRectF(), crop);
    }
    // The painter is still alive when the return value is built, so it must let go of the image
    // first.
    painter.end();
    return output;
}

QImage MultiDisplayStitcher::placeholderImage()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}
