/*
 * Checks that UStems turns a W into a U where the picture shows a U, and drops a W that was read
 * where nothing of its own stands. Each case renders a known text, pairs it with a possibly wrong
 * reading and compares the corrected line with the text expected. Since only the picture can tell
 * the two letters apart, misread cases are matched by others in which a real W must survive.
 */
#include "OCR/Corrections/LineCorrections.h"
#include "OCR/Corrections/UStems.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace OCR;
using namespace TestFonts;

namespace {

// Adapts the correction to the callback expectCorrections takes. The ink is gathered from the line
// as it was read, before apply changes it.
void stems(ReadLine& line, const QImage& grey)
{
    UStems::apply(line, LineCorrections::inkAround(line, grey));
}

} // namespace

TEST(UStems, AUReadAsWIsAU)
{
    expectCorrections({
        {liberationMono, 11, false, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {liberationMono, 10, true, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {dejaVuMono, 11, false, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {notoMono, 10, true, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {liberationSans, 12, false, "USB UNIX", "WSB WNIX", "USB UNIX"},
    }, stems);
}

TEST(UStems, WAndItsLookAlikesStayAsTheyAre)
{
    // Five typefaces at four sizes, light and dark, make 40 renderings. The W stands beside
    // strokes that could be taken for its own: a backslash, a bar, H and I.
    for (const char* font : {liberationMono, dejaVuMono, notoMono, liberationSans, dejaVuSans}) {
        for (const int size : {10, 11, 12, 14}) {
            expectCorrections({
                {font, size, false, "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW"},
                {font, size, true, "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW"},
            }, stems);
        }
    }
}

TEST(UStems, AWReadBetweenABackslashAndTheUIsDropped)
{
    // The recogniser reads "\Users" as "\WUsers", the W in a narrow box over the slash's edge and
    // the U's stem.
    for (const auto& [font, size, dark] : {std::tuple{liberationSans, 10, false}, std::tuple{liberationMono, 10, true},
                                           std::tuple{notoMono, 11, false}}) {
        const RenderedLine rendered(QStringLiteral("C:\\Users"), QString::fromLatin1(font), size, dark);
        ASSERT_TRUE(rendered.isValid()) << "font missing: " << font;
        // Reading the true text gives the boxes of the glyphs really drawn: symbol 2 is the
        // backslash, symbol 3 the U.
        const std::vector<ReadLine::Symbol> shown = rendered.read(QStringLiteral("C:\\Users")).words.front().symbols;
        const QRect slash = shown[2].box, u = shown[3].box;
        ReadLine line = rendered.read(QStringLiteral("C:\\WUsers"));
        // In the wrong reading symbol 3 is the extra W. QRect takes both corners as inclusive, so
        // the box covers the slash's last two columns, the space between and the U's first two.
        line.words.front().symbols[3].box = QRect(QPoint(slash.right() - 1, u.top()), QPoint(u.left() + 1, u.bottom()));
        stems(line, rendered.grey());
        EXPECT_EQ(line.text(), QStringLiteral("C:\\Users")) << font << " " << size << " px";

        // A W of its own there stays.
        const RenderedLine real(QStringLiteral("C:\\WUsers"), QString::fromLatin1(font), size, dark);
        // Here the W is in the picture too, so the same reading must come through unchanged.
        ReadLine right = real.read(QStringLiteral("C:\\WUsers"));
        stems(right, real.grey());
        EXPECT_EQ(right.text(), QStringLiteral("C:\\WUsers")) << font << " " << size << " px";
    }
}
