#include "DesignSystem/Glyphs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Share of the pixels the glyph inks in a square of its point size.
double inkShare(const QString& name, double pointSize, QFont::Weight weight, bool* outside = nullptr)
{
    const int side = 64;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Glyphs::draw(painter, name, QPointF(side / 2.0, side / 2.0), pointSize, weight, Qt::black);
    }
    int inked = 0;
    const QRectF box(side / 2.0 - pointSize / 2 - 1, side / 2.0 - pointSize / 2 - 1, pointSize + 2, pointSize + 2);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (qAlpha(image.pixel(x, y)) < 128)
                continue;
            ++inked;
            if (outside && !box.contains(QPointF(x + 0.5, y + 0.5)))
                *outside = true;
        }
    }
    return inked / (pointSize * pointSize);
}

// Each glyph is known, inks a fair share of its square and stays inside it.
void expectEachDrawsWithinItsSize(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(Glyphs::contains(symbol)) << name;
        bool outside = false;
        const double share = inkShare(symbol, 36, QFont::DemiBold, &outside);
        EXPECT_GT(share, 0.05) << name;
        EXPECT_LT(share, 0.9) << name;
        EXPECT_FALSE(outside) << name << " reaches past its point size";
    }
}

// The glyph's alpha at a point of its 21-unit grid, drawn at 84 points on a 100 × 100 image.
int alphaOnGrid(const char* name, QPointF onGrid)
{
    constexpr double size = 84, grid = 21;
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Glyphs::draw(painter, QString::fromLatin1(name), QPointF(50, 50), size, QFont::DemiBold, Qt::black);
    }
    return qAlpha(image.pixel((QPointF(50, 50) + onGrid * (size / grid)).toPoint()));
}

TEST(GlyphsTest, EveryToastSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"xmark", "checkmark", "text.viewfinder", "clock.arrow.circlepath",
                                  "exclamationmark.triangle.fill", "doc.on.clipboard", "doc.on.clipboard.fill", "qrcode",
                                  "folder", "timer"});
}

TEST(GlyphsTest, EveryMenuAndHelpSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"rectangle.dashed", "display", "macwindow", "arrow.counterclockwise",
                                  "arrow.uturn.backward", "gearshape", "xmark.square", "questionmark.circle"});
}

TEST(GlyphsTest, EverySettingsPictureSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"magnifyingglass", "chevron.left", "chevron.right", "plus", "minus",
                                  "bell.badge.fill", "speaker.wave.3.fill", "moon.fill", "hourglass", "lock.fill",
                                  "hand.raised.fill", "touchid"});
}

TEST(GlyphsTest, EverySettingsWindowSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"camera.viewfinder", "paintpalette", "keyboard", "arrow.down.app",
                                  "checkmark.circle.fill", "info.circle.fill"});
}

TEST(GlyphsTest, EveryCardSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"pencil", "pin.fill", "snowflake", "chevron.up", "chevron.down"});
}

TEST(GlyphsTest, EveryHistoryStripSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"clock", "pause.circle", "ellipsis", "clock.badge.xmark", "trash", "doc.on.doc",
                                  "pencil.tip.crop.circle", "checkmark.circle", "square.and.arrow.down", "pin"});
}

TEST(GlyphsTest, EveryCardMenuSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"pencil", "pin", "rotate.left", "rotate.right"});
}

TEST(GlyphsTest, EveryCanvasCursorSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"highlighter", "eraser.line.dashed"});
}

TEST(GlyphsTest, EveryFirstRunSymbolDrawsWithinItsSize)
{
    expectEachDrawsWithinItsSize({"wand.and.stars", "viewfinder.rectangular", "arrow.up", "arrow.down", "wifi", "switch.2",
                                  "checkmark.circle.fill", "exclamationmark.circle.fill", "rectangle.dashed.badge.record"});
}

// The status marks are discs with their mark cut out: clear where the mark runs, solid beside it.
TEST(GlyphsTest, CircledMarksAreCutOutOfTheirDisc)
{
    struct Case {
        const char* name;
        QPointF mark;  // on the glyph's grid, on the mark's stroke
        QPointF solid; // inside the disc, off the mark
    };
    const Case cases[] = {
        {"checkmark.circle.fill", {-1.4, 4}, {0, -6}},
        {"exclamationmark.circle.fill", {0, -2}, {-5, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(alphaOnGrid(c.name, c.mark), 0) << c.name;
        EXPECT_EQ(alphaOnGrid(c.name, c.solid), 255) << c.name;
    }
}

// Filled glyphs built of overlapping parts stay solid where the parts meet (an odd-even fill of
// the raw parts would cut a hole there).
TEST(GlyphsTest, FilledGlyphsHaveNoHolesWhereTheirPartsMeet)
{
    struct Case {
        const char* name;
        QPointF inside; // on the glyph's grid, where two parts overlap
    };
    const Case cases[] = {
        {"hand.raised.fill", {-4.1, -1}},  // first finger into the palm
        {"hand.raised.fill", {-5.2, 3.8}}, // thumb into the palm
        {"lock.fill", {-4.5, -1.2}},       // shackle into the body
        {"pin.fill", {0, 0.75}},           // the pin's body into its base
    };
    for (const Case& c : cases)
        EXPECT_EQ(alphaOnGrid(c.name, c.inside), 255) << c.name << " at " << c.inside.x() << ", " << c.inside.y();
}

TEST(GlyphsTest, HeavierWeightInksMore)
{
    EXPECT_GT(inkShare(QStringLiteral("xmark"), 36, QFont::Bold), inkShare(QStringLiteral("xmark"), 36, QFont::Light));
}

TEST(GlyphsTest, UnknownNameDrawsNothing)
{
    EXPECT_FALSE(Glyphs::contains(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(Glyphs::outline(QStringLiteral("no.such.symbol"), 18, QFont::Normal).isEmpty());
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_FALSE(Glyphs::draw(painter, QStringLiteral("no.such.symbol"), QPointF(4, 4), 8, QFont::Normal, Qt::black));
}

} // namespace
