#include "OCR/Corrections/UStems.h"

#include <algorithm>
#include <vector>

namespace OCR {

namespace {

constexpr double kStemRows = 0.6;   // of the height from the capitals' top: where the stems run alone
constexpr double kUpright = 0.08;   // of the em: how far a stem's centre strays over those rows
constexpr double kBelowTop = 0.15;  // of the em: how far the glyph's top lies below the line's at most
constexpr double kNarrowest = 0.4;  // of the em: no W's box is narrower

// Whether a piece of ink lies mostly inside `symbol`'s box and inside no other symbol's.
bool holdsOwnInk(const ReadLine& line, const LineInk& ink, const ReadLine::Symbol& symbol)
{
    const QRect window = symbol.box.adjusted(-int(line.em()), 0, int(line.em()), 0);
    for (const std::vector<QPoint>& piece : ink.pieces(window, 0.3)) {
        const QRect box = LineInk::bounds(piece);
        if (!LineInk::mostlyWithin(box, symbol.box))
            continue;
        const bool other = std::any_of(line.words.begin(), line.words.end(), [&](const ReadLine::Word& w) {
            return std::any_of(w.symbols.begin(), w.symbols.end(), [&](const ReadLine::Symbol& s) {
                return &s != &symbol && !s.box.isEmpty() && LineInk::mostlyWithin(box, s.box);
            });
        });
        if (!other)
            return true;
    }
    return false;
}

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
    // Or it reads the slash and the U's stem once more as a W between them, in a box narrower than
    // any W's that holds no ink of its own.
    for (ReadLine::Word& word : line.words) {
        std::vector<ReadLine::Symbol> kept;
        for (const ReadLine::Symbol& s : word.symbols) {
            const bool phantom = !kept.empty() && kept.back().text == QLatin1String("\\") && s.text == QLatin1String("W") &&
                                 !s.box.isEmpty() && s.box.width() < kNarrowest * line.em() && !holdsOwnInk(line, ink, s);
            if (!phantom)
                kept.push_back(s);
        }
        word.symbols = std::move(kept);
    }
    line.words.erase(std::remove_if(line.words.begin(), line.words.end(), [](const ReadLine::Word& w) { return w.symbols.empty(); }),
                     line.words.end());
}

} // namespace OCR
