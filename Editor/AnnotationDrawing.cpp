/*
 * Paints annotations in a y-up space in which s is the number of drawing units per annotation
 * unit, one mark at a time or a whole list. A list is layered: the spotlight shade, then the
 * highlighters merged by colour, then the other marks in list order, and the step badges on top.
 * When the painter has a clip, marks whose ink cannot reach it are skipped and long strokes are
 * cut to the segments near it. Text and pictures go through helpers that turn them upright, and
 * labels are measured and drawn with the same fonts so that they fit their boxes.
 */
#include "Editor/AnnotationDrawing.h"

#include "DesignSystem/ColorHex.h"
#include "Editor/AnnotationTextLayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

using Platform::Point;
using Platform::Rect;

namespace AnnotationDrawing {

namespace {

using Kind = Annotation::Kind;

QPointF at(Point p, double s) { return {p.x * s, p.y * s}; }
// Standardized first, so the callers can test width and height without minding the sign. With y
// up, top() of the result is the lower edge as seen and bottom() the upper one.
QRectF at(const Rect& r, double s) { const Rect n = r.standardized(); return {n.origin.x * s, n.origin.y * s, n.size.width * s, n.size.height * s}; }

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen p(color, width, Qt::SolidLine, cap, join);
    p.setMiterLimit(5); // Qt counts from the join point, half of the usual 10
    return p;
}

// Images and text are drawn upright inside the y-up drawing space.
void drawImageUpright(QPainter& painter, const QImage& image, const QRectF& target)
{
    painter.save();
    // bottom() is the larger y, so the origin goes to the picture's upper-left corner before the
    // flip. For a target from y 10 to 30, the first row lands at 30 and the last at 10.
    painter.translate(target.left(), target.bottom());
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, target.width(), target.height()), image);
    painter.restore();
}

void drawTextUpright(QPainter& painter, const AnnotationTextLayout& layout, QPointF topLeftYUp, const QColor& color)
{
    painter.save();
    // The given point is the upper-left corner of the text; after the flip the layout's lines run
    // down from it.
    painter.translate(topLeftYUp);
    painter.scale(1, -1);
    painter.setPen(color);
    layout.draw(painter, QPointF(0, 0));
    painter.restore();
}

QFont boldSystemFont(double size)
{
    QFont font = QGuiApplication::font();
    font.setWeight(QFont::Bold);
    return AnnotationTextLayout::sized(font, size);
}

// The size never drops below 9 drawing units: a 20-point label at scale 0.25 would come to 5 and
// is set at 9. Badge measuring and drawing both use this font.
QFont measureFont(const Annotation& a, double s) { return boldSystemFont(std::max(a.fontSize * s, 9.0)); }

QPainterPath freehandPath(const QList<Point>& points, double s)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(at(points.first(), s));
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(at(points[i], s));
    return path;
}

// The freehand path, or where `visible` is given only its runs of segments whose ink (within
// `halfWidth` of them) can reach it. With round caps and joins a stroke is the union of its
// segments' own round-ended strokes, so inside `visible` the pixels are the same; a repaint of a
// small area then strokes a few segments, however long and winding the whole stroke.
QPainterPath freehandPathWithin(const QList<Point>& points, double s, double halfWidth, const std::optional<QRectF>& visible)
{
    // Two points make a single segment, so there is nothing to cut.
    if (!visible || points.size() < 3)
        return freehandPath(points, s);
    const QRectF reach = visible->adjusted(-halfWidth - 2, -halfWidth - 2, halfWidth + 2, halfWidth + 2);
    QPainterPath path;
    bool inRun = false;
    QPointF from = at(points.first(), s);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF to = at(points[i], s);
        // Compares the segment's bounding box with the area. That may keep a diagonal segment
        // which passes by, but it never drops one that touches.
        const bool near = std::max(from.x(), to.x()) >= reach.left() && std::min(from.x(), to.x()) <= reach.right()
            && std::max(from.y(), to.y()) >= reach.top() && std::min(from.y(), to.y()) <= reach.bottom();
        if (near) {
            // Each run opens with its own move, so no line is drawn across the segments left out.
            // If only x matters and the area spans 0 to 10, the points 5, 8, 50, 60, 9 give two
            // runs: 5-8-50 and 60-9.
            if (!inRun)
                path.moveTo(from);
            path.lineTo(to);
        }
        inRun = near;
        // Advances for skipped segments as well, or the next run would start from an old point.
        from = to;
    }
    return path;
}

