/*
 * Checks the editor's tool glyphs in two ways: the outlines of a few are compared point by point
 * with worked coordinates, and the tools are painted to small images whose pixels are counted. The
 * outlines show which measure each figure follows, the width alone or a fixed inset. The last test
 * paints the highlighter over different backgrounds to show that its letter is a hole and not a
 * second colour.
 */
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/ToolGlyph.h"

#include <QImage>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {

QList<QPointF> points(const QPainterPath& path)
{
    QList<QPointF> list;
    // Elements include the start of each subpath and the control points of curves, so a path of
    // separate strokes lists two points per stroke.
    for (int i = 0; i < path.elementCount(); ++i)
        list.append(QPointF(path.elementAt(i)));
    return list;
}

void expectNear(const QList<QPointF>& got, const QList<QPointF>& want)
{
    // Stops the helper before the loop can index past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-6) << "point " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-6) << "point " << i;
    }
}

TEST(ToolGlyphTest, TheArrowAndTheBeamScaleByTheWidthAlone)
{
    // Twice as wide as high: the figure keeps its proportions and reaches past the bottom.
    const QRectF wide(10, 20, 60, 30);
    // The figure is laid out on 30 units, so a width of 60 gives 2; the height of 30 would give 1
    // and is ignored.
    const double s = 2;
    // Three strokes start at or end in the tip: the shaft and two barbs. The barb offsets are each
    // other's mirror image about the diagonal shaft, each about 5.9 units long. The tail lands at
    // (27.6, 62.4), below the rectangle's bottom at 50.
    expectNear(points(ToolGlyph::openArrowPath(wide)),
               {{10 + 8.8 * s, 20 + 21.2 * s}, {10 + 21.2 * s, 20 + 8.8 * s},
                {10 + 21.2 * s, 20 + 8.8 * s}, {10 + (21.2 - 5.7246899) * s, 20 + (8.8 + 1.4273255) * s},
                {10 + 21.2 * s, 20 + 8.8 * s}, {10 + (21.2 - 1.4273255) * s, 20 + (8.8 + 5.7246899) * s}});
    const QList<QPointF> beam = points(ToolGlyph::spotlightBeamPath(wide));
    // Just the four corners of the beam are compared; the path may hold further elements after
    // them.
    ASSERT_GE(beam.size(), 4);
    expectNear(beam.mid(0, 4), {{10 + 14.64 * s, 20 + 4.21 * s}, {10 + 18.56 * s, 20 + 4.99 * s},
                                {10 + 20.46 * s, 20 + 20.97 * s}, {10 + 6.74 * s, 20 + 18.23 * s}});
    EXPECT_GT(ToolGlyph::spotlightBeamPath(wide).boundingRect().bottom(), wide.bottom());
}

TEST(ToolGlyphTest, TheLineKeepsItsInsetAtAnySize)
{
    for (const QRectF r : {QRectF(0, 0, 13, 13), QRectF(5, 5, 100, 40)}) {
        // For the 13 × 13 square the line runs from (0.85, 12.15) to (12.15, 0.85). The inset
        // stays 0.85 in the larger rectangle, which a scaled figure would not keep.
        expectNear(points(ToolGlyph::linePath(r)), {{r.left() + 0.85, r.bottom() - 0.85}, {r.right() - 0.85, r.top() + 0.85}});
    }
}

TEST(ToolGlyphTest, EveryToolHasItsSizeAndDrawsSomething)
{
    struct Case {
        EditorTool tool;
        QSizeF size;
    };
    const Case cases[] = {
        {EditorTool::arrow, {30, 30}},       {EditorTool::line, {13, 13}},     {EditorTool::rectangle, {15.5, 12}},
        {EditorTool::rectangleFilled, {15.5, 12}}, {EditorTool::ellipse, {14.5, 14.5}}, {EditorTool::pen, {15, 15}},
        {EditorTool::highlighter, {17, 14}}, {EditorTool::pixelate, {14, 14}}, {EditorTool::spotlight, {30, 30}},
        {EditorTool::measure, {17, 17}},     {EditorTool::select, {14, 14}},   {EditorTool::crop, {14, 14}},
        {EditorTool::step, {14, 14}},        {EditorTool::text, {14, 14}},     {EditorTool::blur, {14, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        EXPECT_EQ(ToolGlyph::size(c.tool), c.size);
        // Centred at (20, 20), the largest glyph, 30 × 30, keeps 5 px of room on each side.
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            ToolGlyph::paint(painter, c.tool, QPointF(20, 20), Qt::black);
        }
        int inked = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        // A low bar that proves the tool has a drawing at all, without fixing its shape.
        EXPECT_GT(inked, 10);
    }
    // The symbols of the tools drawn as symbols are in the glyph set.
    for (const char* name : {"cursorarrow", "crop", "scribble.variable", "1.circle.fill", "textformat", "drop.fill"})
        EXPECT_TRUE(Glyphs::contains(QString::fromLatin1(name))) << name;
}

TEST(ToolGlyphTest, TheHighlightersLetterShowsWhatLiesBehind)
{
    // Drawn over a background, at twice the size; and how many pixels of the letter's middle
    // are `what`.
    const auto render = [](const QColor& background) {
        // Twice the highlighter's 17 × 14, so after the scaling below the centre (8.5, 7) falls on
        // pixel position (17, 14).
        QImage image(34, 28, QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QPainter painter(&image);
        painter.scale(2, 2);
        ToolGlyph::paint(painter, EditorTool::highlighter, QPointF(8.5, 7), Qt::white);
        return image;
    };
    const auto inLetter = [](const QImage& image, const std::function<bool(QColor)>& what) {
        int n = 0;
        // A 5 × 5 block round that centre. It can hold both cut and mark, so the checks ask for at
        // least one matching pixel rather than all 25.
        for (int y = 12; y <= 16; ++y) {
            for (int x = 15; x <= 19; ++x)
                n += what(image.pixelColor(x, y)) ? 1 : 0;
        }
        return n;
    };
    // Over an accent fill the knocked-out "A" shows the fill, not the glyph's colour.
    const QColor accent(0x2F, 0x6B, 0xFF);
    const QImage selected = render(accent);
    EXPECT_GT(inLetter(selected, [&](QColor c) { return c == accent; }), 0) << "the letter is cut out of the mark";
    // Left of the letter at the same height: without this, a glyph that drew nothing would pass
    // the check above.
    EXPECT_EQ(selected.pixelColor(6, 14), QColor(Qt::white)) << "the mark itself is drawn";
    // On its own, the cut is transparent.
    EXPECT_GT(inLetter(render(Qt::transparent), [](QColor c) { return c.alpha() == 0; }), 0);
}

} // namespace
