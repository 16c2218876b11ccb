#include "OCR/Corrections/DollarSigns.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace OCR {

namespace {

// In fractions of the em.
constexpr double kNear = 0.15;        // the stroke lies this close to the box read, which can be off
constexpr double kThinnest = 0.2;     // the stroke below the baseline is a run no wider than this
constexpr double kAcross = 0.06;      // the S's arcs run on this far to either side of the stroke
constexpr double kThrough = 0.9;      // of the rows from the capitals' top to the baseline the stroke inks
constexpr double kFootInk = 0.5;      // its foot below the baseline is this dark at least

// Readings of a dollar sign whose stroke the recogniser missed.
constexpr QStringView kReadFor = u"S\u015E";

// Whether column `x` holds a dollar sign's stroke: ink in nearly every row from the capitals' top
// to the baseline (crossing the S's hollows), on below the baseline as a thin run, and crossed by
// the S's three arcs.
bool strokeAt(const ReadLine& line, const LineInk& ink, int x)
{
    const double em = line.em();
    const int top = line.box.top();
    const int baseline = line.baseline;
    int inked = 0;
    for (int y = top; y <= baseline; ++y)
        inked += ink.inkColumns(x - 1, x + 1, y, y) > 0 ? 1 : 0;
    if (inked < kThrough * (baseline - top + 1))
        return false;
    // The foot: a thin dark run just under the baseline (where an S's faint overshoot is wide).
    bool foot = false;
    for (int y = baseline + 1; y <= baseline + 2 && !foot; ++y) {
        if (ink.weight(x, y) < kFootInk)
            continue;
        int left = x, right = x;
        while (ink.weight(left - 1, y) >= kFootInk && x - left < em)
            --left;
        while (ink.weight(right + 1, y) >= kFootInk && right - x < em)
            ++right;
        foot = right - left + 1 <= kThinnest * em;
    }
    if (!foot)
        return false;
    // The S's three arcs run through it: three bands of rows of unbroken ink across it. A
    // bracket's ends bend off it in two.
    const int gap = std::max(1, int(std::lround(kAcross * em)));
    int bands = 0;
    bool inBand = false;
    for (int y = top; y <= baseline; ++y) {
        const bool across = ink.inkColumns(x - gap, x + gap, y, y) == 2 * gap + 1;
        bands += across && !inBand ? 1 : 0;
        inBand = across;
    }
    return bands >= 3;
}

} // namespace

void DollarSigns::apply(ReadLine& line, const LineInk& ink)
{
    if (line.baseline - line.box.top() < 6)
        return;
    const int near = int(std::lround(kNear * line.em()));
    for (ReadLine::Word& word : line.words) {
        for (ReadLine::Symbol& s : word.symbols) {
            if (s.box.isEmpty() || s.text.size() != 1 || !kReadFor.contains(s.text[0]))
                continue;
            for (int x = s.box.left() - near; x <= s.box.right() + near; ++x) {
                if (strokeAt(line, ink, x)) {
                    s.text = QStringLiteral("$");
                    break;
                }
            }
        }
    }
}

} // namespace OCR
