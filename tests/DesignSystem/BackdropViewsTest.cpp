/*
 * Paints the backdrop and the corner brackets into images and checks single pixels against
 * computed places and colours. The backdrop is grabbed whole, background included, while the
 * brackets are rendered onto a transparent image so that alpha alone tells ink from nothing. The
 * bracket path is also compared point by point.
 */
#include "DesignSystem/CornerBrackets.h"
#include "DesignSystem/MorvexBackdrop.h"
#include "DesignSystem/Starfield.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Grabbing paints the widget without showing it. The fixed 32-bit format makes whole images
// comparable and pixels readable in the same way for each caller.
QImage render(QWidget& view, QSize size)
{
    view.resize(size);
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Compares channel by channel with a small tolerance, because gradients and blending round; alpha
// is not compared.
void expectNear(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << actual.name().toStdString();
}

int brightness(const QColor& c) { return c.red() + c.green() + c.blue(); }

TEST(MorvexBackdrop, GradientCornersAndTheVioletGlow)
{
    // The glow's centre is given in fractions of the size: 0.3 · 1600 and 0.4 · 1200 both make
    // 480. The nearer corner is then about 677 points away, outside the glow.
    MorvexBackdrop backdrop(QPointF(0.3, 0.4));
    // Large enough that both corners lie beyond the glow's 580-point reach.
    const QImage image = render(backdrop, QSize(1600, 1200));
    expectNear(image.pixelColor(1, 1), QColor("#191641"));
    expectNear(image.pixelColor(1598, 1198), QColor("#27175A"));
    // At the glow's centre: a third of the way down the diagonal, under 26 % violet.
    expectNear(image.pixelColor(480, 480), QColor(43, 27, 85));
    EXPECT_GT(image.pixelColor(480, 480).blue(), image.pixelColor(1, 1).blue() + 15);
}

TEST(MorvexBackdrop, StarsKeepTheirPlacesAndSizesAcrossBackdrops)
{
    MorvexBackdrop one(QPointF(0.3, 0.4)), two(QPointF(0.3, 0.4)), wide(QPointF(0.3, 0.4));
    const QImage first = render(one, QSize(400, 300));
    EXPECT_EQ(render(two, QSize(400, 300)), first);

    // The brightest star: its centre lies at (x·W + r, y·H + r).
    const Starfield::Star star = Starfield::stars(MorvexBackdrop::starCount)[26];
    // At twice the width the star's x doubles while its radius stays, so the same formula must
    // find it in both images.
    const QImage doubled = render(wide, QSize(800, 300));
    const struct {
        const QImage* image;
        int width;
    } cases[] = {{&first, 400}, {&doubled, 800}};
    for (const auto& c : cases) {
        const QPoint centre(int(star.x * c.width + star.r), int(star.y * 300 + star.r));
        // A few pixels beyond the radius lies plain background. The margin of 60 is a sum over
        // three channels, about 20 for each.
        const QPoint beside = centre + QPoint(int(star.r) + 4, 0);
        EXPECT_GT(brightness(c.image->pixelColor(centre)), brightness(c.image->pixelColor(beside)) + 60) << c.width;
    }
}

TEST(CornerBrackets, FourOpenCornersInsetFromTheEdges)
{
    const QColor red(255, 0, 0);
    // With a length of 10 and an inset of 5 the left arms span 5 to 15. In the view 24 wide the
    // right arms span 9 to 19, so x = 12 lies in both and must stay inked.
    const struct {
        const char* name;
        QSize size;
        QPoint point;
        bool inked;
    } cases[] = {
        {"top-left corner", {100, 80}, {5, 5}, true},
        {"down the top-left arm", {100, 80}, {5, 13}, true},
        {"past the top-left arm", {100, 80}, {5, 20}, false},
        {"middle of the top edge", {100, 80}, {50, 5}, false},
        {"bottom-right corner", {100, 80}, {94, 74}, true},
        {"along the bottom-right arm", {100, 80}, {87, 74}, true},
        {"top-right arm", {100, 80}, {94, 12}, true},
        {"outside the inset", {100, 80}, {2, 2}, false},
        {"overlapping arms of a narrow view", {24, 80}, {12, 5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CornerBrackets brackets(10, 5, red);
        brackets.setAttribute(Qt::WA_TranslucentBackground);
        QImage image(c.size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        brackets.resize(c.size);
        // Without the flag for the window background nothing is painted but the brackets, so
        // untouched pixels keep alpha 0.
        brackets.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor pixel = image.pixelColor(c.point);
        if (c.inked) {
            // A threshold instead of full alpha allows for pixels the stroke covers only partly.
            EXPECT_GT(pixel.alpha(), 100);
            EXPECT_EQ(pixel.red(), 255);
        } else {
            EXPECT_EQ(pixel.alpha(), 0);
        }
    }
}

TEST(CornerBrackets, PathHasFourStrokesOfTwoArms)
{
    const QPainterPath path = CornerBrackets::path(100, 80, 10, 5);
    ASSERT_EQ(path.elementCount(), 12);
    // Each corner takes three points, arm end, corner and arm end, with the corners in the order
    // top left, top right, bottom left, bottom right. Every third element must be a move, or
    // neighbouring corners would be joined by a line.
    const QPointF expected[] = {{5, 15}, {5, 5}, {15, 5}, {85, 5}, {95, 5}, {95, 15},
                                {5, 65}, {5, 75}, {15, 75}, {85, 75}, {95, 75}, {95, 65}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]) << i;
        EXPECT_EQ(path.elementAt(i).isMoveTo(), i % 3 == 0) << i;
    }
}

} // namespace
