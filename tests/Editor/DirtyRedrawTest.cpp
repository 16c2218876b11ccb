/*
 * Guards the partial repainting of annotations by comparing it, pixel by pixel, with drawing
 * everything at once. It first checks that the bounds reported for an annotation enclose the ink
 * it leaves, since the repaint of an edit relies on them. The other tests then repaint just the
 * bounds of an edit, clip long strokes to small areas, and draw a tall image in bands. Annotations
 * live in a space whose y axis points up while image rows run down, so each painter is flipped
 * before drawing, and clips given in pixels are set before that flip.
 */
#include "Editor/AnnotationDrawing.h"

#include "EditorTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using EditorTestSupport::render;
using Platform::Point;
using Platform::Rect;

namespace {

// The canvas the scenes are laid out on, in drawing units. At scale 1 one unit is one pixel, which
// lets kSize and kFull describe the same area.
const QSize kSize(240, 200);
const Rect kFull(0, 0, kSize.width(), kSize.height());

// Takes its arguments by value and moves them in. The helpers below likewise take an annotation
// and return the changed copy, so calls can be nested to describe one in a single expression.
Annotation make(Annotation::Kind kind, QList<Point> points, QString hex = QStringLiteral("#2F6BFF"), double lineWidth = 4)
{
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.colorHex = std::move(hex);
    a.lineWidth = lineWidth;
    return a;
}

Annotation withText(Annotation a, QString body, Annotation::TextStyle style)
{
    a.text = std::move(body);
    a.textStyle = style;
    return a;
}

// Sets the rotation as well as the fill, so leaving out the last argument resets the rotation to
// 0.
Annotation filled(Annotation a, Annotation::FillStyle style, double rotation = 0)
{
    a.fillStyle = style;
    a.rotation = rotation;
    return a;
}

Annotation curved(Annotation a, Point control)
{
    a.curveControl = control;
    return a;
}

// The pixels that differ from white, in y-up drawing space at the image's own scale.
QRectF inkOf(const QImage& image)
{
    // Starts out null, and uniting a null rectangle with another gives the other, so the result is
    // not stretched to the origin. It stays null when the image is all white.
    QRectF ink;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a row as QRgb requires an image with 32 bits per pixel.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Row 0 is the top of the image, so in one of 200 rows its pixels cover y from 199 to
            // 200 after the flip.
            if (line[x] != 0xffffffff)
                ink |= QRectF(x, image.height() - 1 - y, 1, 1);
        }
    }
    return ink;
}

QImage sticker()
{
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 80, 160));
    return image;
}

struct Case {
    const char* name;
    Annotation annotation;
};

