/*
 * Tests the return of colons and semicolons that the recogniser dropped, on text rendered in
 * several fonts so that there is real ink to search. The first two tests pass the colons() helper
 * to expectCorrections, which needs a function of a line and its grey image. The third asks
 * ColonMarks::colons directly which marks it sees and counts them over all combinations of font,
 * size and colour.
 */
#include "OCR/Corrections/ColonMarks.h"
#include "OCR/Corrections/LineCorrections.h"
#include "OCR/Corrections/MonospaceSpacing.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

void colons(ReadLine& line, const QImage& grey)
{
    // The ink and the grid are both worked out from the line as it was read, before apply changes
    // its symbols.
    const LineInk ink = LineCorrections::inkAround(line, grey);
    const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
    // A line for which no grid is found passes no pitch, so apply has to manage with and without
    // one.
    ColonMarks::apply(line, ink, grid ? std::optional<double>(grid->pitch) : std::nullopt);
}

} // namespace

TEST(ColonMarks, DroppedColonsComeBackWhereTheirDotsAre)
{
    // Each row gives font, size, dark or light, the text drawn, the text as read and the text
    // wanted. In the third row one of the two colons was read, and just the other may be added.
    expectCorrections({
        // Beside a slash, beside the colon that was read, at a word's end, between digits.
        {liberationSans, 10, false, "http://localhost:8000", "http//localhost:8000", "http://localhost:8000"},
        {liberationSans, 10, true, "https://example.org", "https//example.org", "https://example.org"},
        {dejaVuSans, 11, false, "std::unique_ptr<QImage>", "std:unique_ptr<QImage>", "std::unique_ptr<QImage>"},
        {liberationSans, 11, true, "std::unique_ptr<QImage>", "stdunique_ptr<QImage>", "std::unique_ptr<QImage>"},
        {dejaVuMono, 12, false, "Keyboard shortcut: Ctrl", "Keyboard shortcut Ctrl", "Keyboard shortcut: Ctrl"},
        {liberationMono, 11, true, "key: value", "key value", "key: value"},
        {notoMono, 10, false, "MAC 00:1A:2B", "MAC 001A:2B", "MAC 00:1A:2B"},
        // A semicolon's comma is taller than its dot.
        {liberationSans, 14, false, "a = 1; b = 2", "a = 1 b = 2", "a = 1; b = 2"},
    }, colons);
}

TEST(ColonMarks, TextWithoutDroppedColonsStaysAsItIs)
{
    // The text read equals the text drawn, so a mark added anywhere is a failure.
    expectCorrections({
        {liberationSans, 10, false, "MAC 00:1A:2B:3C, at 12:30", "MAC 00:1A:2B:3C, at 12:30", "MAC 00:1A:2B:3C, at 12:30"},
        {liberationSans, 12, false, "count = 2; i++;", "count = 2; i++;", "count = 2; i++;"},
        // Dots over letters, on the baseline alone, and marks of two parts that are no colon.
        {dejaVuSans, 12, false, "naïve äöü i.e. j! ÷ = %", "naïve äöü i.e. j! ÷ = %", "naïve äöü i.e. j! ÷ = %"},
        {liberationMono, 11, true, "wait... i; ij ?!", "wait... i; ij ?!", "wait... i; ij ?!"},
    }, colons);
}

TEST(ColonMarks, OnlyColonsAndSemicolonsAreFoundAndTheyAreToldApart)
{
    // The counts are upper limits for a line, not exact numbers. "a: b: 2: x:y" allows four colons
    // and no semicolon, so a colon taken for a semicolon fails there.
    struct Text {
        const char* shown;
        int colons;      // how many of the marks found may be colons
        int semicolons;  // and semicolons
    };
    const Text texts[] = {
        {"abcdefghijklmnopqrstuvwxyz", 0, 0},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 0},
        {"0123456789 !?.,'\"()[]{}<>", 0, 0},
        {"#$%&*+-=/|@^_`~ \u00e4\u00f6\u00fc\u00ef \u00f7 \u00a1\u00bf \u2026", 0, 0},
        {"coco cello oz ezo sss xxx, i.e. it.", 0, 0},
        {"a: b: 2: x:y", 4, 0},
        {"a; b; 2; x;y", 0, 4},
    };
    // Totals over all renderings: 5 fonts, 4 sizes and 2 colours make 40, each with 4 colons, so
    // 160 are shown and at least 144 must be found.
    int colonsShown = 0, colonsFound = 0;
    for (const char* font : {dejaVuMono, liberationMono, notoMono, dejaVuSans, liberationSans}) {
        for (const int size : {10, 11, 12, 14}) {
            for (const bool dark : {false, true}) {
                for (const Text& text : texts) {
                    const RenderedLine rendered(QString::fromUtf8(text.shown), QString::fromLatin1(font), size, dark);
                    ASSERT_TRUE(rendered.isValid()) << "font missing: " << font;
                    // The line is read complete with its marks, so the search is expected to
                    // report marks that were read as well as dropped ones.
                    ReadLine line = rendered.read(QString::fromUtf8(text.shown));
                    int colons = 0, semicolons = 0;
                    for (const ColonMarks::Colon& colon : ColonMarks::colons(line, LineCorrections::inkAround(line, rendered.grey())))
                        ++(colon.semicolon ? semicolons : colons);
                    colonsShown += text.colons;
                    // Capped for each line, so that surplus marks in one line cannot make up for
                    // colons missed in another.
                    colonsFound += std::min(colons, text.colons);
                    EXPECT_LE(colons, text.colons) << font << " " << size << " px" << (dark ? " dark" : "") << ": " << text.shown;
                    EXPECT_LE(semicolons, text.semicolons) << font << " " << size << " px" << (dark ? " dark" : "") << ": " << text.shown;
                }
            }
        }
    }
    // And the colons are found, nearly all of them.
    EXPECT_GE(colonsFound, 0.9 * colonsShown);
}
