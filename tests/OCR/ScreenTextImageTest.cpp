/*
 * Checks how a capture is prepared for recognition: dark themes inverted, small text enlarged
 * within a pixel budget, a margin added, and boxes carried between two preparations of one image.
 * Solid bars take the place of text, so that line height, ink and background are known exactly and
 * the expected scale can be worked out by hand. Positions in the prepared image are source
 * positions times the scale, plus the padding.
 */
#include "OCR/ScreenTextImage.h"

#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

using OCR::ScreenTextImage;

namespace {

// Bars standing in for lines of text `lineHeight` high.
QImage lines(QColor background, QColor ink, int lineHeight, QSize size = QSize(300, 200))
{
    // The alpha channel matters here: it lets a transparent background reach prepare() as such.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    // Gaps are as high as the bars. With 30 px bars in 200 px, they start at y = 10, 70 and 130;
    // one at 190 would not fit.
    for (int y = 10; y + lineHeight < size.height(); y += lineHeight * 2)
        painter.fillRect(10, y, size.width() - 20, lineHeight, ink);
    return image;
}

} // namespace

TEST(ScreenTextImage, DarkBackgroundsAreInvertedToDarkOnLight)
{
    struct Case {
        const char* name;
        QColor background;
        QColor ink;
        bool inverted;
    };
    const Case cases[] = {
        {"light theme", Qt::white, QColor(0x20, 0x20, 0x20), false},
        {"dark theme", QColor(0x1e, 0x1e, 0x1e), QColor(0xe6, 0xe6, 0xe6), true},
        {"transparent reads as white", Qt::transparent, Qt::black, false},
    };
    for (const Case& c : cases) {
        const ScreenTextImage prepared = ScreenTextImage::prepare(lines(c.background, c.ink, 30));
        EXPECT_EQ(prepared.inverted, c.inverted) << c.name;
        ASSERT_EQ(prepared.grey.format(), QImage::Format_Grayscale8) << c.name;
        // Bars of 30 px are not enlarged, so offsets from the padding are source pixels: (2, 2)
        // lies outside the bars and (20, 20) inside the first.
        const int p = prepared.padding;
        EXPECT_GT(qGray(prepared.grey.pixel(p + 2, p + 2)), 200) << c.name;   // background light
        EXPECT_LT(qGray(prepared.grey.pixel(p + 20, p + 20)), 60) << c.name;  // ink dark
        // The margin is background, so text at the edge of a capture stays apart from it.
        EXPECT_GT(p, 0) << c.name;
        EXPECT_EQ(prepared.grey.pixel(0, 0), prepared.grey.pixel(p + 2, p + 2)) << c.name;
    }
}

TEST(ScreenTextImage, SmallTextIsEnlarged)
{
    EXPECT_NEAR(ScreenTextImage::estimatedLineHeight(lines(Qt::white, Qt::black, 8).convertToFormat(QImage::Format_Grayscale8), 255),
                8, 0.01);
    const ScreenTextImage small = ScreenTextImage::prepare(lines(Qt::white, Qt::black, 8));
    // Three times 300 by 200 gives the 900 by 600 below, before the margin on both sides.
    EXPECT_NEAR(small.scale, 3, 0.01);
    EXPECT_EQ(small.grey.size(), QSize(900, 600) + 2 * QSize(small.padding, small.padding));
    const ScreenTextImage large = ScreenTextImage::prepare(lines(Qt::white, Qt::black, 30));
    EXPECT_EQ(large.scale, 1);
    EXPECT_EQ(large.grey.size(), QSize(300, 200) + 2 * QSize(large.padding, large.padding));
    // No ink, nothing to measure: left as it is.
    QImage blank(100, 50, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(ScreenTextImage::prepare(blank).scale, 1);
}

TEST(ScreenTextImage, EnlargingStaysWithinThePixelBudget)
{
    // The source already has 10 million pixels, and enlarging it 3 times would make 90 million. A
    // budget of 40 million leaves room for a factor of 2; the 1% allows for rounding.
    const ScreenTextImage prepared = ScreenTextImage::prepare(lines(Qt::white, Qt::black, 4, QSize(4000, 2500)));
    EXPECT_GT(prepared.scale, 1);
    const int margins = 2 * prepared.padding;
    EXPECT_LE(double(prepared.grey.width() - margins) * (prepared.grey.height() - margins), 40e6 * 1.01);
}

TEST(ScreenTextImage, BoxesMapBetweenTwoSizesOfOneImage)
{
    // One bar, 8 px high at (10, 10) of the source, prepared at two sizes.
    QImage source(120, 40, QImage::Format_RGB32);
    source.fill(Qt::white);
    QPainter(&source).fillRect(10, 10, 60, 8, Qt::black);
    const ScreenTextImage big = ScreenTextImage::prepare(source);
    // The second argument lowers the scale: 18 over the bar's 8 px is 2.25, where the default
    // gives 3.
    const ScreenTextImage small = ScreenTextImage::prepare(source, 18);
    ASSERT_NEAR(big.scale, 3, 0.01);
    ASSERT_NEAR(small.scale, 2.25, 0.01);
    const auto bar = [](const ScreenTextImage& p) {
        return QRect(QPoint(int(std::lround(10 * p.scale)) + p.padding, int(std::lround(10 * p.scale)) + p.padding),
                     QSize(int(std::lround(60 * p.scale)), int(std::lround(8 * p.scale))));
    };
    // The box mapped covers the same ink, to a pixel at each edge.
    const auto expectSame = [](const QRect& mapped, const QRect& bar) {
        // No ink may be cut off, and the box may grow by at most a pixel per side: a bar of 180 by
        // 24 may come back as 182 by 26 at most.
        EXPECT_TRUE(mapped.contains(bar)) << mapped.x() << "," << mapped.y() << " " << mapped.width() << "x" << mapped.height();
        EXPECT_TRUE(bar.adjusted(-1, -1, 1, 1).contains(mapped));
    };
    expectSame(small.mapTo(bar(small), big), bar(big));
    expectSame(big.mapTo(bar(big), small), bar(small));
    // Within one image there is nothing to round, so the box must come back exactly.
    EXPECT_EQ(big.mapTo(bar(big), big), bar(big));
    EXPECT_TRUE(big.mapTo(QRect(), small).isNull());
}
