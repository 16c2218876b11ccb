#include "OCR/Corrections/MonospaceSpacing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OCR {

namespace {

constexpr std::size_t kMinSymbols = 8;
constexpr double kLooseFit = 0.25;   // centres this close to their cell's centre are on the grid, in cells
constexpr double kTightFit = 0.12;
constexpr double kMostSymbols = 0.75;
constexpr double kPitchSearch = 0.08;  // around the first guess, either way
constexpr double kPitchStep = 0.0025;
constexpr double kCellInset = 0.15;  // of a cell, left out at both ends when looking for ink

struct Placed {
    ReadLine::Symbol symbol;
    std::size_t word = 0;
    float confidence = 0;
    double centre = 0;
    long cell = 0;
};

std::vector<Placed> placed(const ReadLine& line)
{
    std::vector<Placed> symbols;
    for (std::size_t w = 0; w < line.words.size(); ++w) {
        for (const ReadLine::Symbol& s : line.words[w].symbols)
            symbols.push_back({s, w, line.words[w].confidence, s.box.left() + s.box.width() / 2.0, 0});
    }
    return symbols;
}

// Least squares of centre against cell over the centres that lie near their cell, so that a
// misplaced box does not bend the grid.
bool fits(std::vector<Placed>& symbols, MonospaceSpacing::Grid& g)
{
    double sumN = 0, sumC = 0, sumNN = 0, sumNC = 0, n = 0;
    for (Placed& s : symbols) {
        s.cell = std::lround((s.centre - g.origin) / g.pitch);
        if (std::abs(s.centre - (g.origin + double(s.cell) * g.pitch)) > kLooseFit * g.pitch)
            continue;
        sumN += double(s.cell);
        sumC += s.centre;
        sumNN += double(s.cell) * double(s.cell);
        sumNC += double(s.cell) * s.centre;
        n += 1;
    }
    const double variance = n > 0 ? sumNN - sumN * sumN / n : 0;
    if (variance <= 0)
        return false;
    g.pitch = (sumNC - sumN * sumC / n) / variance;
    g.origin = (sumC - g.pitch * sumN) / n;
    return g.pitch > 1;
}

// Where cells of `pitch` start so as to fit the centres best: their mean phase on the circle.
double phaseOrigin(const std::vector<Placed>& symbols, double pitch)
{
    double x = 0, y = 0;
    for (const Placed& s : symbols) {
        const double angle = 2 * std::numbers::pi * s.centre / pitch;
        x += std::cos(angle);
        y += std::sin(angle);
    }
    return std::atan2(y, x) / (2 * std::numbers::pi) * pitch;
}

std::optional<long> cellOf(const Placed& s, const MonospaceSpacing::Grid& g)
{
    if (s.symbol.box.isEmpty())
        return std::nullopt;
    const long cell = std::lround((s.centre - g.origin) / g.pitch);
    const double off = std::abs(s.centre - (g.origin + double(cell) * g.pitch)) / g.pitch;
    return off <= kLooseFit ? std::optional<long>(cell) : std::nullopt;
}

} // namespace