// What of the painter's device its clip leaves, in its current coordinates; none without a clip.
std::optional<QRectF> visibleArea(const QPainter& painter)
{
    // This is the bounds of the clip, so for a turned or irregular clip it can be larger than what
    // is visible. That costs some extra drawing but loses no pixels.
    return painter.hasClipping() ? std::optional(painter.clipBoundingRect()) : std::nullopt;
}

QPainterPath snappedPath(const QList<Rect>& rects, double s)
{
    QPainterPath path;
    // With winding fill, rectangles that overlap stay solid; the default odd-even rule would leave
    // holes where two cross.
    path.setFillRule(Qt::WindingFill);
    for (const Rect& r : rects)
        path.addRoundedRect(at(r, s), 2 * s, 2 * s);
    return path;
}

void fillHighlight(QPainter& painter, const QPainterPath& path, const QColor& color, bool onDark)
{
    painter.save();
    // Multiply tints a light background and leaves dark text dark; Screen does the reverse on a
    // dark background. The restore below puts the caller's mode back.
    painter.setCompositionMode(onDark ? QPainter::CompositionMode_Screen : QPainter::CompositionMode_Multiply);
    painter.fillPath(path, withAlpha(color, onDark ? 0.9 : 0.85));
    painter.restore();
}

void applyFill(QPainter& painter, const QPainterPath& shape, Annotation::FillStyle style, const QColor& c, double w, double s)
{
    switch (style) {
    case Annotation::FillStyle::outline:
        painter.strokePath(shape, pen(c, w));
        break;
    case Annotation::FillStyle::translucent:
        // The tint goes down first, so the border keeps its full colour where its inner half lies
        // over it.
        painter.fillPath(shape, withAlpha(c, 0.25));
        painter.strokePath(shape, pen(c, w));
        break;
    case Annotation::FillStyle::filled:
        // There is no border here, so a filled shape ends half a line width inside the outer edge
        // of the other styles.
        painter.fillPath(shape, c);
        break;
    case Annotation::FillStyle::hatched: {
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        const QRectF b = shape.boundingRect();
        if (!shape.isEmpty() && b.height() > 0) {
            // draw passes a width of at least 1, so the spacing is at least 2.5 and the loop below
            // always moves on.
            const double spacing = std::max(6 * s, 2.5 * w);
            QPainterPath lines;
            // Each line shifts right by the full height on its way across, so the first starts one
            // height left of the box to cover the corner. A box 100 × 40 at scale 1 with width 2
            // has spacing 6 and 24 lines.
            for (double x = b.left() - b.height(); x < b.right(); x += spacing) {
                lines.moveTo(x, b.top());
                lines.lineTo(x + b.height(), b.bottom());
            }
            painter.strokePath(lines, pen(withAlpha(c, 0.55), std::max(s, 0.5 * w)));
        }
        // The clip must be gone before the border is stroked, or the outer half of the stroke
        // would be cut off.
        painter.restore();
        painter.strokePath(shape, pen(c, w));
        break;
    }
    }
}

