/*
 * Paints pieces of the onboarding illustration into transparent off-screen images and judges them
 * by the alpha and colour of chosen pixels; the last two tests check text and layout measures
 * without painting. A layer is filled through its own painter, then shadowed, blurred or clipped,
 * and reaches the image when composited. Painters and layers live in inner scopes, so they have
 * ended before the image is read. Sample points are given in design points and multiplied by the
 * painter's scale.
 */
#include "Onboarding/IllustrationDetailPane.h"
#include "Onboarding/IllustrationLayer.h"
#include "Onboarding/IllustrationText.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A new QImage holds uninitialised memory, so the fill is what makes an alpha of 0 mean "nothing
// was painted here".
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(IllustrationPiecesTest, SwitchesShowTheirStateAndOnlyTheEmphasisedOneGlows)
{
    struct Case {
        bool on, emphasized;
        // On the 0 to 255 scale: 0.16 × 255 = 40.8, hence 41, and 0.4 × 255 = 102.
        int trackAlpha; // on a clear ground: white 16 %, accent 40 % or the full accent
        bool rim, glow;
        // False for the switch that is off but emphasised: the glow adds to the track's alpha
        // there, so that row's trackAlpha and rim are not compared.
        bool bareTrack; // the glow of a faint track shows through it
    };
    const Case cases[] = {
        {false, false, 41, true, false, true},
        {true, false, 102, false, false, true},
        {true, true, 255, false, true, true},
        {false, true, 41, true, true, false},
    };
    // At 8 pixels a point the image is (17 + 12) × 8 = 232 by (10.5 + 12) × 8 = 180 pixels, enough
    // to sample a thin rim.
    constexpr double zoom = 8, margin = 6; // points of room round the switch for its glow
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << ", emphasised " << c.emphasized);
        QImage image = blank(static_cast<int>((17 + 2 * margin) * zoom), static_cast<int>((10.5 + 2 * margin) * zoom));
        {
            QPainter painter(&image);
            painter.scale(zoom, zoom);
            IllustrationDetailPane::drawToggle(painter, QPointF(margin, margin), c.on, c.emphasized);
        }
        // Takes a point measured from the switch's own top-left corner; negative values reach into
        // the margin. (8.5, -2) becomes pixel (116, 32).
        const auto at = [&](double x, double y) { return image.pixel(QPointF((margin + x) * zoom, (margin + y) * zoom).toPoint()); };
        // The knob (8.5 across, 1 from the end) at the trailing end when on, else the leading end.
        const double knobX = c.on ? 17 - 1 - 4.25 : 1 + 4.25;
        // The knob covers x 7.5 to 16 when on and 1 to 9.5 when off, so 3 and 14 both miss it.
        const double trackX = c.on ? 3 : 14; // the bare track at the other end
        EXPECT_GE(qRed(at(knobX, 5.25)), 250);
        EXPECT_EQ(qAlpha(at(knobX, 5.25)), 255);
        if (c.bareTrack) {
            EXPECT_NEAR(qAlpha(at(trackX, 5.25)), c.trackAlpha, 3);
            // The rim: a brighter band just inside the top edge where the track is bare.
            const double bareX = c.on ? 6.5 : 10.5;
            // 0.35 down is pixel row 51, three rows under the track's top at row 48; 2 down is row
            // 64, past the rim. Both are taken one point from the knob's side.
            const int edge = qAlpha(at(bareX, 0.35)), inner = qAlpha(at(bareX, 2));
            if (c.rim) {
                EXPECT_GT(edge, inner + 10);
            } else {
                EXPECT_NEAR(edge, inner, 3);
            }
        }
        if (c.on) {
            EXPECT_GT(qBlue(at(trackX, 5.25)), qRed(at(trackX, 5.25)) + 40) << "the accent";
        }
        // The glow, 2 points above the track: cast by what the switch shows, so faint under a
        // faint track.
        const QRgb above = at(8.5, -2);
        if (c.glow) {
            // The full accent must cast a plain glow, over 30; the faint track's need merely be
            // present, over 3.
            EXPECT_GT(qAlpha(above), c.bareTrack ? 30 : 3);
            EXPECT_GT(qBlue(above), qRed(above));
        } else {
            EXPECT_EQ(qAlpha(above), 0);
        }
    }
}

TEST(IllustrationPiecesTest, ShadowFallsBelowThePieceAndScalesWithThePainter)
{
    // The same design points are checked at both scales, so a blur or an offset measured in device
    // pixels instead of the painter's units would fail at 2.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        QImage image = blank(static_cast<int>(100 * scale), static_cast<int>(100 * scale));
        {
            QPainter painter(&image);
            painter.scale(scale, scale);
            // These bounds are the piece alone. The shadow expected at y 55 lies outside them, so
            // the layer must not cut it off there.
            IllustrationLayer layer(painter, QRectF(40, 30, 20, 20));
            layer.painter().fillRect(QRectF(40, 30, 20, 20), Qt::white);
            layer.addShadow({Qt::black, 8, 0, 10});
            layer.composite();
        }
        const auto at = [&](double x, double y) { return image.pixel(QPointF(x * scale, y * scale).toPoint()); };
        EXPECT_EQ(at(50, 40), qRgb(255, 255, 255)) << "the piece lies over its shadow";
        // Ten points lower than the piece, the shadow spans y 40 to 60: 55 is well inside it, 27
        // is 13 above its top, and x 63 is 3 past its side.
        const int below = qAlpha(at(50, 55)), above = qAlpha(at(50, 27)), beside = qAlpha(at(63, 45));
        EXPECT_GT(below, 150);
        EXPECT_EQ(qRed(at(50, 55)), 0) << "black";
        EXPECT_LT(above, below / 4);
        EXPECT_GT(beside, 20) << "soft at the sides";
        EXPECT_LT(beside, below);
        EXPECT_EQ(qAlpha(at(50, 85)), 0) << "nothing past the blur's reach";
    }
}

