#include "OCR/Corrections/LookAlikes.h"

#include "OCR/Corrections/MonospaceSpacing.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

#include <optional>

namespace OCR {

namespace {

// Monospaced typefaces draw the one-stroke characters apart; proportional ones often do not (a
// capital I is too rare on a page to learn its look from). Proportional ones draw a capital O
// round and wide and the digit 0 as narrow as the other digits; monospaced ones put both in one
// cell and at small sizes tell them apart by a dot or a slash a pixel wide.
constexpr QStringView kMonospaced = u"1li";
constexpr QStringView kProportional = u"0O";
constexpr int kColumns = 10;
constexpr int kRows = 16;
// The grid, in ems: as wide as a serifed one or a foot, from above the ascenders to below the baseline.
constexpr double kWidth = 0.5;
constexpr double kAbove = 0.85;
constexpr double kBelow = 0.1;
constexpr double kSameSize = 0.15;  // ems within this fraction of each other are one text size
constexpr int kNeighbours = 3;      // readings nearest in ink that must agree on another character
constexpr int kVoters = 5;          // or all but one of as many readings
constexpr int kPasses = 3;

struct Reading {
    ReadLine::Symbol* symbol;
    QStringView lookAlikes;  // those its line's typeface draws apart
    double em;
    std::vector<float> shape;
};

double distance(const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d += double(a[i] - b[i]) * double(a[i] - b[i]);
    return d;
}

// Whether the readings [0, voters) of `nearest` (sorted by distance) say that a symbol read as
// `own` is `other`: at least `needed` of them read `other`, and the readings of its own character
// beyond them lie far farther off. Readings of its own among the voters are not counted against
// it: the same glyph misread twice looks like itself.
bool outvoted(const std::vector<std::pair<double, QChar>>& nearest, std::size_t voters, int needed, QChar own,
              QChar other)
{
    int votes = 0;
    double farthest = 0;
    for (std::size_t i = 0; i < voters; ++i) {
        if (nearest[i].second == other) {
            ++votes;
            farthest = nearest[i].first;
        }
    }
    if (votes < needed)
        return false;
    // Against enough readings of its own character to know how that one looks: a rare capital
    // is not taken for the common letter it resembles.
    double ownDistance = -1;  // to the nearest reading of its own character
    int ownCount = 0;
    for (std::size_t i = voters; i < nearest.size(); ++i) {
        if (nearest[i].second != own)
            continue;
        ++ownCount;
        if (ownDistance < 0 || nearest[i].first < ownDistance)
            ownDistance = nearest[i].first;
    }
    return ownCount >= kNeighbours && farthest < LookAlikes::kCloser * ownDistance;
}

// The symbols whose ink says they are another of the look-alikes, with that one.
std::vector<std::pair<ReadLine::Symbol*, QChar>> misread(const std::vector<Reading>& readings)
{
    std::vector<std::pair<ReadLine::Symbol*, QChar>> changes;
    for (const Reading& r : readings) {
        std::vector<std::pair<double, QChar>> nearest;
        for (const Reading& t : readings) {
            if (&t != &r && t.lookAlikes == r.lookAlikes && std::abs(t.em - r.em) <= kSameSize * r.em)
                nearest.push_back({distance(r.shape, t.shape), t.symbol->text[0]});
        }
        if (nearest.size() < std::size_t(kVoters))
            continue;
        std::sort(nearest.begin(), nearest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const QChar own = r.symbol->text[0];
        // The character most of the nearest read as, other than its own.
        QChar other = own;
        int most = 0;
        for (QChar c : r.lookAlikes) {
            const int n = int(std::count_if(nearest.begin(), nearest.begin() + kVoters,
                                            [&](const auto& v) { return v.second == c; }));
            if (c != own && n > most) {
                most = n;
                other = c;
            }
        }
        // All of the nearest three, or all but one of the nearest five.
        if (other != own && (outvoted(nearest, kNeighbours, kNeighbours, own, other) ||
                             outvoted(nearest, kVoters, kVoters - 1, own, other)))
            changes.push_back({r.symbol, other});
    }
    return changes;
}

} // namespace

std::vector<float> LookAlikes::shape(const QImage& grey, const ReadLine& line, const QRect& box)
{
    std::vector<float> samples(std::size_t(kColumns * kRows), 0.0f);
    if (box.isEmpty() || grey.format() != QImage::Format_Grayscale8)
        return {};
    const double em = line.em();
    // Only the symbol's own ink: its box, one pixel around.
    const QRect own = box.adjusted(-1, -1, 1, 1).intersected(grey.rect());
    // Centred on the ink's own centre, to a fraction of a pixel.
    double mass = 0, moment = 0;
    for (int y = own.top(); y <= own.bottom(); ++y) {
        for (int x = own.left(); x <= own.right(); ++x) {
            const double ink = (255 - grey.constScanLine(y)[x]) / 255.0;
            mass += ink;
            moment += ink * (x + 0.5);
        }
    }
    if (mass <= 0)
        return {};
    const double centre = moment / mass;
    const double left = centre - kWidth * em / 2;
    const double top = line.baseline + 1 - kAbove * em;
    const double cellWidth = kWidth * em / kColumns;
    const double cellHeight = (kAbove + kBelow) * em / kRows;
    double length = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Each cell: the ink at its centre, between the four pixels around it.
            const double x = left + (c + 0.5) * cellWidth - 0.5, y = top + (r + 0.5) * cellHeight - 0.5;
            const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
            const double fx = x - x0, fy = y - y0;
            const auto at = [&](int px, int py) {
                return own.contains(px, py) ? (255 - grey.constScanLine(py)[px]) / 255.0 : 0.0;
            };
            const float v = float((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                  (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy);
            samples[std::size_t(r * kColumns + c)] = v;
            length += double(v) * v;
        }
    }
    if (length <= 0)
        return {};
    for (float& v : samples)
        v = float(v / std::sqrt(length));
    return samples;
}

void LookAlikes::apply(std::vector<ReadLine>& lines, const QImage& grey)
{
    std::vector<Reading> readings;
    for (ReadLine& line : lines) {
        const QStringView lookAlikes = MonospaceSpacing::grid(line) ? kMonospaced : kProportional;
        for (ReadLine::Word& word : line.words) {
            for (ReadLine::Symbol& symbol : word.symbols) {
                if (symbol.text.size() != 1 || !lookAlikes.contains(symbol.text[0]))
                    continue;
                std::vector<float> s = shape(grey, line, symbol.box);
                if (!s.empty())
                    readings.push_back({&symbol, lookAlikes, line.em(), std::move(s)});
            }
        }
    }

    // Each pass decides against the readings as they stand, then changes them together; a
    // misreading that hid another among the nearest goes in one pass, the other in the next.
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::vector<std::pair<ReadLine::Symbol*, QChar>> changes = misread(readings);
        if (changes.empty())
            break;
        for (const auto& [symbol, text] : changes)
            symbol->text = QString(text);
    }
}

} // namespace OCR