// The outline halo of stroke-style text: the part of a stroke of `width` centred on the glyph
// outlines that shows outside the glyphs. Stroking and filling glyph outlines is slow, so the
// text is stamped around a circle of half that width instead; the steps are fine enough that
// the ring is smooth at the current device size.
void drawHalo(QPainter& painter, const AnnotationTextLayout& layout, QPointF topLeft, const QColor& color, double width)
{
    const double radius = width / 2;
    // The root of the determinant is the painter's average scale, which turns the radius into
    // device pixels.
    const double deviceRadius = radius * std::sqrt(std::abs(painter.worldTransform().determinant()));
    // About one stamp per 1.5 device pixels of the circle, held between 8 and 48. A radius of 2
    // pixels gives 9 stamps, 1 pixel is raised to 8 and 20 pixels is held at 48.
    const int steps = std::clamp(int(std::ceil(2 * std::numbers::pi * deviceRadius / 1.5)), 8, 48);
    for (int i = 0; i < steps; ++i) {
        const double angle = 2 * std::numbers::pi * i / steps;
        drawTextUpright(painter, layout, topLeft + radius * QPointF(std::cos(angle), std::sin(angle)), color);
    }
}

// The lines of a text wrapped inside its padded box.
struct TextLines {
    Rect box;
    std::shared_ptr<const AnnotationTextLayout> layout;
};

std::optional<TextLines> textLines(const Annotation& a)
{
    const double f = a.fontSize;
    // Takes off the padding that textRect added, leaving the area of the lines themselves in
    // unscaled annotation units.
    const Rect box = a.textRect().insetBy(0.35 * f, 0.35 * f);
    if (box.isNull())
        return std::nullopt;
    // Broken where they were measured, so the lines never outgrow the box made for them.
    return TextLines{box, AnnotationTextLayout::shared(a.text, Annotation::textAttributes(f, std::nullopt).font,
                                                       a.textWrapWidth())};
}

void drawText(QPainter& painter, const Annotation& a, double s, const QColor& c)
{
    if (a.text.isEmpty())
        return;
    painter.save();
    // Scaling the painter instead of the font keeps the layout in annotation units, so the lines
    // break at the same places at every zoom.
    painter.scale(s, s);
    const double f = a.fontSize;
    if (const auto lines = textLines(a)) {
        const AnnotationTextLayout& layout = *lines->layout;
        // maxY is the upper edge in y-up space, where the first line begins.
        const QPointF topLeft(lines->box.minX(), lines->box.maxY());
        switch (a.textStyle) {
        case Annotation::TextStyle::plain:
            drawTextUpright(painter, layout, topLeft, c);
            break;
        case Annotation::TextStyle::stroke: {
            // The halo covers the glyph area too, so the text must follow it. At font size 20 the
            // width is 2, and a rim of 1 stays visible.
            drawHalo(painter, layout, topLeft, contrastColor(c), 0.1 * f);
            drawTextUpright(painter, layout, topLeft, c);
            break;
        }
        case Annotation::TextStyle::background:
        case Annotation::TextStyle::bubble:
            // The chip is filled before the text and inside the scaled space, which is why it is
            // not handed s.
            fillTextChip(painter, a, c);
            drawTextUpright(painter, layout, topLeft, contrastColor(c));
            break;
        }
    }
    painter.restore();
}

void drawStep(QPainter& painter, const Annotation& a, double s, const QColor& c)
{
    if (a.points.isEmpty())
        return;
    const QPointF centre = at(a.points.last(), s);
    // The badge grows with the line width: width 3 at scale 1 gives a radius of 10.6, and the
    // number's font size is that same radius.
    const double r = (a.lineWidth * 2.4 + 3.4) * s;
    QPainterPath circle;
    circle.addEllipse(centre, r, r);
    painter.fillPath(circle, c);
    // The white ring is centred on the edge of the disc. Its 1.5-point minimum holds until the
    // radius passes 12.5 points, and from there it is 12 % of the radius.
    painter.strokePath(circle, pen(Qt::white, std::max(1.5 * s, 0.12 * r)));

    const auto label = AnnotationTextLayout::shared(QString::number(a.stepNumber), boldSystemFont(r), 0);
    const double w = label->size().width();
    const double h = label->lineHeight();
    // The number is centred by its line height; with y up its top lies half of that above the
    // centre.
    drawTextUpright(painter, *label, QPointF(centre.x() - w / 2, centre.y() + h / 2), Qt::white);
}