// Samples chosen for ink that goes beyond the plain rectangle around the points: thick strokes,
// rotation, curves, bubble tails and text that overflows its box. A spotlight is not among them;
// the edit scene below includes one.
std::vector<Case> everyKind()
{
    using K = Annotation::Kind;
    using T = Annotation::TextStyle;
    Annotation image = filled(make(K::image, {{60, 60}, {120, 100}}), Annotation::FillStyle::outline, 0.7);
    image.image = sticker();
    Annotation snapped = make(K::highlighter, {{40, 40}, {160, 60}});
    // The second rectangle reaches up to y = 84 although the points end at 60, so bounds taken
    // from the points alone would miss ink.
    snapped.snappedRects = {Rect(40, 40, 120, 14), Rect(40, 70, 60, 14)};
    Annotation bubble = withText(make(K::text, {{50, 150}, {170, 150}}), QStringLiteral("Look here now"), T::bubble);
    // The control point lies 130 units below the text points, which pulls the shape far away from
    // its box.
    bubble.curveControl = Point{20, 20};
    return {
        {"pen", make(K::pen, {{20, 20}, {60, 90}, {100, 30}, {140, 100}}, QStringLiteral("#FF3B30"), 8)},
        {"line", make(K::line, {{30, 180}, {200, 20}}, QStringLiteral("#34C759"), 10)},
        {"arrow", make(K::arrow, {{30, 100}, {210, 110}}, QStringLiteral("#FF3B30"), 6)},
        {"curved arrow", curved(make(K::arrow, {{30, 30}, {200, 40}}, QStringLiteral("#FF3B30"), 3), Point{120, 190})},
        {"highlighter", make(K::highlighter, {{30, 50}, {120, 60}, {200, 40}}, QStringLiteral("#FFDC2C"), 8)},
        {"snapped highlighter", snapped},
        {"turned rectangle", filled(make(K::rectangle, {{70, 60}, {170, 140}}, QStringLiteral("#FF3B30"), 8), Annotation::FillStyle::outline, 0.6)},
        {"hatched ellipse", filled(make(K::ellipse, {{40, 40}, {200, 160}}), Annotation::FillStyle::hatched, 0.3)},
        {"sticker", image},
        {"plain text", withText(make(K::text, {{40, 120}, {200, 120}}), QStringLiteral("Plain words that wrap"), T::plain)},
        {"lines overflowing their box", withText(make(K::text, {{60, 150}}), QStringLiteral("Note 6: check this value"), T::stroke)},
        {"stroke text", withText(make(K::text, {{40, 120}, {200, 120}}), QStringLiteral("Halo"), T::stroke)},
        {"turned chip", filled(withText(make(K::text, {{40, 120}, {200, 120}}), QStringLiteral("Chip"), T::background), Annotation::FillStyle::outline, 0.5)},
        {"bubble", bubble},
        {"default bubble", withText(make(K::text, {{60, 160}, {180, 160}}), QStringLiteral("Tail below"), T::bubble)},
        {"step", make(K::step, {{120, 100}}, QStringLiteral("#FF3B30"), 6)},
        {"short ruler", withText(make(K::measure, {{100, 100}, {110, 100}}), QStringLiteral("10 px"), T::plain)},
        {"ruler", withText(make(K::measure, {{20, 20}, {220, 180}}, QStringLiteral("#FF3B30"), 3), QStringLiteral("256 px"), T::plain)},
    };
}

// Antialiasing rounds a few levels apart where a clip path (hatching) meets a clip rectangle,
// and along thin lines when the device origin moves by whole pixels, as it does per band.
bool closeEnough(QRgb a, QRgb b, int tolerance = 2)
{
    // Compares alpha, red, green and blue one by one, because a difference of the packed values
    // would mix the channels. With tolerance 2, channel values 16 and 18 still match, while 16 and
    // 19 do not.
    for (int shift : {0, 8, 16, 24}) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

class DirtyRedrawTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, so all the text drawn here is set up with the
    // same font.
    static void SetUpTestSuite() { EditorTestSupport::useTestFont(); }
};

} // namespace

// The check goes one way: bounds larger than the ink pass, since they cost only extra repainting,
// while ink outside them would be left behind on screen after an edit.
TEST_F(DirtyRedrawTest, InkBoundsHoldAllTheInkOfEveryKind)
{
    for (const auto& [name, annotation] : everyKind()) {
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << name << " at scale " << scale);
            const QRectF ink = inkOf(render({annotation}, kSize * scale, {}, {}, {}, scale));
            // A case that drew nothing visible would say nothing about its bounds, so it counts as
            // a failure.
            ASSERT_FALSE(ink.isEmpty());
            const QRectF bounds = AnnotationDrawing::inkBounds(annotation, scale, Rect(0, 0, kSize.width() * scale, kSize.height() * scale)).toQRectF();
            EXPECT_TRUE(bounds.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
                                              << " bounds " << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
        }
    }
}

