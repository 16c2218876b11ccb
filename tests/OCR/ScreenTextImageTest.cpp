#include "OCR/ScreenTextImage.h"

#include <QPainter>

#include <gtest/gtest.h>

using OCR::ScreenTextImage;

namespace {

// Bars standing in for lines of text `lineHeight` high.
QImage lines(QColor background, QColor ink, int lineHeight, QSize size = QSize(300, 200))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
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
        EXPECT_GT(qGray(prepared.grey.pixel(2, 2)), 200) << c.name;   // background light
        EXPECT_LT(qGray(prepared.grey.pixel(20, 20)), 60) << c.name;  // ink dark
    }
}

TEST(ScreenTextImage, SmallTextIsEnlarged)
{
    EXPECT_NEAR(ScreenTextImage::estimatedLineHeight(lines(Qt::white, Qt::black, 8).convertToFormat(QImage::Format_Grayscale8), 255),
                8, 0.01);
    const ScreenTextImage small = ScreenTextImage::prepare(lines(Qt::white, Qt::black, 8));
    EXPECT_NEAR(small.scale, 3, 0.01);
    EXPECT_EQ(small.grey.size(), QSize(900, 600));
    const ScreenTextImage large = ScreenTextImage::prepare(lines(Qt::white, Qt::black, 30));
    EXPECT_EQ(large.scale, 1);
    EXPECT_EQ(large.grey.size(), QSize(300, 200));
    // No ink, nothing to measure: left as it is.
    QImage blank(100, 50, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(ScreenTextImage::prepare(blank).scale, 1);
}

TEST(ScreenTextImage, EnlargingStaysWithinThePixelBudget)
{
    const ScreenTextImage prepared = ScreenTextImage::prepare(lines(Qt::white, Qt::black, 4, QSize(4000, 2500)));
    EXPECT_GT(prepared.scale, 1);
    EXPECT_LE(double(prepared.grey.width()) * prepared.grey.height(), 40e6 * 1.01);
}