void drawMeasure(QPainter& painter, const Annotation& a, double s, const QColor& c, const Rect& fullRect)
{
    if (a.points.isEmpty())
        return;
    const QPointF p0 = at(a.points.first(), s);
    const QPointF p1 = at(a.points.last(), s);
    const double L = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
    // Ends that coincide have no direction, and the normal below divides by this length.
    if (L <= 0.01)
        return;
    // The unit normal carries the end ticks. A line from (0, 0) to (100, 0) at scale 1 has normal
    // (0, 1) and ticks from -4 to 4.
    const QPointF n = QPointF(-(p1.y() - p0.y()), p1.x() - p0.x()) / L;
    const double t = 4 * s;
    QPainterPath path;
    path.moveTo(p0);
    path.lineTo(p1);
    path.moveTo(p0 - t * n);
    path.lineTo(p0 + t * n);
    path.moveTo(p1 - t * n);
    path.lineTo(p1 + t * n);
    painter.strokePath(path, pen(c, std::max(a.lineWidth * s, 1.0)));

    // Without text there is no badge, and the line with its ticks is all that is drawn.
    const auto badge = measureBadgeRect(a, s, fullRect);
    if (!badge)
        return;
    // Text, font and wrap width have to match those in measureBadgeRect, which sized the chip for
    // exactly this label.
    const auto label = AnnotationTextLayout::shared(a.text, measureFont(a, s), 0);
    QPainterPath chip;
    chip.addRoundedRect(badge->toQRectF(), 3 * s, 3 * s);
    painter.fillPath(chip, c);
    const double w = label->size().width();
    const double h = label->lineHeight();
    drawTextUpright(painter, *label, QPointF(badge->midX() - w / 2, badge->midY() + h / 2), Qt::white);
}

void drawSpotlightShade(QPainter& painter, const QList<Annotation>& annotations, double s, const Rect& over)
{
    const Annotation* last = nullptr;
    QPainterPath shade;
    // The odd-even rule turns a box inside the outer rectangle into a hole in the shade.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(over.toQRectF());
    for (const Annotation& a : annotations) {
        if (a.kind != Kind::spotlight)
            continue;
        // There is one shade for all spotlights, and the last one in the list sets its darkness.
        last = &a;
        const QRectF box = at(a.boundingRect(), s);
        // A box no more than one unit wide or high opens no hole, but its annotation still counts,
        // so the shade is painted all the same.
        if (box.width() > 1 && box.height() > 1)
            shade.addRoundedRect(box, 6 * s, 6 * s);
    }
    if (last)
        painter.fillPath(shade, QColor::fromRgbF(0, 0, 0, float(last->dimLevel)));
}

// Highlights of one colour and on-dark flag are painted as one region, so strokes of a group
// that cross are painted once. Parts of a group that lie apart are filled separately: the
// result is the same and a compact fill is far cheaper than one spread over the whole image.
void drawHighlightLayer(QPainter& painter, const QList<Annotation>& annotations, double s, const std::function<bool(const Annotation&)>& shows)
{
    const std::optional<QRectF> visible = visibleArea(painter);
    struct Cluster {
        QPainterPath path;
        QRectF bounds;
    };
    struct Group {
        QString colorHex;
        bool onDark;
        QList<Cluster> clusters;
    };
    QList<Group> groups;
    for (const Annotation& a : annotations) {
        if (a.kind != Kind::highlighter || !shows(a))
            continue;
        // Groups stand in the order their first member appears in the list, and they are painted
        // in that order.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.colorHex == a.colorHex && g.onDark == a.highlightOnDark; });
        if (group == groups.end()) {
            groups.append({a.colorHex, a.highlightOnDark, {}});
            group = groups.end() - 1;
        }
        QPainterPath member;
        if (!a.snappedRects.isEmpty()) {
            member = snappedPath(a.snappedRects, s);
        } else if (a.points.size() >= 2) {
            // Three times the line width, the same as draw uses for a highlighter painted by
            // itself.
            const double width = 3 * std::max(a.lineWidth * s, 1.0);
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setMiterLimit(10);
            // The stroke is turned into its outline so that it can be merged with others and
            // filled once; blending two crossing strokes separately would show the overlap. A lone
            // point without snapped rectangles gives no outline and is skipped.
            member = stroker.createStroke(freehandPathWithin(a.points, s, width / 2, visible));
        }
        if (member.isEmpty())
            continue;
        // The margin of 2 units joins neighbours whose soft edges could share pixels, not just
        // those that truly overlap.
        Cluster merged{QPainterPath(), member.boundingRect().adjusted(-2, -2, 2, 2)};
        // Winding fill keeps the area solid where merged members cross.
        merged.path.setFillRule(Qt::WindingFill);
        // Clusters never overlap one another, so only those the new member touches join it.
        for (qsizetype i = group->clusters.size() - 1; i >= 0; --i) {
            if (group->clusters[i].bounds.intersects(merged.bounds)) {
                merged.path.addPath(group->clusters[i].path);
                merged.bounds |= group->clusters[i].bounds;
                // Walking backwards means a removal does not shift the clusters still to be
                // visited.
                group->clusters.removeAt(i);
            }
        }
        merged.path.addPath(member);
        group->clusters.append(merged);
    }
    for (const Group& g : groups) {
        for (const Cluster& c : g.clusters)
            fillHighlight(painter, c.path, ColorHex::color(g.colorHex), g.onDark);
    }
}

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

