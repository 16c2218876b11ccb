/*
 * Tests the corrections working together through LineCorrections::apply, on lines that can hold
 * several kinds of mistake at once: curly quotes, lost underscores, stray spaces and missing
 * slashes. Lines already read correctly must pass through unchanged, as must a line without words
 * and words over a blank image.
 */
#include "OCR/Corrections/LineCorrections.h"

#include "QStringPrinter.h"
#include "RenderedLine.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace OCR;
using namespace TestFonts;

// The recogniser's own mistakes on screen text, put right together.
TEST(LineCorrections, PutsRightWhatTheImageShows)
{
    // The third row needs several repairs in one line: the space inside "::" goes, the one in
    // "unique ptr" becomes an underscore, and "_init__" gains its second leading underscore.
    const std::vector<CorrectionCase> mistakes = {
        {dejaVuMono, 12, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m “Fix the ‘kim’ case”",
         "git commit -m \"Fix the 'kim' case\""},
        {dejaVuMono, 10, true, "report_2026-11.pdf", "report _2026-11.pdf", "report_2026-11.pdf"},
        {liberationMono, 12, false, "std::unique_ptr<QImage> __init__ self._cache",
         "std: :unique ptr<QImage> _init__ self. cache", "std::unique_ptr<QImage> __init__ self._cache"},
        {notoMono, 11, false, "C:\\Users\\kim\\setup_log.txt", "C:\\Users\\kim\\setup log. txt",
         "C:\\Users\\kim\\setup_log.txt"},
        {dejaVuSans, 14, false, "/home/ana/tax_returns/2024_final.xlsx", "/home/ana/tax returns/2024 final.xlsx",
         "/home/ana/tax_returns/2024_final.xlsx"},
    };
    expectCorrections(mistakes, LineCorrections::apply);

    // The same lines read right stay right.
    std::vector<CorrectionCase> right = mistakes;
    // The expected text equals the text drawn in each row, so replacing the text read is enough to
    // turn a mistake into a correct reading.
    for (CorrectionCase& c : right)
        c.read = c.shown;
    expectCorrections(right, LineCorrections::apply);
}

TEST(LineCorrections, BlankImageOrNoWordsChangeNothing)
{
    // Has a box but no words, so the corrections must cope with an empty list of words.
    ReadLine empty;
    empty.box = QRect(10, 10, 100, 20);
    QImage blank(200, 60, QImage::Format_Grayscale8);
    blank.fill(255);
    LineCorrections::apply(empty, blank);
    EXPECT_TRUE(empty.words.empty());

    ReadLine words;
    words.box = QRect(10, 10, 100, 20);
    // The curly quote would be a candidate for straightening, as in the first test, but without
    // ink to support a change it has to stay.
    words.words.push_back({{{QStringLiteral("‘"), QRect(10, 10, 4, 6)}, {QStringLiteral("a"), QRect(16, 14, 8, 16)}}, 0.5f});
    LineCorrections::apply(words, blank);
    EXPECT_EQ(words.text(), QStringLiteral("‘a"));
}

TEST(LineCorrections, SlashesUnderTheBoxOfTheColonReadComeBack)
{
    // "https://" read as "https:", the colon handed the ink of the slashes beside it too.
    for (const auto& [font, size, dark] : {std::tuple{liberationSans, 12, false}, std::tuple{dejaVuSans, 10, true}}) {
        const RenderedLine rendered(QStringLiteral("https://example.org"), QString::fromLatin1(font), size, dark);
        ASSERT_TRUE(rendered.isValid()) << "font missing: " << font;
        const std::vector<ReadLine::Symbol> shown = rendered.read(QStringLiteral("https://example.org")).words.front().symbols;
        ReadLine line = rendered.read(QStringLiteral("https:example.org"));
        // Index 5 is the colon in the shortened text too. Its box now also covers both slashes, so
        // their ink lies under a symbol that was read and must still be recognised as missing
        // text.
        line.words.front().symbols[5].box = shown[5].box.united(shown[6].box).united(shown[7].box);
        LineCorrections::apply(line, rendered.grey());
        EXPECT_EQ(line.text(), QStringLiteral("https://example.org")) << font << " " << size << " px";
    }
}
