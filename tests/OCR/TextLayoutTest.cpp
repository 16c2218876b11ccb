#include "OCR/TextLayout.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using OCR::TextFragment;
namespace TextLayout = OCR::TextLayout;

namespace {

// Boxes in layout space: y up, so a larger y is higher on the page.
TextFragment frag(const QString& text, double x, double y, double w, double h)
{
    TextFragment f;
    f.text = text;
    f.box = Platform::Rect(x, y, w, h);
    return f;
}

struct Laid {
    std::vector<TextFragment> fragments;
    QString text;
};

Laid layOut(const std::vector<TextFragment>& input, int depth = 0)
{
    Laid laid;
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    TextLayout::emitFragments(input, depth, 0, laid.fragments, rows, columns);
    laid.text = TextLayout::plainText(laid.fragments);
    return laid;
}

// Two columns of `perColumn` lines, 10 high, 14 apart, with a 60-wide gutter, tops at y = top.
std::vector<TextFragment> twoColumns(int perColumn, double top = 200)
{
    std::vector<TextFragment> fragments;
    for (int i = 0; i < perColumn; ++i) {
        const double y = top - 10 - i * 14;
        fragments.push_back(frag(QStringLiteral("L%1").arg(i + 1), 0, y, 100, 10));
        fragments.push_back(frag(QStringLiteral("R%1").arg(i + 1), 160, y, 100, 10));
    }
    return fragments;
}

} // namespace

TEST(TextLayout, EmptyListGivesNothing)
{
    const Laid laid = layOut({});
    EXPECT_TRUE(laid.fragments.empty());
    EXPECT_EQ(laid.text, QString());
}

TEST(TextLayout, LabelAndValueSideBySideFormOneRow)
{
    const Laid laid = layOut({frag("Value", 300, 0, 80, 10), frag("Name", 0, 0, 60, 10)});
    EXPECT_EQ(laid.text, "Name Value");
    ASSERT_EQ(laid.fragments.size(), 2u);
    for (const TextFragment& f : laid.fragments) {
        EXPECT_EQ(f.row, 0);
        EXPECT_EQ(f.column, 0);
    }
}

TEST(TextLayout, TwoColumnsAreReadOneAfterTheOther)
{
    const Laid laid = layOut(twoColumns(3));
    EXPECT_EQ(laid.text, "L1\nL2\nL3\n\nR1\nR2\nR3");
    ASSERT_EQ(laid.fragments.size(), 6u);
    EXPECT_EQ(laid.fragments[0].column, 1);
    EXPECT_EQ(laid.fragments[5].column, 2);
    // Rows are numbered across the whole layout.
    EXPECT_EQ(laid.fragments[5].row, 5);
}

TEST(TextLayout, HeadingAcrossColumnsSplitsBandsFirst)
{
    struct Case {
        int perColumn;
        const char* expected;
    };
    const Case cases[] = {
        // Six fragments below the heading: the lower band is split into its columns.
        {3, "Heading\n\nL1\nL2\nL3\n\nR1\nR2\nR3"},
        // Fewer: the lower band is read row by row across both columns.
        {2, "Heading\nL1 R1\nL2 R2"},
    };
    for (const Case& c : cases) {
        std::vector<TextFragment> fragments = twoColumns(c.perColumn);
        fragments.push_back(frag("Heading", 0, 240, 260, 10));
        EXPECT_EQ(layOut(fragments).text, c.expected) << c.perColumn;
    }
}

TEST(TextLayout, HeadingWithoutBandGapKeepsColumnsTogether)
{
    // The heading sits right above the columns, so it both blocks the gutter and leaves no band gap.
    std::vector<TextFragment> fragments = twoColumns(3);
    fragments.push_back(frag("Heading", 0, 202, 260, 10));
    EXPECT_EQ(layOut(fragments).text, "Heading\nL1 R1\nL2 R2\nL3 R3");
}

