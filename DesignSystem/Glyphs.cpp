/*
 * Turns glyph names into vector outlines and paints them. A table maps each name to a maker
 * function that builds a shape on a grid centred on the origin, with y pointing down. outline()
 * calls the maker, strokes the line part as wide as the font weight asks, unites it with the
 * filled part and scales the result to the point size; draw() moves that outline to a centre and
 * fills it with one colour. Only the name table is kept between calls, the outline being rebuilt
 * each time. A new glyph needs both a maker and a table entry.
 */
#include "DesignSystem/Glyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QtMath>

#include <cmath>


namespace {

// Each glyph is drawn on a 24 × 24 grid centred on the origin: `line` is stroked with the
// weight's width, `fill` is filled as it is (odd-even, so holes can be cut).
struct GlyphShape {
    // Gets its width only in outline(), so makers place centre lines and must leave room for half
    // a stroke on either side.
    QPainterPath line;
    // Ignores the font weight. An area inside two overlapping subpaths is empty and one inside
    // three is filled again, so parts that should add up must be united first.
    QPainterPath fill;
};

// The scale is the point size divided by this: at 21 points a drawing 20 units wide comes out 20
// wide, at 42 points 40.
constexpr double grid = 21; // so the 20-unit drawings fill about the point size

// Gives one open subpath. Results added to the same path with addPath() stay separate strokes,
// with no line drawn between them.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

GlyphShape xmark()
{
    GlyphShape g;
    g.line.addPath(polyline({{-7, -7}, {7, 7}}));
    g.line.addPath(polyline({{7, -7}, {-7, 7}}));
    return g;
}

GlyphShape checkmark()
{
    return {polyline({{-8, 0.5}, {-2.5, 6.5}, {8.5, -7}}), {}};
}

GlyphShape textViewfinder()
{
    GlyphShape g;
    const double e = 9.5, arm = 4.5;
    // The signs mirror one bracket into all four corners. For sx = -1 and sy = 1 it runs from
    // (-9.5, 5) through the corner (-9.5, 9.5) to (-5, 9.5).
    for (const int sx : {-1, 1}) {
        for (const int sy : {-1, 1})
            g.line.addPath(polyline({{sx * e, sy * (e - arm)}, {sx * e, sy * e}, {sx * (e - arm), sy * e}}));
    }
    g.line.addPath(polyline({{-5, -3.5}, {5, -3.5}}));
    g.line.addPath(polyline({{-5, 0}, {5, 0}}));
    g.line.addPath(polyline({{-5, 3.5}, {2, 3.5}}));
    return g;
}

GlyphShape clockArrowCirclePath()
{
    GlyphShape g;
    // A circle open at the upper left, its end turned into an arrow pointing back round.
    QPainterPath circle;
    // Qt measures arc angles in degrees counterclockwise from three o'clock. Starting at 150 and
    // sweeping 300 ends at 450, the top, and leaves 60 degrees open at the upper left. Without
    // arcMoveTo() the arc would be joined to the origin by a line.
    circle.arcMoveTo(QRectF(-9, -9, 18, 18), 150);
    circle.arcTo(QRectF(-9, -9, 18, 18), 150, 300);
    g.line.addPath(circle);
    g.line.addPath(polyline({{-9.5, -8}, {-8.2, -3.8}, {-4, -5.2}}));
    g.line.addPath(polyline({{0, -5}, {0, 0}, {3.5, 2.5}}));
    return g;
}

GlyphShape exclamationTriangleFill()
{
    GlyphShape g;
    QPainterPath triangle;
    triangle.moveTo(0, -10);
    triangle.lineTo(10.5, 9);
    triangle.lineTo(-10.5, 9);
    triangle.closeSubpath();
    g.fill.addPath(triangle);
    // The bar and the dot lie wholly inside the triangle and apart from each other, so the
    // odd-even rule cuts both out as holes.
    g.fill.addRoundedRect(QRectF(-1.2, -4, 2.4, 7.5), 1.2, 1.2);
    g.fill.addEllipse(QPointF(0, 6), 1.4, 1.4);
    return g;
}

QPainterPath clipboardOutline()
{
    QPainterPath board;
    // Shared by the stroked and the filled clipboard, which keeps the two the same size.
    board.addRoundedRect(QRectF(-7.5, -8, 15, 17.8), 2.5, 2.5);
    return board;
}

GlyphShape docOnClipboard()
{
    GlyphShape g;
    g.line.addPath(clipboardOutline());
    g.line.addRoundedRect(QRectF(-3.5, -9.8, 7, 3.6), 1.5, 1.5);
    return g;
}

GlyphShape docOnClipboardFill()
{
    GlyphShape g;
    g.fill.addPath(clipboardOutline());
    g.fill.addRoundedRect(QRectF(-4.5, -2, 9, 1.8), 0.9, 0.9); // text lines cut out
    g.fill.addRoundedRect(QRectF(-4.5, 2, 6, 1.8), 0.9, 0.9);
    // Stays a stroke even in the filled glyph, so the clip still thickens with the font weight
    // while the board does not.
    g.line.addRoundedRect(QRectF(-3.5, -9.8, 7, 3.6), 1.5, 1.5);
    return g;
}

GlyphShape qrcode()
{
    GlyphShape g;
    for (const QPointF corner : {QPointF(-10, -10), QPointF(3, -10), QPointF(-10, 3)}) {
        g.fill.addRect(QRectF(corner, QSizeF(7, 7)));
        // Three nested squares with one centre make a finder mark under the odd-even rule: the
        // outer one fills, the 3.8 one inside it clears, and the 2 one inside that fills again.
        g.fill.addRect(QRectF(corner + QPointF(1.6, 1.6), QSizeF(3.8, 3.8)));
        g.fill.addRect(QRectF(corner + QPointF(2.5, 2.5), QSizeF(2, 2)));
    }
    // These cells fill the fourth quarter. They touch at most along an edge; if they overlapped,
    // the shared area would turn into a hole.
    for (const QPointF cell : {QPointF(3, 3), QPointF(7.5, 3), QPointF(5.2, 5.5), QPointF(3, 8), QPointF(7.5, 8)})
        g.fill.addRect(QRectF(cell, QSizeF(2.5, 2.5)));
    return g;
}

GlyphShape folder()
{
    QPainterPath path;
    path.moveTo(-10, 7.5);
    path.lineTo(-10, -7);
    path.lineTo(-3.5, -7);
    path.lineTo(-1.5, -4.5);
    path.lineTo(10, -4.5);
    path.lineTo(10, 7.5);
    path.closeSubpath();
    GlyphShape g;
    g.line.addPath(path);
    g.line.addPath(polyline({{-10, -1.5}, {10, -1.5}}));
    return g;
}

GlyphShape timer()
{
    GlyphShape g;
    // The dial's centre is 1.5 below the origin, so it spans -7 to 10 and leaves room for the
    // button at -10. The hand starts from the same centre.
    g.line.addEllipse(QPointF(0, 1.5), 8.5, 8.5);
    g.line.addPath(polyline({{-2.5, -10}, {2.5, -10}}));
    g.line.addPath(polyline({{0, 1.5}, {3.5, -2}}));
    return g;
}

// Two wings back from `tip`, against the direction of travel `(dx, dy)` (a unit vector).
QPainterPath arrowHead(QPointF tip, double dx, double dy, double length = 4.5)
{
    const double c = std::cos(0.7), sn = std::sin(0.7); // 40° either side
    // The vector back from the tip is turned by 0.7 radians each way. For a tip at (0, -9),
    // direction (0, -1) and length 7 it is (0, 7), and the wings end at about (-4.5, -3.6) and
    // (4.5, -3.6).
    const QPointF back(-dx * length, -dy * length);
    const QPointF left(back.x() * c - back.y() * sn, back.x() * sn + back.y() * c);
    const QPointF right(back.x() * c + back.y() * sn, -back.x() * sn + back.y() * c);
    return polyline({tip + left, tip, tip + right});
}

GlyphShape rectangleDashed()
{
    GlyphShape g;
    const double w = 9.5, h = 7.5, dash = 2.6, gap = 2.1;
    // Dashes from each corner inwards, so every corner is drawn.
    const auto edge = [&](QPointF from, QPointF to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        // A dash starts every 4.7 units and the last one is cut at the corner. On the 19-unit top
        // edge they start at 0, 4.7, 9.4, 14.1 and 18.8, the last being only 0.2 long.
        for (double t = 0; t < length; t += dash + gap)
            g.line.addPath(polyline({from + d * (t / length), from + d * (std::min(t + dash, length) / length)}));
    };
    edge({-w, -h}, {w, -h});
    edge({w, -h}, {w, h});
    edge({w, h}, {-w, h});
    edge({-w, h}, {-w, -h});
    return g;
}

GlyphShape display()
{
    GlyphShape g;
    g.line.addRoundedRect(QRectF(-9.5, -8.5, 19, 13), 2, 2);
    g.line.addPath(polyline({{0, 4.5}, {0, 8}}));
    g.line.addPath(polyline({{-4.5, 8.5}, {4.5, 8.5}}));
    return g;
}

GlyphShape macwindow()
{
    GlyphShape g;
    g.line.addRoundedRect(QRectF(-9.5, -8, 19, 16), 2.5, 2.5);
    g.line.addPath(polyline({{-9.5, -3.5}, {9.5, -3.5}}));
    // The window's buttons are filled dots, so they keep their size while the frame gets heavier
    // with the weight.
    g.fill.addEllipse(QPointF(-6.5, -5.8), 0.9, 0.9);
    g.fill.addEllipse(QPointF(-3.8, -5.8), 0.9, 0.9);
    return g;
}

GlyphShape arrowCounterclockwise()
{
    GlyphShape g;
    // Round from the lower left under, up the right and over the top, ending at the upper left.
    const QRectF circle(-7.5, -7.5, 15, 15);
    // Ends at 230 + 280 = 510 degrees, which is 150, the upper left.
    constexpr double start = 230, sweep = 280;
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, sweep);
    g.line.addPath(arc);
    const double end = qDegreesToRadians(start + sweep);
    // The sine is negated because Qt's arc angles turn with y up while the grid has y down. At 150
    // degrees the tip is about (-6.5, -3.75), and the direction passed below is (-0.5, 0.87), down
    // and to the left.
    const QPointF tip(7.5 * std::cos(end), -7.5 * std::sin(end));
    g.line.addPath(arrowHead(tip, -std::sin(end), -std::cos(end))); // the way round it turns
    return g;
}