TEST(IllustrationPiecesTest, BlurKeepsSolidAreasAndSpreadsEdgesEvenly)
{
    QImage image = blank(200, 100);
    {
        QPainter painter(&image);
        IllustrationLayer layer(painter, QRectF(0, 0, 200, 100));
        layer.painter().fillRect(QRectF(50, 0, 100, 100), Qt::black);
        layer.blur(8); // a spread of about 4 either side of each edge
        layer.composite();
    }
    // The middle is 50 pixels from either side edge, beyond the blur's reach, so it must stay
    // opaque.
    EXPECT_NEAR(qAlpha(image.pixel(100, 50)), 255, 1);
    EXPECT_NEAR(qAlpha(image.pixel(50, 50)), 128, 14) << "half way up at the edge";
    // Columns 50 and 149 are the first and last the bar covers, and 45 and 154 lie five further
    // out. Exact equality catches a blur that shifts the picture even by one pixel.
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), qAlpha(image.pixel(149, 50))) << "both edges alike";
    EXPECT_EQ(qAlpha(image.pixel(45, 50)), qAlpha(image.pixel(154, 50)));
    EXPECT_EQ(qAlpha(image.pixel(35, 50)), 0);
}

TEST(IllustrationPiecesTest, LayerClipsWithSmoothEdgesAndFadesAsOnePiece)
{
    QImage image = blank(40, 40);
    {
        QPainter painter(&image);
        IllustrationLayer layer(painter, QRectF(0, 0, 40, 40));
        QPainter& p = layer.painter();
        p.fillRect(QRectF(0, 0, 40, 40), Qt::red);
        p.fillRect(QRectF(10, 10, 20, 20), Qt::blue); // over the red: hides it in the piece
        QPainterPath circle;
        circle.addEllipse(QPointF(20, 20), 17.5, 17.5);
        // The clip is set after both fills and must still cut them, so it acts on what the layer
        // already holds.
        layer.clipTo(circle);
        layer.composite(0.5);
    }
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "outside the clip";
    EXPECT_NEAR(qAlpha(image.pixel(20, 20)), 128, 1);
    EXPECT_EQ(qRed(image.pixel(20, 20)), 0) << "the red under the blue does not show through";
    // The circle ends at y 20 + 17.5 = 37.5, halfway through row 37. With the 0.5 fade the alpha
    // should fall between the two values a hard edge would give, 0 and 128.
    const int rim = qAlpha(image.pixel(20, 37)); // the circle's edge halves this pixel
    EXPECT_GT(rim, 0);
    EXPECT_LT(rim, 128);
}

TEST(IllustrationPiecesTest, WrappedTextStopsAtItsLineLimitWithItsFullHeight)
{
    const IllustrationText text(8, QFont::Normal);
    const double line = text.lineHeight();
    const QString sentence = QStringLiteral("Allow the applications below to record the content of your screen. ");
    // A null painter measures without drawing. One line costs its height alone: the 1.5 of spacing
    // goes between lines, so two lines make 2 × line + 1.5 and an empty text makes 0.
    EXPECT_DOUBLE_EQ(text.drawWrapped(nullptr, QStringLiteral("Short"), {}, 320, 2, 1.5, {}), line);
    EXPECT_DOUBLE_EQ(text.drawWrapped(nullptr, sentence.repeated(10), {}, 320, 2, 1.5, {}), 2 * line + 1.5);
    EXPECT_DOUBLE_EQ(text.drawWrapped(nullptr, QString(), {}, 320, 2, 1.5, {}), 0);
    EXPECT_NEAR(text.width(QStringLiteral("Search")) * 2, IllustrationText(16, QFont::Normal).width(QStringLiteral("Search")),
                0.5)
        << "metrics in design points, growing with the size";
}

TEST(IllustrationPiecesTest, DescriptionSitsBetweenTheHeaderAndTheListAtItsFullHeight)
{
    const IllustrationDetailPane::Layout layout = IllustrationDetailPane::layout();
    const double line = IllustrationText(8, QFont::Normal).lineHeight();
    EXPECT_DOUBLE_EQ(layout.descriptionTop, 8 + 20 + 9);
    EXPECT_GE(layout.descriptionHeight, line);
    // The same formula as for wrapped text at two lines, so the description may take one line or
    // two but no more.
    EXPECT_LE(layout.descriptionHeight, 2 * line + 1.5);
    EXPECT_DOUBLE_EQ(layout.list.top(), layout.descriptionTop + layout.descriptionHeight + 10);
    EXPECT_DOUBLE_EQ(layout.list.height(), 3 * 32 + 2 * 0.8 + 18);
    // One row of 32 and one gap of 0.8 down, which makes this the second of the three rows in the
    // list's height.
    EXPECT_DOUBLE_EQ(layout.morvexRow.top(), layout.list.top() + 32.8);
    EXPECT_DOUBLE_EQ(layout.morvexSwitch.right(), 350 - 14 - 9);
    EXPECT_DOUBLE_EQ(layout.morvexSwitch.center().y(), layout.morvexRow.center().y());
}

} // namespace