// Repeats what an editor does after a change: keep the old picture, clear the area touched by the
// edit, and draw the edited scene clipped to it. The scene overlaps on purpose, with crossing
// highlighters and a step on top of a hatched rectangle, so that wrongly restored neighbours
// become visible.
TEST_F(DirtyRedrawTest, RepaintingOnlyTheBoundsOfAnEditMatchesAFullRedraw)
{
    using K = Annotation::Kind;
    Annotation spotlight = make(K::spotlight, {{150, 20}, {230, 80}});
    spotlight.dimLevel = 0.4;
    const QList<Annotation> scene{
        spotlight,
        make(K::highlighter, {{20, 100}, {220, 100}}, QStringLiteral("#FFDC2C"), 6),
        make(K::highlighter, {{120, 20}, {120, 180}}, QStringLiteral("#FFDC2C"), 6),
        filled(make(K::rectangle, {{40, 40}, {140, 120}}, QStringLiteral("#FF3B30"), 3), Annotation::FillStyle::hatched),
        make(K::step, {{60, 60}}, QStringLiteral("#34C759"), 4),
        withText(make(K::text, {{100, 150}, {220, 150}}), QStringLiteral("Bubble over"), Annotation::TextStyle::bubble),
        make(K::arrow, {{10, 190}, {200, 30}}, QStringLiteral("#2F6BFF"), 5),
    };
    // Each edit moves one annotation (or drops it) and repaints the old and new bounds only.
    struct Edit {
        const char* name;
        qsizetype index;
        // The offset to move by, or no value when the annotation is removed.
        std::optional<Point> by;
    };
    for (const Edit& edit : {Edit{"crossing highlight", 1, Point{0, 30}}, Edit{"rectangle under a step", 3, Point{15, -10}},
                             Edit{"bubble", 5, Point{-60, 20}}, Edit{"removed arrow", 6, std::nullopt}}) {
        SCOPED_TRACE(edit.name);
        QList<Annotation> edited = scene;
        Rect dirty = AnnotationDrawing::inkBounds(scene[edit.index], 1, kFull);
        if (edit.by) {
            // Shifting the points moves the whole shape, since nothing in this scene has a control
            // point or snapped rectangles of its own.
            for (Point& p : edited[edit.index].points)
                p = {p.x + edit.by->x, p.y + edit.by->y};
            // The old bounds are needed to erase the annotation where it was, the new ones to draw
            // it where it is now. A removed annotation needs the old ones alone.
            dirty = dirty.united(AnnotationDrawing::inkBounds(edited[edit.index], 1, kFull));
        } else {
            edited.removeAt(edit.index);
        }

        QImage layer = render(scene, kSize);
        {
            QPainter painter(&layer);
            AnnotationDrawing::flipToDrawingSpace(painter, kSize.height());
            // Maps the dirty area to image pixels and rounds outward, so that pixels partly
            // covered at its edge are repainted too.
            const QRect pixels = painter.worldTransform().mapRect(dirty.toQRectF()).toAlignedRect();
            // The clip and the fill below are in image pixels, so the flip has to be off while
            // they are set. The clip then stays where it is when the flip is applied again.
            painter.resetTransform();
            painter.setClipRect(pixels);
            // Without clearing, the old ink would remain and translucent marks would be laid over
            // themselves and come out darker.
            painter.fillRect(pixels, Qt::white);
            AnnotationDrawing::flipToDrawingSpace(painter, kSize.height());
            // Draws the whole scene and not just the edited annotation, because clearing also
            // wiped the parts of its neighbours inside the clip.
            AnnotationDrawing::drawAll(painter, edited, 1, {}, {}, kFull);
        }
        const QImage full = render(edited, kSize);
        int differing = 0;
        // Runs over the full canvas, so ink that the bounds failed to cover is counted as well.
        for (int y = 0; y < kSize.height(); ++y)
            for (int x = 0; x < kSize.width(); ++x)
                differing += !closeEnough(layer.pixel(x, y), full.pixel(x, y));
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(DirtyRedrawTest, ALongWindingStrokeRepaintedInSmallAreasMatchesItsWholeDrawingThere)
{
    // Repaints of small areas stroke only the parts of a stroke near them; the pixels there
    // stay those of the whole stroke, for a pen and a freehand highlighter.
    QList<Point> winding;
    // A zigzag between x = 10 and x = 230 that climbs 0.37 per point and starts over from the
    // bottom after 180 units, about six times in all. Small areas therefore see many segments
    // whose end points lie outside them.
    for (int i = 0; i < 3000; ++i)
        winding.append({i % 2 ? 230.0 : 10.0, 10 + std::fmod(i * 0.37, 180.0)});
    QList<Point> curl;
    // A closed-looking curve that keeps crossing itself and stays between 30 and 210 across and 30
    // and 170 up.
    for (int i = 0; i < 2000; ++i)
        curl.append({120 + 90 * std::sin(i * 0.031), 100 + 70 * std::cos(i * 0.047)});
    const QList<Annotation> strokes{make(Annotation::Kind::pen, winding, QStringLiteral("#FF3B30"), 7),
                                    make(Annotation::Kind::highlighter, curl, QStringLiteral("#FFDC2C"), 5),
                                    make(Annotation::Kind::pen, curl, QStringLiteral("#2F6BFF"), 3)};
    const QImage whole = render(strokes, kSize);
    for (const QRect& area : {QRect(100, 80, 12, 9), QRect(0, 0, 30, 30), QRect(200, 150, 40, 50), QRect(117, 20, 3, 160)}) {
        SCOPED_TRACE(testing::Message() << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
        QImage part(kSize, QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::white);
        {
            QPainter painter(&part);
            // Set before the flip, so the area is in image pixels like the comparison loop below.
            painter.setClipRect(area);
            AnnotationDrawing::flipToDrawingSpace(painter, kSize.height());
            AnnotationDrawing::drawAll(painter, strokes, 1, {}, {}, kFull);
        }
        int differing = 0;
        // QRect::bottom() and right() name the last row and column inside the rectangle, hence the
        // <=. For the first area the rows run from 80 to 88.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                differing += !closeEnough(part.pixel(x, y), whole.pixel(x, y));
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(DirtyRedrawTest, DrawingInBandsMatchesOnePass)
{
    // Tall enough to be cut into several bands, each cutting through annotations.
    const QSize pixels(720, 600);
    QList<Annotation> scene;
    for (const auto& [name, annotation] : everyKind())
        scene.append(annotation);
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "pixel ratio " << ratio);
        // Painting uses logical units, so the flip needs the height divided by the pixel ratio:
        // 600 at ratio 1 and 300 at ratio 2.
        const double height = pixels.height() / ratio;
        const Rect full(0, 0, pixels.width() / ratio, height);
        // Falls as the ratio rises, from 3 to 1.5, so that scale times ratio is the same in both
        // rounds.
        const double scale = 3 / ratio;
        QImage once(pixels, QImage::Format_ARGB32_Premultiplied);
        once.setDevicePixelRatio(ratio);
        once.fill(Qt::white);
        // Copied before anything is painted, so both images start with the same size, pixel ratio
        // and white background.
        QImage banded = once;
        {
            QPainter painter(&once);
            AnnotationDrawing::flipToDrawingSpace(painter, height);
            AnnotationDrawing::drawAll(painter, scene, scale, {}, {}, full);
        }
        // The matrix maps y to height - y, the same flip the painter above gets, so both drawings
        // should land on the same pixels.
        AnnotationDrawing::drawAllInBands(banded, QTransform(1, 0, 0, -1, 0, height), scene, scale, {}, {}, full);
        int differing = 0;
        // Walks the physical pixels, which pixel() addresses regardless of the pixel ratio. The
        // tolerance is wider than elsewhere because the device origin shifts from band to band.
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                differing += !closeEnough(banded.pixel(x, y), once.pixel(x, y), 6);
        EXPECT_EQ(differing, 0);
    }
}
