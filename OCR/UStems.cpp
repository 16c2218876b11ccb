#include "OCR/UStems.h"

#include <algorithm>
#include <vector>

namespace OCR {

namespace {

constexpr double kStemRows = 0.6;   // of the height from the capitals' top: where the stems run alone
constexpr double kUpright = 0.08;   // of the em: how far a stem's centre strays over those rows
constexpr double kBelowTop = 0.15;  // of the em: how far the glyph's top lies below the line's at most

// Whether the ink of [left, right] shows two upright stems through the upper rows of the line.
bool twoStems(const ReadLine& line, const LineInk& ink, int left, int right)
{
    // From the glyph's own top, which lies at the capitals' (a backslash or a bracket may stand
    // taller).
    int top = line.box.top();
    while (top < line.baseline && ink.inkColumns(left, right, top, top) == 0)
        ++top;
    if (top - line.box.top() > kBelowTop * line.em())
        return false;
    const int last = top + int(kStemRows * (line.baseline - top));
    double leastLeft = 1e9, mostLeft = -1e9, leastRight = 1e9, mostRight = -1e9;
    for (int y = top + 1; y <= last; ++y) {
        const std::vector<QRect> runs = ink.runs(left, right, y);
        if (runs.size() != 2)
            return false;
        const double centres[] = {(runs[0].left() + runs[0].right()) / 2.0, (runs[1].left() + runs[1].right()) / 2.0};
        leastLeft = std::min(leastLeft, centres[0]);
        mostLeft = std::max(mostLeft, centres[0]);
        leastRight = std::min(leastRight, centres[1]);
        mostRight = std::max(mostRight, centres[1]);
    }
    const double stray = kUpright * line.em();
    return mostLeft - leastLeft <= stray && mostRight - leastRight <= stray;
}

} // namespace

void UStems::apply(ReadLine& line, const LineInk& ink)
{
    if (line.baseline - line.box.top() < 6)
        return;
    for (ReadLine::Word& word : line.words) {
        for (ReadLine::Symbol& s : word.symbols) {
            // The box's edges can take in a neighbour's ink.
            if (s.text == QLatin1String("W") && s.box.width() > 4 && twoStems(line, ink, s.box.left() + 1, s.box.right() - 1))
                s.text = QStringLiteral("U");
        }
    }
}

} // namespace OCR