void flipToDrawingSpace(QPainter& painter, double height)
{
    // The shift has to come before the flip: in a height of 100, a drawing y of 10 then lands at
    // 90 from the top.
    painter.translate(0, height);
    painter.scale(1, -1);
}

QColor contrastColor(const QColor& color)
{
    // Pure yellow has a luminance of about 0.93 and gets near-black; pure red, at about 0.21, gets
    // white.
    if (Annotation::relativeLuminance(color) > 0.6)
        return QColor::fromRgbF(0.08f, 0.08f, 0.08f);
    return QColor(Qt::white);
}

Rect textLinesRect(const Annotation& a)
{
    if (a.text.isEmpty())
        return Rect::null();
    const auto lines = textLines(a);
    if (!lines)
        return Rect::null();
    const QSizeF size = lines->layout->size();
    // The lines hang from the box's upper edge, so this can be narrower and shorter than the box.
    // It is in annotation units and leaves rotation out.
    return {lines->box.minX(), lines->box.maxY() - size.height(), size.width(), size.height()};
}

std::optional<Rect> measureBadgeRect(const Annotation& a, double s, const Rect& fullRect)
{
    if (a.text.isEmpty() || a.points.isEmpty())
        return std::nullopt;
    const auto label = AnnotationTextLayout::shared(a.text, measureFont(a, s), 0);
    // Leaves 5 points beside the label on each side, and 2 above and below it.
    const double bw = label->size().width() + 10 * s;
    const double bh = label->lineHeight() + 4 * s;

    const QPointF p0 = at(a.points.first(), s);
    const QPointF p1 = at(a.points.last(), s);
    const QPointF m = (p0 + p1) / 2;
    const QPointF d = p1 - p0;
    const double L = std::hypot(d.x(), d.y());
    QPointF c = m;
    if (L > 0.01) {
        const QPointF u = d / L;
        // The left side is the badge's extent along the line plus 8 points. A 48 × 16 badge on a
        // horizontal line of length 50 needs 56 at scale 1, so it would hide the line and is moved
        // beside it.
        if (bw * std::abs(u.x()) + bh * std::abs(u.y()) + 8 * s > L) {
            const bool horizontal = std::abs(u.x()) >= std::abs(u.y());
            // Picks the side by the line's slant and not by the direction it was drawn in: above a
            // mostly horizontal line, to the right of a mostly vertical one.
            const bool turnLeft = horizontal ? u.x() >= 0 : u.y() <= 0;
            const QPointF n = turnLeft ? QPointF(-u.y(), u.x()) : QPointF(u.y(), -u.x());
            // Half the badge's extent across the line plus a gap of 8 points. The 16-high badge
            // moves its centre by 16, which leaves its near edge 8 away.
            const double D = 8 * s + 0.5 * (std::abs(n.x()) * bw + std::abs(n.y()) * bh);
            c = m + D * n;
            // A point on the badge's far side; if it falls outside the image, the badge goes to
            // the other side of the line.
            const QPointF q = c + 0.5 * QPointF(bw * n.x(), bh * n.y());
            if (q.x() > fullRect.maxX() || q.x() < fullRect.minX() || q.y() > fullRect.maxY() || q.y() < fullRect.minY())
                c = m - D * n;
        }
    }
    // Keeps the badge inside the image. If it is wider than the image the two limits cross, and
    // the outer min wins, so its right edge lines up and the left one sticks out.
    c.setX(std::min(std::max(c.x(), fullRect.minX() + bw / 2), fullRect.maxX() - bw / 2));
    c.setY(std::min(std::max(c.y(), fullRect.minY() + bh / 2), fullRect.maxY() - bh / 2));
    return Rect{c.x() - bw / 2, c.y() - bh / 2, bw, bh};
}

