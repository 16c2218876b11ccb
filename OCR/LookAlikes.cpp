#include "OCR/LookAlikes.h"

#include "OCR/MonospaceSpacing.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

#include <optional>

namespace OCR {

namespace {

// A capital I is too rare on a page to learn its look from.
constexpr QStringView kLookAlikes = u"1li";
constexpr int kColumns = 10;
constexpr int kRows = 16;
// The grid, in ems: as wide as a serifed one or a foot, from above the ascenders to below the baseline.
constexpr double kWidth = 0.5;
constexpr double kAbove = 0.85;
constexpr double kBelow = 0.1;
constexpr double kSameSize = 0.15;  // ems within this fraction of each other are one text size
constexpr int kNeighbours = 3;      // readings nearest in ink that must agree on another character
constexpr int kPasses = 3;

struct Reading {
    ReadLine::Symbol* symbol;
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

// The symbols whose ink says they are another of the look-alikes, with that one.
std::vector<std::pair<ReadLine::Symbol*, QChar>> misread(const std::vector<Reading>& readings)
{
    std::vector<std::pair<ReadLine::Symbol*, QChar>> changes;
    for (const Reading& r : readings) {
        std::vector<std::pair<double, QChar>> nearest;
        for (const Reading& t : readings) {
            if (&t != &r && std::abs(t.em - r.em) <= kSameSize * r.em)
                nearest.push_back({distance(r.shape, t.shape), t.symbol->text[0]});
        }
        if (nearest.size() < std::size_t(kNeighbours))
            continue;
        std::partial_sort(nearest.begin(), nearest.begin() + kNeighbours, nearest.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
        // All the nearest read as one other character, and far nearer than any reading of its own.
        const QChar other = nearest.front().second;
        const QChar own = r.symbol->text[0];
        if (other == own ||
            !std::all_of(nearest.begin(), nearest.begin() + kNeighbours, [&](const auto& n) { return n.second == other; }))
            continue;
        // Against enough readings of its own character to know how that one looks: a rare capital
        // is not taken for the common letter it resembles.
        double ownDistance = -1;  // to the nearest reading of its own character
        int ownCount = 0;
        for (auto n = nearest.begin() + kNeighbours; n != nearest.end(); ++n) {
            if (n->second != own)
                continue;
            ++ownCount;
            if (ownDistance < 0 || n->first < ownDistance)
                ownDistance = n->first;
        }
        if (ownCount >= kNeighbours && nearest[kNeighbours - 1].first < LookAlikes::kCloser * ownDistance)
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
            // Each cell: the mean ink of the pixels whose centres fall in it.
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
        // Monospaced typefaces draw each of them apart; proportional ones often do not.
        if (!MonospaceSpacing::grid(line))
            continue;
        for (ReadLine::Word& word : line.words) {
            for (ReadLine::Symbol& symbol : word.symbols) {
                if (symbol.text.size() != 1 || !kLookAlikes.contains(symbol.text[0]))
                    continue;
                std::vector<float> s = shape(grey, line, symbol.box);
                if (!s.empty())
                    readings.push_back({&symbol, line.em(), std::move(s)});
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
