/*
 * Builds grey test images from flat fills and bars of ink and checks which rectangles
 * TextPart::find returns for reading. The images go from a small snippet, through a window on a
 * desktop of another level, to a large sheet with scattered text. The second argument of find is
 * the most pixels one part may hold, and an image without contrast must give no part at all.
 */
#include "OCR/TextPart.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace OCR;

namespace {

// Bars of ink, a line of text each, in `block` of a grey image of `background`.
void writeLines(QImage& grey, const QRect& block, int ink)
{
    QPainter painter(&grey);
    // A bar is drawn only if its 8 rows end by the block's last row. A block 12 high at y 8 has
    // bottom 19, so it gets one bar in rows 8 to 15; a second at 28 no longer fits.
    for (int y = block.top(); y + 8 <= block.bottom(); y += 20)
        painter.fillRect(QRect(block.left(), y, block.width(), 8), QColor(ink, ink, ink));
}

QImage greyImage(QSize size, int background)
{
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(QColor(background, background, background));
    return grey;
}

} // namespace

TEST(TextPart, ASnippetOnItsOwnBackgroundIsReadWhole)
{
    QImage grey = greyImage(QSize(400, 200), 255);
    writeLines(grey, QRect(20, 20, 300, 160), 30);
    EXPECT_EQ(TextPart::find(grey, 1 << 20), std::vector<QRect>{grey.rect()});
}

// The desktop's own level around a window is cut off: read with it, the window's text was lost.
TEST(TextPart, AWindowOnADarkDesktopIsReadWithoutTheDesktop)
{
    for (const int desktop : {0, 90}) {
        SCOPED_TRACE(desktop);
        QImage grey = greyImage(QSize(1280, 800), desktop);
        const QRect window(100, 56, 1080, 688);
        // The temporary painter ends with this statement. That matters because writeLines opens
        // its own painter on the same image, and Qt allows one active painter per device.
        QPainter(&grey).fillRect(window, QColor(246, 246, 246));
        writeLines(grey, QRect(140, 96, 600, 500), 30);
        // The whole picture has 1,024,000 pixels and would fit the limit of 1,048,576, so it is
        // the desktop's level, not the size, that must cause the cut.
        EXPECT_EQ(TextPart::find(grey, 1 << 20), std::vector<QRect>{window});
    }
}

TEST(TextPart, ALargeImageIsCutBetweenItsTextsAndItsEmptyPartsLeftOut)
{
    QImage grey = greyImage(QSize(4000, 2400), 240);
    const QRect menu(0, 0, 4000, 24);
    QPainter(&grey).fillRect(menu, QColor(30, 30, 30));
    // Light ink on a dark strip, the reverse of the two blocks below, so text must be found
    // whichever of ink and background is darker.
    writeLines(grey, QRect(20, 8, 300, 12), 250);
    const QRect first(200, 300, 800, 400), second(2600, 1800, 900, 300);
    writeLines(grey, first, 20);
    writeLines(grey, second, 20);
    const qint64 most = 1 << 20;
    const std::vector<QRect> parts = TextPart::find(grey, most);
    ASSERT_FALSE(parts.empty());
    qint64 read = 0;
    for (const QRect& part : parts) {
        EXPECT_LE(qint64(part.width()) * part.height(), most);
        read += qint64(part.width()) * part.height();
    }
    // A quarter of the image is 2,400,000 pixels, room for two parts of full size but not three.
    EXPECT_LT(read, qint64(grey.width()) * grey.height() / 4) << "the empty parts are read";
    for (const QRect& text : {QRect(20, 8, 300, 8), first, second}) {
        EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const QRect& p) { return p.contains(text); }))
            << text.x() << "," << text.y() << " is in no part whole";
    }
}

TEST(TextPart, AnImageOfOneLevelHasNoPart)
{
    EXPECT_TRUE(TextPart::find(greyImage(QSize(900, 700), 120), 1 << 20).empty());
    EXPECT_TRUE(TextPart::find(QImage(), 1 << 20).empty());
}