void draw(QPainter& painter, const Annotation& a, double s, const QImage& blurredFull, const QImage& pixelatedFull,
          const Rect& fullRect)
{
    const QColor c = ColorHex::color(a.colorHex);
    // Strokes stay at least one drawing unit wide, so thin lines do not fade away at small scales.
    const double w = std::max(a.lineWidth * s, 1.0);

    painter.save();
    prepare(painter);
    if (a.rotation != 0 && a.isRotatable()) {
        const QPointF centre = at(a.rotationCentre(), s);
        // Moves the centre to the origin, turns, and moves back. In the y-up space a positive
        // angle turns counter-clockwise, and Qt wants it in degrees.
        painter.translate(centre);
        painter.rotate(a.rotation * 180 / std::numbers::pi);
        painter.translate(-centre);
    }

    switch (a.kind) {
    case Kind::pen:
        // The round caps and joins are required by freehandPathWithin, which relies on them when
        // it cuts the stroke into runs.
        painter.strokePath(freehandPathWithin(a.points, s, w / 2, visibleArea(painter)), pen(c, w, Qt::RoundCap, Qt::RoundJoin));
        break;
    case Kind::line:
        if (!a.points.isEmpty()) {
            const QPointF from = at(a.points.first(), s);
            const QPointF to = at(a.points.last(), s);
            // A line whose ends coincide is shown as a dot as wide as the line.
            if (from == to) {
                QPainterPath dot;
                dot.addEllipse(from, w / 2, w / 2);
                painter.fillPath(dot, c);
            } else {
                QPainterPath path(from);
                path.lineTo(to);
                painter.strokePath(path, pen(c, w, Qt::RoundCap));
            }
        }
        break;
    case Kind::arrow:
        if (!a.points.isEmpty()) {
            const auto control = a.curveControl ? std::optional(Point::fromQPointF(at(*a.curveControl, s))) : std::nullopt;
            painter.fillPath(arrowInkPath(Point::fromQPointF(at(a.points.first(), s)), Point::fromQPointF(at(a.points.last(), s)),
                                          control, w, s),
                             c);
        }
        break;
    case Kind::rectangle: {
        const QRectF r = at(a.boundingRect(), s);
        // The radius is capped at half the shorter side: a box 12 × 40 at scale 1 gets 6 instead
        // of 10.
        const double radius = a.rounded ? std::min(10 * s, 0.5 * std::min(r.width(), r.height())) : 0;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        applyFill(painter, path, a.fillStyle, c, w, s);
        break;
    }
    case Kind::ellipse: {
        QPainterPath path;
        path.addEllipse(at(a.boundingRect(), s));
        applyFill(painter, path, a.fillStyle, c, w, s);
        break;
    }
    case Kind::text:
        drawText(painter, a, s, c);
        break;
    case Kind::step:
        drawStep(painter, a, s, c);
        break;
    case Kind::measure:
        drawMeasure(painter, a, s, c, fullRect);
        break;
    // Nothing is drawn for a single spotlight, since the shade depends on all of them and is
    // painted by drawAll.
    case Kind::spotlight:
        break;
    case Kind::blur:
    case Kind::pixelate: {
        const QImage& full = a.kind == Kind::blur ? blurredFull : pixelatedFull;
        if (!full.isNull()) {
            painter.save();
            // The prepared picture is laid over the whole image area and the clip lets just the
            // box show, so its content lines up with the capture beneath.
            painter.setClipRect(at(a.boundingRect(), s), Qt::IntersectClip);
            drawImageUpright(painter, full, fullRect.toQRectF());
            painter.restore();
        }
        break;
    }
    case Kind::image:
        if (!a.image.isNull())
            drawImageUpright(painter, a.image, at(a.boundingRect(), s));
        break;
    case Kind::highlighter:
        // drawAll leaves highlighters to drawHighlightLayer, so this case serves direct calls. A
        // freehand stroke is then painted with plain transparency instead of a blend mode.
        if (!a.snappedRects.isEmpty())
            fillHighlight(painter, snappedPath(a.snappedRects, s), c, a.highlightOnDark);
        else
            painter.strokePath(freehandPathWithin(a.points, s, 1.5 * w, visibleArea(painter)),
                               pen(withAlpha(c, 0.32), 3 * w, Qt::RoundCap, Qt::RoundJoin));
        break;
    }
    painter.restore();
}

