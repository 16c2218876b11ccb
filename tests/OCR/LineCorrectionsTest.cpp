#include "OCR/LineCorrections.h"

#include "QStringPrinter.h"
#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;

// The recogniser's own mistakes on screen text, put right together.
TEST(LineCorrections, PutsRightWhatTheImageShows)
{
    struct Case {
        const char* font;
        int size;
        bool dark;
        const char* shown;
        const char* read;
    };
    const Case cases[] = {
        {"dejavu/DejaVuSansMono.ttf", 12, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m “Fix the ‘kim’ case”"},
        {"dejavu/DejaVuSansMono.ttf", 10, true, "report_2026-11.pdf", "report _2026-11.pdf"},
        {"liberation2/LiberationMono-Regular.ttf", 12, false, "std::unique_ptr<QImage> __init__ self._cache",
         "std: :unique ptr<QImage> _init__ self. cache"},
        {"noto/NotoMono-Regular.ttf", 11, false, "C:\\Users\\kim\\setup_log.txt", "C:\\Users\\kim\\setup log. txt"},
        {"dejavu/DejaVuSans.ttf", 14, false, "/home/ana/tax_returns/2024_final.xlsx", "/home/ana/tax returns/2024 final.xlsx"},
    };
    for (const Case& c : cases) {
        const RenderedLine rendered(QString::fromUtf8(c.shown), QString::fromLatin1(c.font), c.size, c.dark);
        ASSERT_TRUE(rendered.isValid()) << c.font;
        ReadLine line = rendered.read(QString::fromUtf8(c.read));
        LineCorrections::apply(line, rendered.grey());
        EXPECT_EQ(line.text(), QString::fromUtf8(c.shown)) << c.font << " " << c.size << " px: " << c.read;

        ReadLine right = rendered.read(QString::fromUtf8(c.shown));
        LineCorrections::apply(right, rendered.grey());
        EXPECT_EQ(right.text(), QString::fromUtf8(c.shown)) << c.font << " " << c.size << " px, read right";
    }
}

TEST(LineCorrections, BlankImageOrNoWordsChangeNothing)
{
    ReadLine empty;
    empty.box = QRect(10, 10, 100, 20);
    QImage blank(200, 60, QImage::Format_Grayscale8);
    blank.fill(255);
    LineCorrections::apply(empty, blank);
    EXPECT_TRUE(empty.words.empty());

    ReadLine words;
    words.box = QRect(10, 10, 100, 20);
    words.words.push_back({{{QStringLiteral("‘"), QRect(10, 10, 4, 6)}, {QStringLiteral("a"), QRect(16, 14, 8, 16)}}, 0.5f});
    LineCorrections::apply(words, blank);
    EXPECT_EQ(words.text(), QStringLiteral("‘a"));
}