GlyphShape arrowUturnBackward()
{
    GlyphShape g;
    QPainterPath turn;
    turn.moveTo(-8.5, -4.5);
    turn.lineTo(3, -4.5);
    // The arc starts at its top, (3, -4.5), exactly where the line before it ended. The negative
    // sweep goes clockwise round the right side to (3, 6.5), where the lower line takes over.
    turn.arcTo(QRectF(-2.5, -4.5, 11, 11), 90, -180);
    turn.lineTo(-3, 6.5);
    g.line.addPath(turn);
    g.line.addPath(arrowHead({-8.5, -4.5}, -1, 0));
    return g;
}

GlyphShape gearshape()
{
    GlyphShape g;
    constexpr int teeth = 8;
    QPainterPath gear;
    for (int i = 0; i < 4 * teeth; ++i) {
        // Each tooth: two points on the rim, two on the base circle.
        const double angle = 2 * M_PI * (i - 0.5) / (4 * teeth);
        // Four points span 45 degrees: numbers 0 and 1 lie on the rim, 2 and 3 on the base. The
        // half step in the angle puts the first two at -5.6 and 5.6 degrees, so the first tooth is
        // centred on the x axis.
        const double radius = (i % 4 == 0 || i % 4 == 1) ? 9.8 : 7.6;
        const QPointF p(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(p);
        else
            gear.lineTo(p);
    }
    gear.closeSubpath();
    g.fill.addPath(gear);
    g.fill.addEllipse(QPointF(0, 0), 3.2, 3.2); // the hole, cut out by the odd-even fill
    return g;
}

GlyphShape xmarkSquare()
{
    GlyphShape g;
    g.line.addRoundedRect(QRectF(-9, -9, 18, 18), 3.5, 3.5);
    g.line.addPath(polyline({{-3.8, -3.8}, {3.8, 3.8}}));
    g.line.addPath(polyline({{3.8, -3.8}, {-3.8, 3.8}}));
    return g;
}

GlyphShape questionmarkCircle()
{
    GlyphShape g;
    g.line.addEllipse(QPointF(0, 0), 9, 9);
    QPainterPath hook;
    const QRectF bow(-3.3, -6.3, 6.6, 6.6);
    hook.arcMoveTo(bow, 160);
    // Clockwise from 160 to -90 degrees, ending at the bottom of the bow, (0, 0.3), from where the
    // stem goes straight down.
    hook.arcTo(bow, 160, -250);
    hook.lineTo(0, 2.2);
    g.line.addPath(hook);
    g.fill.addEllipse(QPointF(0, 5.4), 1.3, 1.3);
    return g;
}

GlyphShape magnifyingglass()
{
    GlyphShape g;
    g.line.addEllipse(QPointF(-2, -2), 6.5, 6.5);
    // The lens edge on this diagonal is at about (2.6, 2.6), so the handle begins just outside it
    // and does not run into the glass.
    g.line.addPath(polyline({{2.8, 2.8}, {8.5, 8.5}}));
    return g;
}

// The direction is 1 for a tip on the right and -1 for one on the left; it only flips the sign of
// x.
GlyphShape chevron(double direction)
{
    return {polyline({{-2.5 * direction, -8}, {4.5 * direction, 0}, {-2.5 * direction, 8}}), {}};
}

// The name table holds functions without arguments, so each direction needs a wrapper of its own.
GlyphShape chevronLeft() { return chevron(-1); }

GlyphShape chevronRight() { return chevron(1); }

GlyphShape plus()
{
    GlyphShape g;
    g.line.addPath(polyline({{-8, 0}, {8, 0}}));
    g.line.addPath(polyline({{0, -8}, {0, 8}}));
    return g;
}

GlyphShape minus() { return {polyline({{-8, 0}, {8, 0}}), {}}; }

// Filled shapes that overlap are united first: the odd-even fill would cut holes where they meet.
QPainterPath united(std::initializer_list<QPainterPath> parts)
{
    QPainterPath all;
    for (const QPainterPath& part : parts)
        all = all.united(part);
    return all;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

GlyphShape bellBadgeFill()
{
    QPainterPath bell;
    bell.moveTo(-9, 5.5);
    bell.lineTo(-6.8, 2.5);
    bell.lineTo(-6.8, -1.5);
    bell.cubicTo(-6.8, -5.8, -4, -8.5, -1, -8.5);
    bell.cubicTo(2, -8.5, 4.8, -5.8, 4.8, -1.5);
    bell.lineTo(4.8, 2.5);
    bell.lineTo(7, 5.5);
    bell.closeSubpath();
    const QPointF badge(6, -6.5);
    GlyphShape g;
    // A disc of radius 5 is cleared and the badge drawn in it has 3.5, which leaves a gap of 1.5.
    // Clearing the bell there also keeps the badge from being cancelled by the odd-even fill.
    g.fill = bell.subtracted(circle(badge, 5)); // a clear ring round the badge
    g.fill.addEllipse(badge, 3.5, 3.5);
    // The clapper's top is at 6.2, below the bell's edge at 5.5, so the two do not overlap and
    // both stay filled.
    g.fill.addEllipse(QPointF(-1, 8.4), 2.2, 2.2);
    return g;
}

GlyphShape speakerWave3Fill()
{
    QPainterPath speaker;
    speaker.moveTo(-10.5, -3);
    speaker.lineTo(-7, -3);
    speaker.lineTo(-2, -7.5);
    speaker.lineTo(-2, 7.5);
    speaker.lineTo(-7, 3);
    speaker.lineTo(-10.5, 3);
    speaker.closeSubpath();
    GlyphShape g;
    g.fill = speaker;
    for (const double radius : {3.5, 6.5, 9.5}) {
        // The waves share the centre (-2, 0), the middle of the speaker's mouth, and reach 42
        // degrees above and below the horizontal.
        const QRectF ring(-2 - radius, -radius, 2 * radius, 2 * radius);
        QPainterPath wave;
        wave.arcMoveTo(ring, -42);
        wave.arcTo(ring, -42, 84);
        g.line.addPath(wave);
    }
    return g;
}

GlyphShape moonFill()
{
    GlyphShape g;
    // What is left of the disc after a smaller one is taken out of its upper right is a crescent
    // open to that side.
    g.fill = circle(QPointF(-0.5, 0.5), 9).subtracted(circle(QPointF(4.5, -4.5), 7.5));
    return g;
}

GlyphShape hourglass()
{
    GlyphShape g;
    g.line.addPath(polyline({{-6.5, -9}, {6.5, -9}}));
    g.line.addPath(polyline({{-6.5, 9}, {6.5, 9}}));
    // Each side pinches to x = 1 or -1 at the middle, leaving a neck two units wide between the
    // centre lines.
    for (const double side : {-1.0, 1.0})
        g.line.addPath(polyline({{side * 5, -9}, {side * 5, -6.5}, {side * 1, 0}, {side * 5, 6.5}, {side * 5, 9}}));
    QPainterPath sand;
    sand.moveTo(-3.8, 8);
    sand.lineTo(0, 3.5);
    sand.lineTo(3.8, 8);
    sand.closeSubpath();
    g.fill = sand;
    return g;
}

GlyphShape lockFill()
{
    GlyphShape g;
    g.fill = roundedRect(QRectF(-7.5, -1.5, 15, 11), 2.2);
    QPainterPath shackle;
    shackle.moveTo(-4.5, -1.5);
    shackle.lineTo(-4.5, -4.5);
    // The negative sweep takes the arc from the left clockwise over the top. arcTo() adds the
    // short line between the end of the left leg and the start of the arc.
    shackle.arcTo(QRectF(-4.5, -9.5, 9, 9), 180, -180);
    shackle.lineTo(4.5, -1.5);
    g.line.addPath(shackle);
    return g;
}

GlyphShape handRaisedFill()
{
    // A raised right hand seen from the palm: four fingers, the palm, the thumb out to the left.
    QPainterPath thumb = roundedRect(QRectF(-1.6, -7, 3.2, 9), 1.6);
    // The transform written last is applied first: the thumb is tilted about the origin, then
    // moved to the side of the palm. The other order would swing it away from the hand.
    thumb = QTransform().translate(-6.2, 3).rotate(-38).map(thumb);
    // The fingers are 3 wide and start 3.3 apart, so a slit of 0.3 shows between them down to y =
    // -2, where the palm overlaps them and joins them up.
    QPainterPath hand = united({roundedRect(QRectF(-5.6, -8.5, 3, 12), 1.5), roundedRect(QRectF(-2.3, -10, 3, 13), 1.5),
                                roundedRect(QRectF(1, -9.3, 3, 12), 1.5), roundedRect(QRectF(4.3, -7, 3, 10), 1.5),
                                roundedRect(QRectF(-5.6, -2, 12.9, 12), 4.5), thumb});
    GlyphShape g;
    g.fill = hand;
    return g;
}

GlyphShape touchid()
{
    // A fingerprint: arcs round a common centre, each broken somewhere else.
    GlyphShape g;
    // The arcs share the centre (0, 0.5), where the straight middle ridge starts too. Angles run
    // counterclockwise: the outer ring is one piece from 20 to 160 degrees and another from 195 to
    // 225.
    const auto arc = [&](double radius, double start, double sweep) {
        const QRectF ring(-radius, 0.5 - radius, 2 * radius, 2 * radius);
        QPainterPath path;
        path.arcMoveTo(ring, start);
        path.arcTo(ring, start, sweep);
        g.line.addPath(path);
    };
    arc(8.5, 20, 140);
    arc(8.5, 195, 30);
    arc(5.75, -40, 220);
    arc(3, -80, 250);
    g.line.addPath(polyline({{0, 0.5}, {0, 6.5}}));
    return g;
}

// A four-pointed sparkle round `centre`, its arms `radius` long.
QPainterPath sparkle(QPointF centre, double radius)
{
    // How far the notches between the arms lie from the centre on each axis. With a radius of 4.5
    // they are at 1.26; a larger factor makes the arms fatter.
    const double waist = radius * 0.28;
    QPainterPath path;
    path.moveTo(centre + QPointF(0, -radius));
    path.lineTo(centre + QPointF(waist, -waist));
    path.lineTo(centre + QPointF(radius, 0));
    path.lineTo(centre + QPointF(waist, waist));
    path.lineTo(centre + QPointF(0, radius));
    path.lineTo(centre + QPointF(-waist, waist));
    path.lineTo(centre + QPointF(-radius, 0));
    path.lineTo(centre + QPointF(-waist, -waist));
    path.closeSubpath();
    return path;
}

GlyphShape wandAndStars()
{
    GlyphShape g;
    g.line.addPath(polyline({{-8.5, 8.5}, {2.5, -2.5}}));
    g.fill = united({sparkle({5.5, -5.5}, 4.5), sparkle({-3.5, -6.5}, 2.6), sparkle({6.5, 3.5}, 2.6)});
    return g;
}

GlyphShape viewfinderRectangular()
{
    GlyphShape g;
    const double w = 9.5, h = 7.5, arm = 4.5;
    for (const int sx : {-1, 1}) {
        for (const int sy : {-1, 1})
            g.line.addPath(polyline({{sx * w, sy * (h - arm)}, {sx * w, sy * h}, {sx * (w - arm), sy * h}}));
    }
    return g;
}

GlyphShape arrowUp()
{
    GlyphShape g;
    g.line.addPath(polyline({{0, 9}, {0, -9}}));
    g.line.addPath(arrowHead({0, -9}, 0, -1, 7));
    return g;
}

GlyphShape arrowDown()
{
    GlyphShape g;
    g.line.addPath(polyline({{0, -9}, {0, 9}}));
    g.line.addPath(arrowHead({0, 9}, 0, 1, 7));
    return g;
}

GlyphShape wifi()
{
    GlyphShape g;
    const QPointF base(0, 7.5);
    for (const double radius : {5.0, 9.5, 14.0}) {
        // The rings are centred on the dot, and 48 to 132 degrees is the part straight above it.
        // The outer arc therefore reaches up to -6.5 and about 9.4 to each side.
        const QRectF ring(base.x() - radius, base.y() - radius, 2 * radius, 2 * radius);
        QPainterPath arc;
        arc.arcMoveTo(ring, 48);
        arc.arcTo(ring, 48, 84);
        g.line.addPath(arc);
    }
    g.fill = circle(base, 1.8);
    return g;
}

GlyphShape switch2()
{
    GlyphShape g;
    // The bar stops at 1.5 and the knob's ring begins at 2, so no line shows inside the knob. The
    // lower switch is the same with left and right exchanged.
    g.line.addPath(polyline({{-9, -5}, {1.5, -5}}));
    g.line.addEllipse(QPointF(5.5, -5), 3.5, 3.5);
    g.line.addPath(polyline({{-1.5, 5}, {9, 5}}));
    g.line.addEllipse(QPointF(-5.5, 5), 3.5, 3.5);
    return g;
}

// A filled disc with `mark` cut out of it, the mark stroked `width` wide.
QPainterPath discWithout(const QPainterPath& mark, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The mark is turned into an outline here and cut from the disc, so its width is the one given
    // and does not follow the font weight.
    return circle({0, 0}, 10).subtracted(stroker.createStroke(mark));
}

GlyphShape checkmarkCircleFill()
{
    GlyphShape g;
    g.fill = discWithout(polyline({{-4.8, 0.4}, {-1.4, 4}, {5, -3.8}}), 2.4);
    return g;
}

GlyphShape exclamationmarkCircleFill()
{
    QPainterPath mark = polyline({{0, -5.5}, {0, 1.5}});
    // Only 0.05 long: the round caps turn it into a dot 2.4 across.
    mark.addPath(polyline({{0, 5.2}, {0, 5.25}}));
    GlyphShape g;
    g.fill = discWithout(mark, 2.4);
    return g;
}

GlyphShape rectangleDashedBadgeRecord()
{
    GlyphShape g = rectangleDashed();
    // The frame is shrunk first and then shifted, which brings its lower right corner from (9.5,
    // 7.5) to about (6.6, 4.4), under the badge. Only centre lines are scaled, the stroke coming
    // later in outline(), so frame and badge ring are equally heavy.
    g.line = QTransform().translate(-1.5, -2).scale(0.85, 0.85).map(g.line);
    const QPointF badge(6, 5.5);
    g.line.addEllipse(badge, 4.2, 4.2);
    g.fill = circle(badge, 2.2);
    return g;
}

GlyphShape cameraViewfinder()
{
    GlyphShape g;
    const double e = 9.5, arm = 4;
    for (const int sx : {-1, 1}) {
        for (const int sy : {-1, 1})
            g.line.addPath(polyline({{sx * e, sy * (e - arm)}, {sx * e, sy * e}, {sx * (e - arm), sy * e}}));
    }
    // A small camera in the frame: body and lens.
    g.line.addRoundedRect(QRectF(-5.5, -3, 11, 7.5), 1.8, 1.8);
    g.line.addPath(polyline({{-2, -3}, {-1, -4.6}, {1, -4.6}, {2, -3}}));
    g.line.addEllipse(QPointF(0, 0.8), 2, 2);
    return g;
}

GlyphShape paintpalette()
{
    // A palette board with a thumb hole at the lower right and four paint dots.
    QPainterPath board;
    board.moveTo(0, -9.5);
    board.cubicTo(5.8, -9.5, 10, -5.6, 10, -0.8);
    board.cubicTo(10, 2.6, 7.6, 3.8, 5.6, 3.2);
    board.cubicTo(3.8, 2.7, 2.6, 4.2, 3.2, 6);
    board.cubicTo(3.9, 8.2, 2.4, 9.6, 0, 9.6);
    board.cubicTo(-5.8, 9.6, -10, 5.4, -10, 0);
    board.cubicTo(-10, -5.4, -5.6, -9.5, 0, -9.5);
    board.closeSubpath();
    GlyphShape g;
    g.fill = board;
    // The dots lie inside the board without touching one another, so the odd-even rule cuts each
    // out as a hole.
    for (const QPointF dot : {QPointF(-5.2, -2.5), QPointF(-2.3, -6), QPointF(2.6, -5.8), QPointF(-4.6, 3.2)})
        g.fill.addEllipse(dot, 1.7, 1.7);
    return g;
}

GlyphShape keyboard()
{
    GlyphShape g;
    g.line.addRoundedRect(QRectF(-10, -6.5, 20, 13), 2.2, 2.2);
    for (int row = 0; row < 2; ++row) {
        // Keys 1.9 wide at steps of 3.2 leave gaps of 1.3. The five columns run from -7.4 to 7.3,
        // nearly centred, and the space bar below takes the place of a third row.
        for (int col = 0; col < 5; ++col)
            g.fill.addRoundedRect(QRectF(-7.4 + col * 3.2, -3.9 + row * 3.2, 1.9, 1.9), 0.5, 0.5);
    }
    g.fill.addRoundedRect(QRectF(-4.6, 2.6, 9.2, 1.9), 0.6, 0.6);
    return g;
}

GlyphShape arrowDownApp()
{
    GlyphShape g;
    g.line.addRoundedRect(QRectF(-9, -9, 18, 18), 4.5, 4.5);
    g.line.addPath(polyline({{0, -4.8}, {0, 4.5}}));
    g.line.addPath(polyline({{-3.8, 0.9}, {0, 4.7}, {3.8, 0.9}}));
    return g;
}

GlyphShape infoCircleFill()
{
    GlyphShape g;
    g.fill = circle(QPointF(0, 0), 10);
    // The letter is taken out of the disc, so whatever is behind the glyph shows through it.
    g.fill = g.fill.subtracted(roundedRect(QRectF(-1.2, -1.8, 2.4, 7.6), 1.2));
    g.fill = g.fill.subtracted(circle(QPointF(0, -5), 1.5));
    return g;
}

GlyphShape chevronUp() { return {polyline({{-8, 2.5}, {0, -4.5}, {8, 2.5}}), {}}; }

GlyphShape chevronDown() { return {polyline({{-8, -2.5}, {0, 4.5}, {8, -2.5}}), {}}; }

GlyphShape pencil()
{
    // Lying from the tip at the lower left to the end at the upper right.
    QPainterPath body;
    body.moveTo(-9.5, 0);
    body.lineTo(-5, -2.8);
    body.lineTo(8.5, -2.8);
    body.lineTo(8.5, 2.8);
    body.lineTo(-5, 2.8);
    body.closeSubpath();
    GlyphShape g;
    // The pencil is drawn lying flat with its tip on the left, which keeps its coordinates simple.
    // Turning by -45 degrees is counterclockwise on screen and brings the tip from (-9.5, 0) to
    // about (-6.7, 6.7).
    const QTransform turn = QTransform().rotate(-45);
    g.line.addPath(turn.map(body));
    g.line.addPath(turn.map(polyline({{4.5, -2.8}, {4.5, 2.8}})));
    return g;
}

GlyphShape pinFill()
{
    QPainterPath body;
    body.moveTo(-2.6, -6.5);
    body.lineTo(2.6, -6.5);
    body.lineTo(3.6, 1);
    body.lineTo(-3.6, 1);
    body.closeSubpath();
    GlyphShape g;
    // Cap, body and collar overlap by half a unit, so they are united; filled together as they
    // are, the overlaps would show as gaps.
    g.fill = united({roundedRect(QRectF(-4.5, -10, 9, 4), 1.5), body, roundedRect(QRectF(-6.5, 0.5, 13, 3), 1.5)});
    g.line.addPath(polyline({{0, 3.5}, {0, 10}}));
    return g;
}

GlyphShape snowflake()
{
    GlyphShape g;
    // Three lines through the centre, 60 degrees apart, make the six arms; the inner loop adds a
    // barb near each end of a line.
    for (const double angle : {90.0, 30.0, -30.0}) {
        const QTransform turn = QTransform().rotate(angle);
        g.line.addPath(turn.map(polyline({{-9.5, 0}, {9.5, 0}})));
        for (const double end : {-1.0, 1.0})
            g.line.addPath(turn.map(polyline({{end * 9.5 - end * 3.5, -3}, {end * 6.5, 0}, {end * 9.5 - end * 3.5, 3}})));
    }
    return g;
}

GlyphShape highlighter()
{
    // A marker slanting up to the right, its chisel tip at the lower left where it writes.
    QPainterPath marker;
    marker.moveTo(0.4, -1.4);
    marker.lineTo(3.2, -3);
    marker.lineTo(3.2, 3);
    marker.lineTo(0.4, 1.4);
    marker.closeSubpath();
    // The tip ends at 3.2, this band runs from 3.8 to 5.6 and the barrel starts at 6.4. The gaps
    // separate the parts visually and keep the odd-even fill from cancelling anything.
    marker.addRect(QRectF(3.8, -3.4, 1.8, 6.8));
    marker.addRoundedRect(QRectF(6.4, -3.4, 10.5, 6.8), 1.5, 1.5);
    GlyphShape g;
    g.fill = QTransform().translate(-7, 5).rotate(-45).map(marker);
    return g;
}

GlyphShape eraserLineDashed()
{
    // An eraser block tipped over a dashed line, a groove across it near its rubbing end.
    QPainterPath block = roundedRect(QRectF(-7, -4, 14, 8), 2);
    // Lies wholly inside the block, so it is cut out as a hole and tilts with the block below.
    block.addRect(QRectF(-2.6, -2.8, 1.2, 5.6));
    GlyphShape g;
    g.fill = QTransform().translate(1.5, -2.5).rotate(-35).map(block);
    // Dashes 2.6 long start at -9.5, -4.5, 0.5 and 5.5.
    for (double x = -9.5; x < 9; x += 5)
        g.line.addPath(polyline({{x, 8.5}, {x + 2.6, 8.5}}));
    return g;
}

GlyphShape eyedropper()
{
    // A pipette lying from the lower left to the upper right: bulb, collar and tube.
    GlyphShape g;
    g.fill = united({circle(QPointF(6, -6), 3.5), QTransform().translate(3.2, -3.2).rotate(45).map(roundedRect(QRectF(-1, -4, 2, 8), 1))});
    g.line.addPath(polyline({{2.5, -2.5}, {-7, 7}}));
    return g;
}

GlyphShape star()
{
    GlyphShape g;
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between the outer and the inner radius, 36 degrees apart, beginning
        // at the top, since -90 degrees points up with y down.
        const double r = i % 2 == 0 ? 9.5 : 4;
        const double a = qDegreesToRadians(-90.0 + 36.0 * i);
        // The shift of 0.8 centres the star in height: the top point reaches 9.5 from the middle
        // but the lower ones only about 7.7, so it now spans roughly -8.7 to 8.5.
        points << QPointF(r * std::cos(a), r * std::sin(a) + 0.8);
    }
    // addPolygon() leaves the run of lines open, so the first point is repeated to draw the last
    // side.
    points << points.first();
    g.line.addPolygon(points);
    return g;
}

// A ring with a digit in it, the digit drawn as strokes.
GlyphShape numberCircle(int digit)
{
    GlyphShape g;
    g.line.addEllipse(QPointF(0, 0), 9, 9);
    // Any digit other than 1 is drawn as a 2; the two wrappers below pass nothing else.
    if (digit == 1) {
        g.line.addPath(polyline({{-2, -2.5}, {0.5, -4.5}, {0.5, 4.5}}));
    } else {
        QPainterPath two;
        two.moveTo(-3, -2);
        two.cubicTo(-3, -6, 3.5, -6, 3.2, -2);
        two.cubicTo(3, 0.5, -3, 2.5, -3.2, 4.5);
        two.lineTo(3.5, 4.5);
        g.line.addPath(two);
    }
    return g;
}

GlyphShape oneCircle() { return numberCircle(1); }

GlyphShape twoCircle() { return numberCircle(2); }

// The editor's bars and palette.

GlyphShape cursorarrow()
{
    QPainterPath arrow;
    arrow.moveTo(-5.5, -10);
    arrow.lineTo(7, 2.5);
    arrow.lineTo(1.2, 2.8);
    arrow.lineTo(4.6, 9.2);
    arrow.lineTo(2, 10.4);
    arrow.lineTo(-1.4, 4);
    arrow.lineTo(-5.5, 8);
    arrow.closeSubpath();
    GlyphShape g;
    g.fill = arrow;
    return g;
}

GlyphShape crop()
{
    GlyphShape g;
    g.line.addPath(polyline({{-5.5, -10}, {-5.5, 5.5}, {10, 5.5}}));
    g.line.addPath(polyline({{-10, -5.5}, {5.5, -5.5}, {5.5, 10}}));
    return g;
}

GlyphShape scribbleVariable()
{
    QPainterPath wave;
    wave.moveTo(-9.5, 4);
    wave.cubicTo(-6, -10, -2, -9, -3, -1);
    wave.cubicTo(-4, 7, 1, 8, 2.5, 0);
    wave.cubicTo(4, -7, 8, -6, 6.5, 1);
    wave.cubicTo(5.5, 6, 8, 7.5, 10, 5.5);
    return {wave, {}};
}

GlyphShape oneCircleFill()
{
    QPainterPath one;
    one.moveTo(-2.8, -3.4);
    one.lineTo(0.9, -6);
    one.lineTo(2.5, -6);
    one.lineTo(2.5, 6);
    one.lineTo(0.1, 6);
    one.lineTo(0.1, -3);
    one.lineTo(-2.8, -1);
    one.closeSubpath();
    GlyphShape g;
    // The digit is a closed shape cut from the disc, so its thickness does not follow the font
    // weight.
    g.fill = circle(QPointF(0, 0), 10).subtracted(one);
    return g;
}

GlyphShape textformat()
{
    GlyphShape g;
    // A large capital A beside a small one.
    g.line.addPath(polyline({{-10, 7}, {-4.5, -7}, {1, 7}}));
    g.line.addPath(polyline({{-7.6, 2.2}, {-1.4, 2.2}}));
    g.line.addPath(polyline({{3, 7}, {6.5, -1.5}, {10, 7}}));
    g.line.addPath(polyline({{4.4, 3.8}, {8.6, 3.8}}));
    return g;
}

GlyphShape dropFill()
{
    QPainterPath drop;
    drop.moveTo(0, -10.5);
    drop.cubicTo(2, -6.5, 7.5, -1.5, 7.5, 3);
    drop.cubicTo(7.5, 7.5, 4, 10.5, 0, 10.5);
    drop.cubicTo(-4, 10.5, -7.5, 7.5, -7.5, 3);
    drop.cubicTo(-7.5, -1.5, -2, -6.5, 0, -10.5);
    GlyphShape g;
    g.fill = drop;
    return g;
}

GlyphShape rotateRight()
{
    GlyphShape g;
    // A square turning clockwise under an arc with its arrow.
    g.line.addRoundedRect(QRectF(-9, -1, 11, 10), 1.5, 1.5);
    QPainterPath arc;
    arc.moveTo(-4, -4.5);
    arc.cubicTo(-2.5, -8.5, 4.5, -9.5, 7.5, -4);
    g.line.addPath(arc);
    g.line.addPath(polyline({{8.5, -8.5}, {7.8, -3.6}, {3.2, -4.6}}));
    return g;
}

// The same turn the other way.
GlyphShape rotateLeft()
{
    // Scaling x by -1 mirrors about the grid's vertical axis. Changes to rotateRight() show up
    // here as well.
    const QTransform mirror = QTransform().scale(-1, 1);
    const GlyphShape right = rotateRight();
    return {mirror.map(right.line), mirror.map(right.fill)};
}

GlyphShape docOnDoc()
{
    GlyphShape g;
    g.line.addRoundedRect(QRectF(-4, -5, 13, 15), 2.5, 2.5);
    // The sheet behind is an open line that stops short of the front sheet, at x = -7.5 and y =
    // -8. Drawn in full, its hidden edges would show through, since the front sheet is only an
    // outline.
    g.line.addPath(polyline({{-7.5, 5.5}, {-9, 5.5}, {-9, -10}, {3, -10}, {3, -8}}));
    return g;
}

GlyphShape squareAndArrowUp()
{
    GlyphShape g;
    // The tray's top edge is open between -4 and 4 so that the arrow's shaft can pass through.
    g.line.addPath(polyline({{-4, -2.5}, {-8, -2.5}, {-8, 10}, {8, 10}, {8, -2.5}, {4, -2.5}}));
    g.line.addPath(polyline({{0, 4}, {0, -10}}));
    g.line.addPath(polyline({{-4, -6}, {0, -10}, {4, -6}}));
    return g;
}

GlyphShape pinOutline()
{
    GlyphShape g;
    QPainterPath body;
    body.moveTo(-4, -10);
    body.lineTo(4, -10);
    body.lineTo(3, -6);
    body.lineTo(4.2, 0.8);
    body.lineTo(6.5, 3);
    body.lineTo(-6.5, 3);
    body.lineTo(-4.2, 0.8);
    body.lineTo(-3, -6);
    body.closeSubpath();
    g.line.addPath(body);
    g.line.addPath(polyline({{0, 3}, {0, 10}}));
    return g;
}

GlyphShape infoCircle()
{
    GlyphShape g;
    g.line = circle(QPointF(0, 0), 9.5);
    g.fill = roundedRect(QRectF(-1.1, -1.8, 2.2, 7.6), 1.1);
    // The letter is filled while the ring is stroked, so a heavier weight thickens the ring only.
    g.fill = g.fill.united(circle(QPointF(0, -5), 1.4));
    return g;
}

using Maker = GlyphShape (*)();

GlyphShape clock()
{
    GlyphShape g;
    g.line.addEllipse(QPointF(0, 0), 9, 9);
    g.line.addPath(polyline({{0, -5.5}, {0, 0}, {4, 2.5}}));
    return g;
}

GlyphShape pauseCircle()
{
    GlyphShape g;
    g.line.addEllipse(QPointF(0, 0), 9, 9);
    g.line.addPath(polyline({{-2.5, -4}, {-2.5, 4}}));
    g.line.addPath(polyline({{2.5, -4}, {2.5, 4}}));
    return g;
}

GlyphShape ellipsis()
{
    GlyphShape g;
    for (const double x : {-6.5, 0.0, 6.5})
        g.fill.addEllipse(QPointF(x, 0), 1.9, 1.9);
    return g;
}

GlyphShape clockBadgeXmark()
{
    GlyphShape g;
    // The clock with a gap at the lower right for the badge.
    QPainterPath face;
    face.arcMoveTo(QRectF(-9, -9, 16, 16), -10);
    // Sweeping 280 degrees from -10 ends at the bottom and leaves the quarter towards the lower
    // right nearly all open. The face is centred on (-1, -1), where the hands meet.
    face.arcTo(QRectF(-9, -9, 16, 16), -10, 280);
    g.line.addPath(face);
    g.line.addPath(polyline({{-1, -5.5}, {-1, -1}, {2, 1}}));
    g.line.addPath(polyline({{3.5, 3.5}, {9, 9}}));
    g.line.addPath(polyline({{9, 3.5}, {3.5, 9}}));
    return g;
}

GlyphShape trash()
{
    GlyphShape g;
    g.line.addPath(polyline({{-8.5, -6}, {8.5, -6}}));
    g.line.addPath(polyline({{-3, -6}, {-3, -9}, {3, -9}, {3, -6}}));
    g.line.addPath(polyline({{-6.5, -6}, {-5.5, 9}, {5.5, 9}, {6.5, -6}}));
    g.line.addPath(polyline({{-2, -2.5}, {-2, 5.5}}));
    g.line.addPath(polyline({{2, -2.5}, {2, 5.5}}));
    return g;
}

GlyphShape pencilTipCropCircle()
{
    GlyphShape g;
    g.line.addEllipse(QPointF(0, 0), 9.5, 9.5);
    // A pencil tip pointing down into the circle.
    g.line.addPath(polyline({{-3, -6}, {-3, 1}, {0, 5.5}, {3, 1}, {3, -6}}));
    g.line.addPath(polyline({{-3, 1}, {3, 1}}));
    return g;
}

GlyphShape checkmarkCircle()
{
    GlyphShape g;
    g.line.addEllipse(QPointF(0, 0), 9.5, 9.5);
    g.line.addPath(polyline({{-4.6, 0.3}, {-1.4, 3.7}, {4.8, -3.6}}));
    return g;
}

GlyphShape squareAndArrowDown()
{
    GlyphShape g;
    // The gap in the top edge, from -3.5 to 3.5, lets the arrow's shaft enter the tray.
    g.line.addPath(polyline({{-3.5, -3}, {-8, -3}, {-8, 9.5}, {8, 9.5}, {8, -3}, {3.5, -3}}));
    g.line.addPath(polyline({{0, -10}, {0, 4}}));
    g.line.addPath(polyline({{-3.8, 0.3}, {0, 4.1}, {3.8, 0.3}}));
    return g;
}

// Built on the first call and shared from then on. The keys are the names that contains(),
// outline() and draw() accept, matched exactly and with case.
const QHash<QString, Maker>& makers()
{
    static const QHash<QString, Maker> table = {
        {QStringLiteral("xmark"), &xmark},
        {QStringLiteral("checkmark"), &checkmark},
        {QStringLiteral("text.viewfinder"), &textViewfinder},
        {QStringLiteral("clock.arrow.circlepath"), &clockArrowCirclePath},
        {QStringLiteral("exclamationmark.triangle.fill"), &exclamationTriangleFill},
        {QStringLiteral("doc.on.clipboard"), &docOnClipboard},
        {QStringLiteral("doc.on.clipboard.fill"), &docOnClipboardFill},
        {QStringLiteral("qrcode"), &qrcode},
        {QStringLiteral("folder"), &folder},
        {QStringLiteral("timer"), &timer},
        {QStringLiteral("rectangle.dashed"), &rectangleDashed},
        {QStringLiteral("display"), &display},
        {QStringLiteral("macwindow"), &macwindow},
        {QStringLiteral("arrow.counterclockwise"), &arrowCounterclockwise},
        {QStringLiteral("arrow.uturn.backward"), &arrowUturnBackward},
        {QStringLiteral("gearshape"), &gearshape},
        {QStringLiteral("xmark.square"), &xmarkSquare},
        {QStringLiteral("questionmark.circle"), &questionmarkCircle},
        {QStringLiteral("magnifyingglass"), &magnifyingglass},
        {QStringLiteral("chevron.left"), &chevronLeft},
        {QStringLiteral("chevron.right"), &chevronRight},
        {QStringLiteral("chevron.up"), &chevronUp},
        {QStringLiteral("chevron.down"), &chevronDown},
        {QStringLiteral("pencil"), &pencil},
        {QStringLiteral("pin.fill"), &pinFill},
        {QStringLiteral("rotate.left"), &rotateLeft},
        {QStringLiteral("snowflake"), &snowflake},
        {QStringLiteral("plus"), &plus},
        {QStringLiteral("minus"), &minus},
        {QStringLiteral("bell.badge.fill"), &bellBadgeFill},
        {QStringLiteral("speaker.wave.3.fill"), &speakerWave3Fill},
        {QStringLiteral("moon.fill"), &moonFill},
        {QStringLiteral("hourglass"), &hourglass},
        {QStringLiteral("lock.fill"), &lockFill},
        {QStringLiteral("hand.raised.fill"), &handRaisedFill},
        {QStringLiteral("touchid"), &touchid},
        {QStringLiteral("wand.and.stars"), &wandAndStars},
        {QStringLiteral("viewfinder.rectangular"), &viewfinderRectangular},
        {QStringLiteral("arrow.up"), &arrowUp},
        {QStringLiteral("arrow.down"), &arrowDown},
        {QStringLiteral("wifi"), &wifi},
        {QStringLiteral("switch.2"), &switch2},
        {QStringLiteral("checkmark.circle.fill"), &checkmarkCircleFill},
        {QStringLiteral("exclamationmark.circle.fill"), &exclamationmarkCircleFill},
        {QStringLiteral("rectangle.dashed.badge.record"), &rectangleDashedBadgeRecord},
        {QStringLiteral("camera.viewfinder"), &cameraViewfinder},
        {QStringLiteral("paintpalette"), &paintpalette},
        {QStringLiteral("keyboard"), &keyboard},
        {QStringLiteral("arrow.down.app"), &arrowDownApp},
        {QStringLiteral("info.circle.fill"), &infoCircleFill},
        {QStringLiteral("highlighter"), &highlighter},
        {QStringLiteral("eraser.line.dashed"), &eraserLineDashed},
        {QStringLiteral("clock"), &clock},
        {QStringLiteral("pause.circle"), &pauseCircle},
        {QStringLiteral("ellipsis"), &ellipsis},
        {QStringLiteral("clock.badge.xmark"), &clockBadgeXmark},
        {QStringLiteral("trash"), &trash},
        {QStringLiteral("pencil.tip.crop.circle"), &pencilTipCropCircle},
        {QStringLiteral("checkmark.circle"), &checkmarkCircle},
        {QStringLiteral("square.and.arrow.down"), &squareAndArrowDown},
        {QStringLiteral("eyedropper"), &eyedropper},
        {QStringLiteral("star"), &star},
        {QStringLiteral("1.circle"), &oneCircle},
        {QStringLiteral("2.circle"), &twoCircle},
        {QStringLiteral("cursorarrow"), &cursorarrow},
        {QStringLiteral("crop"), &crop},
        {QStringLiteral("scribble.variable"), &scribbleVariable},
        {QStringLiteral("1.circle.fill"), &oneCircleFill},
        {QStringLiteral("textformat"), &textformat},
        {QStringLiteral("drop.fill"), &dropFill},
        {QStringLiteral("rotate.right"), &rotateRight},
        {QStringLiteral("doc.on.doc"), &docOnDoc},
        {QStringLiteral("square.and.arrow.up"), &squareAndArrowUp},
        {QStringLiteral("pin"), &pinOutline},
        {QStringLiteral("info.circle"), &infoCircle},
    };
    return table;
}

// Stroke width on the grid for a weight: about 1.6 grid units for regular type, heavier above.
double strokeWidth(QFont::Weight weight)
{
    const double w = static_cast<double>(weight); // 100 (thin) to 900 (black)
    // Linear in the weight: 100 gives 0.8, 400 gives 1.55, 700 gives 2.3 and 900 gives 2.8 grid
    // units, before scaling to the point size.
    return 0.8 + 2.0 * (w - 100) / 800;
}

} // namespace