void drawAll(QPainter& painter, const QList<Annotation>& annotations, double s, const QImage& blurredFull,
             const QImage& pixelatedFull, const Rect& fullRect, const std::optional<Rect>& shadeRect,
             const std::optional<QUuid>& excludingTextID)
{
    const auto drawHere = [&] {
        // Pixels outside the clip cannot change, so what cannot reach it is left out.
        const std::optional<QRectF> visible = visibleArea(painter);
        const auto shows = [&](const Annotation& a) {
            // Without a clip everything counts as visible.
            return !visible || inkBounds(a, s, fullRect).toQRectF().intersects(*visible);
        };
        painter.save();
        prepare(painter);
        drawSpotlightShade(painter, annotations, s, shadeRect.value_or(fullRect));
        drawHighlightLayer(painter, annotations, s, shows);
        for (const Annotation& a : annotations) {
            // These kinds have their own passes: shade and highlights came before, and steps
            // follow so that later marks cannot cover their numbers.
            if (a.kind == Kind::step || a.kind == Kind::spotlight || a.kind == Kind::highlighter)
                continue;
            // Leaves out the one text annotation the caller named by its id.
            if (a.kind == Kind::text && excludingTextID && a.id == *excludingTextID)
                continue;
            if (shows(a))
                draw(painter, a, s, blurredFull, pixelatedFull, fullRect);
        }
        for (const Annotation& a : annotations) {
            if (a.kind == Kind::step && shows(a))
                draw(painter, a, s, blurredFull, pixelatedFull, fullRect);
        }
        painter.restore();
    };
    // Outside the global pool Qt splits every large blend across the pool's threads; the
    // hand-offs cost more than they save, so drawing into an image moves to a free pool thread
    // (the caller waits, so the painter is never used by two threads at once).
    QThreadPool* pool = QThreadPool::globalInstance();
    const QPaintDevice* device = painter.device();
    // A caller already on a pool thread draws in place, so no pool thread sits waiting for another
    // one.
    if (device && device->devType() == QInternal::Image && !pool->contains(QThread::currentThread())) {
        QSemaphore done;
        // tryStart refuses when no thread is free, and the drawing then happens below. The task
        // uses locals by reference, so acquire has to return before this function may leave.
        if (pool->tryStart([&] {
                drawHere();
                done.release();
            })) {
            done.acquire();
            return;
        }
    }
    // Reached for devices other than images, for callers on a pool thread and when the pool is
    // busy.
    drawHere();
}

} // namespace AnnotationDrawing
