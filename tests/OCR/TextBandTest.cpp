#include "OCR/TextBand.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

using OCR::ScreenTextImage;
using OCR::TextBand;

namespace {

constexpr int kPad = 24;

// A prepared image of `count` bars `height` rows high standing in for text lines, `gap` rows apart.
ScreenTextImage bars(int count, int height, int gap)
{
    ScreenTextImage prepared;
    prepared.padding = kPad;
    prepared.grey = QImage(300, 2 * kPad + count * height + (count - 1) * gap, QImage::Format_Grayscale8);
    prepared.grey.fill(QColor(250, 250, 250));
    QPainter painter(&prepared.grey);
    for (int i = 0; i < count; ++i)
        painter.fillRect(20 + i % 3, kPad + i * (height + gap), 200, height, QColor(20, 20, 20));
    return prepared;
}

bool blankRow(const QImage& grey, int y)
{
    const uchar* row = grey.constScanLine(y);
    return std::all_of(row, row + grey.width(), [&](uchar level) { return level == grey.constScanLine(0)[0]; });
}

// Ink rows of each band's own image.
std::vector<int> inkRowsOf(const std::vector<TextBand>& bands)
{
    std::vector<int> counts;
    for (const TextBand& band : bands) {
        int ink = 0;
        for (int y = 0; y < band.image.grey.height(); ++y)
            ink += blankRow(band.image.grey, y) ? 0 : 1;
        counts.push_back(ink);
    }
    return counts;
}

} // namespace

TEST(TextBand, BandsCutBetweenLinesHoldEveryRowOnceWhereItWas)
{
    const ScreenTextImage prepared = bars(12, 10, 10);
    const std::vector<TextBand> bands = TextBand::cut(prepared, 4, 20);
    ASSERT_EQ(bands.size(), 4u);
    int inkSeen = 0;
    for (const TextBand& band : bands) {
        const QImage& grey = band.image.grey;
        EXPECT_EQ(band.image.scale, prepared.scale);
        EXPECT_EQ(grey.width(), prepared.grey.width());
        // Framed by background, and every row as it stands in the prepared image.
        EXPECT_TRUE(blankRow(grey, 0));
        EXPECT_TRUE(blankRow(grey, grey.height() - 1));
        for (int y = 0; y < grey.height(); ++y) {
            if (blankRow(grey, y))
                continue;
            ++inkSeen;
            const int at = y + band.shift;
            ASSERT_TRUE(at >= 0 && at < prepared.grey.height());
            EXPECT_EQ(0, std::memcmp(grey.constScanLine(y), prepared.grey.constScanLine(at), std::size_t(grey.width())))
                << "row " << y << " of a band";
        }
    }
    EXPECT_EQ(inkSeen, 12 * 10);
    // Three lines each.
    EXPECT_EQ(inkRowsOf(bands), (std::vector<int>{30, 30, 30, 30}));
    EXPECT_EQ(bands[1].toPrepared(QRect(20, 50, 100, 10)), QRect(20, 50 + bands[1].shift, 100, 10));
}

TEST(TextBand, TooFewLinesOrNoGapLeaveTheWholeImage)
{
    struct Case {
        const char* name;
        ScreenTextImage prepared;
        int most;
        int fewestInkRows;
    };
    const Case cases[] = {
        {"one band asked for", bars(12, 10, 10), 1, 20},
        {"lines too few for two bands", bars(3, 10, 10), 4, 20},
        {"lines touching each other", bars(8, 10, 0), 4, 20},
        {"blank image", bars(0, 10, 10), 4, 20},
    };
    for (const Case& c : cases) {
        const std::vector<TextBand> bands = TextBand::cut(c.prepared, c.most, c.fewestInkRows);
        ASSERT_EQ(bands.size(), 1u) << c.name;
        EXPECT_EQ(bands[0].shift, 0) << c.name;
        EXPECT_EQ(bands[0].image.grey, c.prepared.grey) << c.name;
    }
}

TEST(TextBand, UnevenLinesShareTheInkEvenly)
{
    // Five lines, the first three tall: the cut falls after the second, not in the middle row.
    ScreenTextImage prepared;
    prepared.padding = kPad;
    prepared.grey = QImage(200, 2 * kPad + 3 * 40 + 2 * 10 + 4 * 10, QImage::Format_Grayscale8);
    prepared.grey.fill(QColor(255, 255, 255));
    QPainter painter(&prepared.grey);
    int y = kPad;
    for (const int height : {40, 40, 40, 10, 10}) {
        painter.fillRect(10, y, 150, height, QColor(0, 0, 0));
        y += height + 10;
    }
    painter.end();
    const std::vector<TextBand> bands = TextBand::cut(prepared, 2, 20);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(inkRowsOf(bands), (std::vector<int>{80, 60}));
}

TEST(TextBand, BandsShareTheLengthOfTextNotItsRows)
{
    // Eight lines of one height: two long ones, then six a quarter as long. Cut by rows it would
    // be four and four, the first band holding nearly all the text to read.
    ScreenTextImage prepared;
    prepared.padding = kPad;
    prepared.grey = QImage(500, 2 * kPad + 8 * 10 + 7 * 10, QImage::Format_Grayscale8);
    prepared.grey.fill(QColor(255, 255, 255));
    QPainter painter(&prepared.grey);
    for (int i = 0; i < 8; ++i)
        painter.fillRect(10, kPad + i * 20, i < 2 ? 400 : 100, 10, QColor(0, 0, 0));
    painter.end();
    const std::vector<TextBand> bands = TextBand::cut(prepared, 2, 20);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(inkRowsOf(bands), (std::vector<int>{20, 60}));
}
