#include "OCR/MonospaceSpacing.h"

#include <algorithm>
#include <cmath>

namespace OCR {

namespace {

constexpr std::size_t kMinSymbols = 8;
constexpr double kLooseFit = 0.25;   // centres this close to their cell's centre are on the grid, in cells
constexpr double kMostSymbols = 0.9;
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

// Least squares of centre against cell; after the first round only over the centres that lie
// near their cell, so a misplaced box does not bend the grid.
bool fits(std::vector<Placed>& symbols, MonospaceSpacing::Grid& g, bool firstRound)
{
    double sumN = 0, sumC = 0, sumNN = 0, sumNC = 0, n = 0;
    for (Placed& s : symbols) {
        s.cell = std::lround((s.centre - g.origin) / g.pitch);
        if (!firstRound && std::abs(s.centre - (g.origin + double(s.cell) * g.pitch)) > kLooseFit * g.pitch)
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

    // First guess: the step between neighbours of one word, which in monospace is one cell.
    std::vector<double> steps;
    for (std::size_t i = 1; i < symbols.size(); ++i) {
        if (symbols[i].word == symbols[i - 1].word)
            steps.push_back(symbols[i].centre - symbols[i - 1].centre);
    }
    if (steps.size() < kMinSymbols / 2)
        return std::nullopt;
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    Grid g{steps[steps.size() / 2], symbols.front().centre};
    if (g.pitch <= 1)
        return std::nullopt;
    for (int round = 0; round < 3; ++round) {
        if (!fits(symbols, g, round == 0))
            return std::nullopt;
    }

    // Most centres on the grid, in order, one per cell. The recogniser misplaces the odd box.
    std::size_t on = 0;
    std::optional<long> last;
    for (const Placed& s : symbols) {
        const std::optional<long> cell = cellOf(s, g);
        if (!cell)
            continue;
        if (last && *cell <= *last)
            return std::nullopt;
        last = cell;
        ++on;
    }
    if (double(on) < kMostSymbols * double(symbols.size()))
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
