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

TEST(GlyphsTest, EveryToastSymbolDrawsWithinItsSize)
{
    for (const char* name : {"xmark", "checkmark", "text.viewfinder", "clock.arrow.circlepath",
                             "exclamationmark.triangle.fill", "doc.on.clipboard", "doc.on.clipboard.fill", "qrcode",
                             "folder", "timer"}) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(Glyphs::contains(symbol)) << name;
        bool outside = false;
        const double share = inkShare(symbol, 36, QFont::DemiBold, &outside);
        EXPECT_GT(share, 0.05) << name;
        EXPECT_LT(share, 0.9) << name;
        EXPECT_FALSE(outside) << name << " reaches past its point size";
    }
}

TEST(GlyphsTest, EveryMenuAndHelpSymbolDrawsWithinItsSize)
{
    for (const char* name : {"rectangle.dashed", "display", "macwindow", "arrow.counterclockwise",
                             "arrow.uturn.backward", "gearshape", "xmark.square", "questionmark.circle"}) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(Glyphs::contains(symbol)) << name;
        bool outside = false;
        const double share = inkShare(symbol, 36, QFont::DemiBold, &outside);
        EXPECT_GT(share, 0.05) << name;
        EXPECT_LT(share, 0.9) << name;
        EXPECT_FALSE(outside) << name << " reaches past its point size";
    }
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
