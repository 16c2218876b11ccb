#include "OCR/Corrections/IDots.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace OCR {

namespace {

// In ems, and in heights above the baseline.
constexpr double kStroke = 0.22;     // no l's stroke is wider
constexpr double kAscender = 0.65;   // an l's stroke starts higher, over any x-height
constexpr double kXHeight = 0.6;     // over the x-height
constexpr double kLowRows = 0.3;     // the rows every i and l fills with its stem
constexpr double kStemTop = 0.4;     // an i's stem starts higher, at the x-height
constexpr double kNear = 0.75;       // how far beside its box the ink of a symbol may lie
constexpr double kStrokeEnd = 0.08;  // how far a stroke's top end fades in
// Of the stem's weight.
constexpr double kApart = 0.5;  // ink under this parts a dot from its stem
constexpr double kSolid = 0.6;  // an l's stroke holds this all along; a dot merged into its stem does not

// Whether the ink of `box` is one narrow stroke, solid from above the x-height to the baseline,
// with no dot near it.
bool oneStroke(const ReadLine& line, const LineInk& ink, const QRect& box)
{
    const double em = line.em();
    double stem = 0;
    for (int y = line.baseline - int(kLowRows * em); y <= line.baseline; ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            stem = std::max(stem, ink.weight(x, y));
    }
    if (stem <= 0)
        return false;
    const double least = kApart * stem;
    const int top = line.baseline - int(em);
    const int high = line.baseline - int(kAscender * em);
    // The recogniser's boxes stray by up to a letter: another i beside the box may be this one,
    // the box lying over its neighbour's stroke. Column by column, so that a dot that touches a
    // neighbour (the hook of an f) still counts: an i's column has ink high over the x-height,
    // then a gap, then its stem from the x-height down to the baseline.
    const int left = box.left() - int(kNear * em), right = box.right() + int(kNear * em);
    const int stemTop = line.baseline - int(kStemTop * em);
    const int foot = line.baseline - int(kStrokeEnd * em);
    const auto run = [&](int x, int y, int end, bool inked) {
        while (y < end && (ink.weight(x, y) >= least) == inked)
            ++y;
        return y;
    };
    for (int x = left; x <= right; ++x) {
        const int dot = run(x, top, high + 1, false);
        if (dot > high)
            continue;
        const int gap = run(x, dot, stemTop, true);
        const int stem = run(x, gap, stemTop + 1, false);
        if (gap < stemTop && stem <= stemTop && run(x, stem, foot, true) >= foot)
            return false;
    }
    // Above the x-height only the tall strokes have ink: there an l's stands alone even where its
    // neighbours touch it lower down.
    const int xHeight = line.baseline - int(kXHeight * em);
    const QRect above(left, top, right - left + 1, xHeight - top + 1);
    std::optional<QRect> stroke;
    for (const std::vector<QPoint>& piece : ink.pieces(above, least)) {
        const QRect b = LineInk::bounds(piece);
        if (LineInk::mostlyWithin(b, box) && b.width() <= kStroke * em && b.top() <= high)
            stroke = b;
    }
    if (!stroke)
        return false;
    for (int y = stroke->top() + int(kStrokeEnd * em); y < line.baseline; ++y) {
        double most = 0;
        for (int x = stroke->left(); x <= stroke->right(); ++x)
            most = std::max(most, ink.weight(x, y));
        if (most < kSolid * stem)
            return false;
    }
    return true;
}

} // namespace

void IDots::apply(ReadLine& line, const LineInk& ink)
{
    // Read with a stroke from the ascenders' top down: a box that strayed off it still holds it.
    const auto upright = [](const ReadLine::Symbol& s) { return s.text.size() == 1 && QStringView(u"bdfhklI1|").contains(s.text[0]); };
    for (ReadLine::Word& word : line.words) {
        std::vector<ReadLine::Symbol>& symbols = word.symbols;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const bool besideUpright = (i > 0 && upright(symbols[i - 1])) || (i + 1 < symbols.size() && upright(symbols[i + 1]));
            if (symbols[i].text == QLatin1String("i") && !symbols[i].box.isEmpty() && !besideUpright &&
                oneStroke(line, ink, symbols[i].box))
                symbols[i].text = QStringLiteral("l");
        }
    }
}

} // namespace OCR