bool Glyphs::contains(const QString& name)
{
    return makers().contains(name);
}

// The outline is centred on the origin in the units of the point size. An unknown name or a size
// of zero or less gives an empty path, which draw() reports as false.
QPainterPath Glyphs::outline(const QString& name, double pointSize, QFont::Weight weight)
{
    // value() gives a null pointer for a name that is not in the table, caught by the next test.
    const Maker maker = makers().value(name);
    if (!maker || pointSize <= 0)
        return {};
    const GlyphShape shape = maker();
    QPainterPathStroker stroker;
    stroker.setWidth(strokeWidth(weight));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath path = shape.fill;
    // Set before anything is combined, as the cut-out parts of the fills are holes only under this
    // rule.
    path.setFillRule(Qt::OddEvenFill);
    if (!shape.line.isEmpty()) {
        // United with the filled part, so a stroke crossing a fill does not cut a hole in it.
        QPainterPath stroked = stroker.createStroke(shape.line).simplified();
        // simplified() settles the holes of the filled part first, so they are still there once
        // the strokes are united with it.
        path = path.isEmpty() ? stroked : path.simplified().united(stroked);
    }
    QTransform scale;
    // Scaling comes last so that strokes grow with the glyph: a regular stroke of 1.55 is still
    // 1.55 at 21 points and becomes 3.1 at 42.
    scale.scale(pointSize / grid, pointSize / grid);
    return scale.map(path);
}

bool Glyphs::draw(QPainter& painter, const QString& name, QPointF centre, double pointSize, QFont::Weight weight,
                  const QColor& color)
{
    const QPainterPath path = outline(name, pointSize, weight);
    // Leaves before touching the painter when there is nothing to draw.
    if (path.isEmpty())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The centre is applied after scaling, so it is in the painter's own coordinates and does not
    // depend on the point size.
    painter.drawPath(path.translated(centre));
    painter.restore();
    return true;
}