TEST(TextLayout, ParagraphsOfOneColumnAreJoinedByOneLineBreak)
{
    const Laid laid = layOut({frag("A", 0, 100, 100, 10), frag("B", 0, 86, 100, 10), frag("C", 0, 56, 100, 10),
                              frag("D", 0, 42, 100, 10)});
    EXPECT_EQ(laid.text, "A\nB\nC\nD");
    EXPECT_EQ(laid.fragments.back().row, 3);
}

TEST(TextLayout, EqualMidYIsReadLeftToRightThenInGivenOrder)
{
    std::vector<TextFragment> out;
    std::int64_t rows = 0;
    TextLayout::appendRows({frag("right", 50, 0, 10, 10), frag("first", 0, 0, 10, 10), frag("second", 0, 0, 10, 10)},
                           0, out, rows);
    EXPECT_EQ(TextLayout::plainText(out), "first second right");
    EXPECT_EQ(rows, 1);
}

TEST(TextLayout, RowBandNarrowsToTheOverlap)
{
    // B joins A's row and narrows its band to [12, 26]; C overlaps that band by 8 of its 20,
    // under 45 per cent, though it overlaps A alone by 10.
    std::vector<TextFragment> out;
    std::int64_t rows = 0;
    TextLayout::appendRows({frag("C", 0, 0, 10, 20), frag("B", 50, 12, 10, 14), frag("A", 0, 10, 10, 20)}, 4, out,
                           rows);
    EXPECT_EQ(TextLayout::plainText(out), "A B\nC");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].row, 1);
    EXPECT_EQ(out[2].column, 4);
}

TEST(TextLayout, BelowTheDepthLimitEverythingIsRows)
{
    std::vector<TextFragment> fragments = twoColumns(3);
    EXPECT_EQ(layOut(fragments, 7).text, "L1\nL2\nL3\n\nR1\nR2\nR3");
    EXPECT_EQ(layOut(fragments, 8).text, "L1 R1\nL2 R2\nL3 R3");
}

TEST(TextLayout, TextFlowAcrossAGapBlocksTheGutter)
{
    struct Case {
        const char* name;
        std::vector<TextFragment> fragments;
        bool spanned;
    };
    std::vector<TextFragment> many(40, frag("x", 0, 0, 40, 10));
    std::vector<TextFragment> twoWideLines = many;
    // Gap [100, 110], w = 6: wide fragments reach 18 past it on both sides.
    twoWideLines.push_back(frag("wide1", 50, 100, 100, 10));
    twoWideLines.push_back(frag("wide2", 55, 88, 100, 10));
    std::vector<TextFragment> farApart = many;
    farApart.push_back(frag("wide1", 50, 100, 100, 10));
    farApart.push_back(frag("wide2", 50, 0, 100, 10));
    const Case cases[] = {
        {"no wide fragment", {frag("a", 0, 0, 100, 10), frag("b", 110, 0, 100, 10)}, false},
        {"one wide of few", {frag("a", 0, 0, 100, 10), frag("wide", 50, 20, 100, 10)}, true},
        {"two wide lines close together", twoWideLines, true},
        {"two wide lines far apart among many", farApart, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextLayout::isSpannedByTextFlow(c.fragments, 100, 110, 6), c.spanned) << c.name;
}

TEST(TextLayout, LayoutCarriesUntouchedFieldsThrough)
{
    TextFragment f = frag("only", 0, 0, 10, 10);
    f.sourceIndex = 7;
    f.isQRCode = true;
    f.characterCenters = {1, 2};
    f.row = 99;
    const Laid laid = layOut({f});
    ASSERT_EQ(laid.fragments.size(), 1u);
    EXPECT_EQ(laid.fragments[0].sourceIndex, 7);
    EXPECT_TRUE(laid.fragments[0].isQRCode);
    EXPECT_EQ(laid.fragments[0].characterCenters, (std::vector<double>{1, 2}));
    EXPECT_EQ(laid.fragments[0].row, 0);
    EXPECT_EQ(laid.text, "only");
}
