/*
 * Follows a selection through the functions behind it: recognised lines become fragments in
 * container points, fragments are grouped into column blocks, a point is turned into a line and
 * character offset, two such positions become a selection, and that becomes highlight rectangles.
 * Each fragment has its own frame, with x running along the text, which is how rotated lines share
 * the code for upright ones. Container y points up, so a higher y is nearer the top. Offsets count
 * whole characters as the reader sees them, not UTF-16 units.
 */
#include "OCR/LiveText/LiveTextOverlayView.h"
#include "OCR/LiveText/TextSelection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using OCR::OCRLine;
using OCR::OCRResult;
using OCR::TextFragment;
using Platform::Point;
using Platform::Rect;
using Platform::Size;
using TextSelection::Position;

// An upright fragment over `box`, with centres (local x) or none.
TextFragment fragment(const QString& text, Rect box, std::int64_t row = 0, std::int64_t column = 0,
                      std::vector<double> centres = {})
{
    TextFragment f;
    f.text = text;
    f.box = box;
    f.row = row;
    f.column = column;
    f.characterCenters = std::move(centres);
    // The local origin is the box's lower left corner, so local x is container x less minX. The
    // centres passed in must already be local.
    f.transform = QTransform::fromTranslate(box.minX(), box.minY());
    f.localSize = box.size;
    return f;
}

// Boxes and centres are normalised to the image here, unlike in fragment() above. The quad is not
// set; the rotated test adds its own.
OCRLine line(const QString& text, Rect normalised, std::vector<double> centres = {})
{
    OCRLine l;
    l.text = text;
    l.boundingBox = normalised;
    l.characterCenters = std::move(centres);
    return l;
}

TEST(TextSelectionLines, LinesArePlacedInTheContainerAndTooSmallOrEmptyOnesDropped)
{
    OCRResult result;
    result.isOriented = true;
    result.lines = {line("first", {0.1, 0.5, 0.5, 0.1}, {0.15, 0.25, 0.35, 0.45, 0.55}),
                    line("thin", {0.1, 0.3, 0.002, 0.1}),  // 0.8 pt wide
                    line("", {0.1, 0.2, 0.5, 0.1}),
                    line("last", {0.2, 0.1, 0.3, 0.05}, {0.3, 0.4})}; // two centres for four characters
    const auto lines = LiveTextOverlayView::makeLines(result, Size(400, 200));
    ASSERT_EQ(lines.size(), 2u);
    // Normalised values times the 400 × 200 container: x 0.1 · 400 = 40, y 0.5 · 200 = 100, width
    // 200, height 20.
    EXPECT_EQ(lines[0].box, Rect(40, 100, 200, 20));
    EXPECT_EQ(lines[0].localSize, Size(200, 20));
    ASSERT_EQ(lines[0].characterCenters.size(), 5u);
    EXPECT_DOUBLE_EQ(lines[0].characterCenters[0], 20); // 0.15 · 400 − 40
    EXPECT_DOUBLE_EQ(lines[0].characterCenters[4], 180);
    EXPECT_TRUE(lines[1].characterCenters.empty()) << "a centre count that differs from the characters is dropped";
    // Oriented results keep the recognition order, one row per line.
    EXPECT_EQ(lines[1].text, "last");
    // Rows number the lines that survive: "last" is fourth in the input but gets row 1, since the
    // two before it were dropped.
    EXPECT_EQ(lines[1].row, 1);
    EXPECT_EQ(lines[1].column, 0);
}