std::optional<MonospaceSpacing::Grid> MonospaceSpacing::grid(const ReadLine& line)
{
    std::vector<Placed> symbols = placed(line);
    symbols.erase(std::remove_if(symbols.begin(), symbols.end(), [](const Placed& s) { return s.symbol.box.isEmpty(); }),
                  symbols.end());
    if (symbols.size() < kMinSymbols)
        return std::nullopt;

    // First guess: the mean step across each word of three or more, which in monospace is one
    // cell; the median over the words, weighed by their length, as a missed blank stretches one.
    std::vector<std::pair<double, std::size_t>> steps;
    std::size_t weight = 0;
    for (std::size_t first = 0; first < symbols.size();) {
        std::size_t end = first + 1;
        while (end < symbols.size() && symbols[end].word == symbols[first].word)
            ++end;
        if (end - first >= 3) {
            steps.push_back({(symbols[end - 1].centre - symbols[first].centre) / double(end - first - 1), end - first});
            weight += end - first;
        }
        first = end;
    }
    std::sort(steps.begin(), steps.end());
    double guess = 0;
    for (std::size_t i = 0, seen = 0; i < steps.size() && guess == 0; ++i) {
        seen += steps[i].second;
        if (2 * seen >= weight)
            guess = steps[i].first;
    }
    if (guess <= 1)
        return std::nullopt;

    // The pitch near it that puts the most centres on a grid, then fitted to those.
    Grid g;
    std::size_t most = 0;
    for (double factor = 1 - kPitchSearch; factor <= 1 + kPitchSearch + 1e-9; factor += kPitchStep) {
        const Grid candidate{guess * factor, phaseOrigin(symbols, guess * factor)};
        std::size_t on = 0;
        for (const Placed& s : symbols)
            on += cellOf(s, candidate) ? 1 : 0;
        if (on > most) {
            most = on;
            g = candidate;
        }
    }
    for (int round = 0; round < 2; ++round) {
        if (!fits(symbols, g))
            return std::nullopt;
    }

    // Most centres close to the middle of their cell, in order, one per cell; proportional text
    // that happens to come near a grid (digits and capitals are much alike in width) scatters
    // wider. The recogniser misplaces the odd box.
    std::size_t tight = 0;
    std::optional<long> last;
    for (const Placed& s : symbols) {
        const std::optional<long> cell = cellOf(s, g);
        if (!cell)
            continue;
        if (last && *cell <= *last)
            return std::nullopt;
        last = cell;
        const double off = std::abs(s.centre - (g.origin + double(*cell) * g.pitch)) / g.pitch;
        tight += off <= kTightFit ? 1 : 0;
    }
    if (double(tight) < kMostSymbols * double(symbols.size()))
        return std::nullopt;
    return g;
}

void MonospaceSpacing::apply(ReadLine& line, const LineInk& ink)
{
    const std::optional<Grid> g = grid(line);
    if (!g)
        return;
    const std::vector<Placed> symbols = placed(line);
    const std::size_t n = symbols.size();
    std::vector<std::optional<long>> cells(n);
    for (std::size_t i = 0; i < n; ++i)
        cells[i] = cellOf(symbols[i], *g);
    // The nearest symbol on the grid at or before, and at or after, each one.
    std::vector<std::optional<std::size_t>> onBefore(n), onAfter(n);
    for (std::size_t i = 0; i < n; ++i)
        onBefore[i] = cells[i] ? std::optional<std::size_t>(i) : (i > 0 ? onBefore[i - 1] : std::nullopt);
    for (std::size_t i = n; i-- > 0;)
        onAfter[i] = cells[i] ? std::optional<std::size_t>(i) : (i + 1 < n ? onAfter[i + 1] : std::nullopt);

    std::vector<ReadLine::Word> words;
    std::vector<float> confidences;  // summed per word, by symbol
    for (std::size_t i = 0; i < n; ++i) {
        bool breakBefore = i == 0;
        if (i > 0) {
            const bool wasBreak = symbols[i - 1].word != symbols[i].word;
            breakBefore = wasBreak;
            const std::optional<std::size_t> a = onBefore[i - 1];
            const std::optional<std::size_t> b = onAfter[i];
            if (a && b) {
                const long spare = *cells[*b] - *cells[*a] - long(*b - *a);  // cells left for blanks
                if (spare <= 0) {
                    breakBefore = false;
                } else if (*a == i - 1 && *b == i) {
                    // Empty cells between them are blanks; ink there is a character the
                    // recogniser missed, and its own reading stands.
                    const int left = int(std::ceil(g->origin + (double(*cells[*a]) + 0.5 + kCellInset) * g->pitch));
                    const int right = int(std::floor(g->origin + (double(*cells[*b]) - 0.5 - kCellInset) * g->pitch));
                    breakBefore = wasBreak || ink.inkColumns(left, right, line.box.top(), line.box.bottom()) == 0;
                }
            }
        }
        if (breakBefore) {
            words.emplace_back();
            confidences.push_back(0);
        }
        words.back().symbols.push_back(symbols[i].symbol);
        confidences.back() += symbols[i].confidence;
    }
    for (std::size_t w = 0; w < words.size(); ++w)
        words[w].confidence = confidences[w] / float(words[w].symbols.size());
    line.words = std::move(words);
}

} // namespace OCR