TEST(TextSelectionLines, ARotatedLineGetsItsOwnFrameAndPointsMapBackIntoIt)
{
    OCRResult result;
    result.isOriented = true;
    OCRLine l = line("tilted", {0.1, 0.1, 0.5, 0.5});
    // 30 degrees up, 200 long, 20 across, in a 400 × 400 container.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // Three corners: the start of the text, its end 0.5 along the direction (c, s), and the corner
    // 0.05 across along (−s, c). Times 400 these give a start at (80, 80), a length of 200 and a
    // height of 20. The upright box is 200 × 200, so the local size below can only come from the
    // quad.
    l.quad = OCR::OCRQuad{{0.2, 0.2}, {0.2 + 0.5 * c, 0.2 + 0.5 * s}, {0.2 - 0.05 * s, 0.2 + 0.05 * c}};
    result.lines = {l};
    const auto lines = LiveTextOverlayView::makeLines(result, Size(400, 400));
    ASSERT_EQ(lines.size(), 1u);
    const TextFragment& f = lines[0];
    EXPECT_NEAR(f.localSize.width, 200, 1e-9);
    EXPECT_NEAR(f.localSize.height, 20, 1e-9);
    // The point 150 along the text and 10 across it, in container points.
    const Point on(80 + 150 * c - 10 * s, 80 + 150 * s + 10 * c);
    const auto blocks = LiveTextOverlayView::textBlocks(lines);
    const auto at = TextSelection::position(on, lines, blocks, std::nullopt);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, (Position{0, 4})) << "6 cells of 33.3: 150 lies in the fifth";
}

TEST(TextSelectionCell, CentresSplitAtTheirMidpointsElseEqualCells)
{
    // The midpoints between these centres, 20, 40 and 70, are the cell boundaries. Without centres
    // four characters share 100 points, 25 each. An x beyond either end stays in the first or last
    // cell.
    const TextFragment withCentres = fragment("abcd", {0, 0, 100, 10}, 0, 0, {10, 30, 50, 90});
    const TextFragment without = fragment("abcd", {0, 0, 100, 10});
    const TextFragment empty = fragment("", {0, 0, 100, 10});
    const struct {
        const TextFragment* f;
        double x;
        std::int64_t cell;
    } cases[] = {
        {&withCentres, -5, 0},  {&withCentres, 19.9, 0}, {&withCentres, 20, 1}, // a boundary equal to x does not stop
        {&withCentres, 69, 2},  {&withCentres, 70, 3},   {&withCentres, 500, 3},
        {&without, -1, 0},      {&without, 24.9, 0},     {&without, 25, 1},
        {&without, 99, 3},      {&without, 180, 3},      {&empty, 50, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSelection::cell(c.x, *c.f), c.cell) << c.f->text.toStdString() << " at " << c.x;
}

TEST(TextSelectionCell, CharactersAreGraphemeClusters)
{
    // An e with a combining accent and a flag are one character each.
    const QString text = QStringLiteral("e\u0301x\U0001F1EB\U0001F1F7y");
    // The string is eight UTF-16 units long: two for the accented e, four for the flag, one each
    // for x and y.
    EXPECT_EQ(TextSelection::characterCount(text), 4);
    // The end offset is exclusive, so 2 to 3 is the flag alone.
    EXPECT_EQ(TextSelection::characters(text, 2, 3), QStringLiteral("\U0001F1EB\U0001F1F7"));
    const TextFragment f = fragment(text, {0, 0, 40, 10});
    // Four cells of 10 put 25 in cell 2; counting UTF-16 units would give cells of 5 and the
    // answer 5.
    EXPECT_EQ(TextSelection::cell(25, f), 2);
}

// Two columns: rows 0 and 1 on the left, row 2 on the right.
std::vector<TextFragment> columns()
{
    // Both left lines have 8 characters over 80 points and the right one 5 over 50, so every cell
    // is 10 wide and offsets can be read off x.
    return {fragment("left top", {0, 100, 80, 10}, 0, 0), fragment("left low", {0, 60, 80, 10}, 1, 0),
            fragment("right", {200, 100, 50, 10}, 2, 1)};
}

TEST(TextSelectionPosition, PointsFindTheCaretTheGeometryPromises)
{
    const auto lines = columns();
    const auto blocks = LiveTextOverlayView::textBlocks(lines);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].first, 0);
    EXPECT_EQ(blocks[0].last, 1);
    // The union of both left lines, from y 60 to 110. First and last are inclusive indices into
    // the fragments.
    EXPECT_EQ(blocks[0].rect, Rect(0, 60, 80, 50));
    EXPECT_EQ(blocks[1].first, 2);
    EXPECT_EQ(blocks[1].last, 2);

    const std::optional<Position> anchor = Position{0, 2};
    const struct {
        const char* what;
        Point at;
        std::optional<Position> anchor;
        Position expected;
    } cases[] = {
        {"right of a line: its last character", {120, 104}, std::nullopt, {0, 7}},
        {"between two lines of a block: the smaller vertical miss", {10, 74}, std::nullopt, {1, 1}},
        {"between them, nearer the top one", {10, 95}, std::nullopt, {0, 1}},
        {"outside every block with an anchor: the anchor's column", {150, 65}, anchor, {1, 7}},
        {"inside another column's block: that column", {240, 104}, anchor, {2, 4}},
    };
    for (const auto& c : cases) {
        const auto at = TextSelection::position(c.at, lines, blocks, c.anchor);
        ASSERT_TRUE(at) << c.what;
        EXPECT_EQ(*at, c.expected) << c.what << ": " << at->line << "," << at->offset;
    }
    EXPECT_FALSE(TextSelection::position({0, 0}, {}, {}, std::nullopt));
    EXPECT_EQ(TextSelection::position({10, 104}, lines, {}, std::nullopt), (Position{0, 1})) << "no blocks: line 0";
}

TEST(TextSelectionDrag, TheEndTakesInTheCharacterUnderThePointer)
{
    // The later position moves one character on, because a selection's end is exclusive while the
    // pointer names a character. Dragging from 5 back to 2 therefore still covers 2 to 6.
    const auto lines = columns();
    const struct {
        Position anchor, current, start, end;
    } cases[] = {
        {{0, 2}, {0, 5}, {0, 2}, {0, 6}},
        {{0, 5}, {0, 2}, {0, 2}, {0, 6}}, // backwards
        {{0, 3}, {0, 3}, {0, 3}, {0, 4}}, // one character
        {{0, 1}, {1, 7}, {0, 1}, {1, 8}}, // clamped to the count
        {{0, 1}, {9, 3}, {0, 1}, {9, 3}}, // no such line: left as it is
    };
    for (const auto& c : cases) {
        const auto s = TextSelection::dragSelection(c.anchor, c.current, lines);
        EXPECT_EQ(s.start, c.start);
        EXPECT_EQ(s.end, c.end) << s.end.line << "," << s.end.offset;
    }
}

TEST(TextSelectionHighlight, BandsCoverTheSelectedCharactersAndFillersBridgeGapsInAColumn)
{
    const auto lines = columns();
    // Rows 0 and 1 of the left column: a band each, then one filler between them.
    const auto rects = TextSelection::highlightRects({0, 1}, {0, 2}, {1, 4}, lines);
    ASSERT_EQ(rects.size(), 3);
    // Each band is grown by 1 point on every side: x 20 to 80 and y 100 to 110 become 19 to 81 and
    // 99 to 111.
    EXPECT_EQ(rects[0], Rect(19, 99, 62, 12)); // characters 2 to 8 of 8 cells of 10
    EXPECT_EQ(rects[1], Rect(-1, 59, 42, 12));
    // The filler spans the x range both bands share before growing, 20 to 40, and reaches 2 points
    // into each line, from 68 to 102, so no seam shows between them.
    EXPECT_EQ(rects[2], Rect(20, 68, 20, 34));

    // Across columns no filler; a start at the end of a line gives no band there.
    EXPECT_EQ(TextSelection::highlightRects({0, 2}, {0, 2}, {2, 3}, lines).size(), 2);
    // Offset 8 is the character count of "left top", so nothing of that line is selected.
    EXPECT_EQ(TextSelection::highlightRects({0, 1}, {0, 8}, {1, 3}, lines).size(), 1);
    // Vertically overlapping lines need no filler.
    const std::vector<TextFragment> overlapping = {fragment("ab", {0, 10, 20, 10}), fragment("cd", {0, 15, 20, 10}, 1)};
    EXPECT_EQ(TextSelection::highlightRects({0, 1}, {0, 0}, {1, 2}, overlapping).size(), 2);
    // Out-of-range indices are skipped, never read.
    EXPECT_EQ(TextSelection::highlightRects({5, -1}, {0, 0}, {5, 2}, lines).size(), 0);
}

} // namespace
