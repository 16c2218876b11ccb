/*
 * Turns points into text positions and selections into strings and rectangles, in free functions
 * that keep no state. A point goes through position, which picks a block, then a line, and asks
 * cell for the character; dragSelection orders two such positions into a range. For drawing,
 * highlightRects cuts that range line by line with span and finds the edges with boundaryX.
 * Offsets count the ranges of graphemeRanges, not QChars, so lengths must come from
 * characterCount.
 */
#include "OCR/LiveText/TextSelection.h"

#include "OCR/Graphemes.h"

#include <algorithm>
#include <cmath>
#include <limits>

using OCR::TextFragment;
using Platform::Point;
using Platform::Rect;

namespace TextSelection {

namespace {

bool isIndex(std::int64_t i, const std::vector<TextFragment>& lines) { return i >= 0 && i < std::int64_t(lines.size()); }

// How far v lies outside [0, extent].
double outside(double v, double extent) { return v < 0 ? -v : (v > extent ? v - extent : 0); }

// The gap between a value and an interval, 0 inside it.
double gap(double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0); }

struct Band {
    Rect rect;
    std::int64_t columnID = 0;
};

} // namespace

std::int64_t characterCount(const QString& text) { return std::int64_t(OCR::graphemeRanges(text).size()); }

// `to` is exclusive: 1 to 3 of "abcde" gives "bc". Out-of-range offsets are clamped and a reversed
// range gives an empty string.
QString characters(const QString& text, std::int64_t from, std::int64_t to)
{
    const auto ranges = OCR::graphemeRanges(text);
    const std::int64_t n = std::int64_t(ranges.size());
    from = std::clamp<std::int64_t>(from, 0, n);
    to = std::clamp<std::int64_t>(to, 0, n);
    if (from >= to)
        return {};
    const qsizetype begin = ranges[std::size_t(from)].first;
    const auto& last = ranges[std::size_t(to - 1)];
    return text.mid(begin, last.first + last.second - begin);
}

std::pair<std::int64_t, std::int64_t> span(std::int64_t index, const TextFragment& fragment, Position start, Position end)
{
    const std::int64_t lo = index == start.line ? start.offset : 0;
    const std::int64_t hi = index == end.line ? end.offset : characterCount(fragment.text);
    return {lo, hi};
}

std::int64_t cell(double localX, const TextFragment& fragment)
{
    const std::int64_t n = characterCount(fragment.text);
    if (n == 0)
        return 0;
    const auto& centres = fragment.characterCenters;
    // Characters divide halfway between neighbouring centres, which must ascend: with centres 5,
    // 15 and 25, x 12 is past 10 but short of 20, so the result is 1.
    if (std::int64_t(centres.size()) == n) {
        for (std::int64_t i = 1; i < n; ++i) {
            const double boundary = (centres[std::size_t(i - 1)] + centres[std::size_t(i)]) / 2;
            if (boundary > localX)
                return i - 1;
        }
        return n - 1;
    }
    // Without a centre for each character, equal cells are assumed: 10 characters over 200 points
    // put x 50 in cell 2.
    const double cells = std::floor(double(n) * localX / std::max(1.0, fragment.localSize.width));
    // The range is checked before the cast, as converting NaN or a too large double to an integer
    // is undefined.
    if (!(cells > 0)) // also NaN
        return 0;
    return cells >= double(n - 1) ? n - 1 : std::int64_t(cells);
}

// The x of the edge before character k, or the right end when k is the count. It uses the same
// midpoints as cell, so highlights end where clicks change character.
double boundaryX(std::int64_t k, const TextFragment& fragment)
{
    const std::int64_t n = characterCount(fragment.text);
    const auto& centres = fragment.characterCenters;
    if (n > 0 && std::int64_t(centres.size()) == n) {
        if (k <= 0)
            return 0;
        if (k >= n)
            return fragment.localSize.width;
        return (centres[std::size_t(k - 1)] + centres[std::size_t(k)]) / 2;
    }
    return double(k) * fragment.localSize.width / double(std::max<std::int64_t>(1, n));
}

std::optional<Position> position(Point at, const std::vector<TextFragment>& lines, const std::vector<Block>& blocks,
                                 const std::optional<Position>& preferringBlockOf)
{
    if (lines.empty())
        return std::nullopt;
    std::vector<const Block*> candidates;
    candidates.reserve(blocks.size());
    for (const Block& b : blocks)
        candidates.push_back(&b);
    if (preferringBlockOf) {
        const bool inAny = std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) { return b.rect.contains(at); });
        if (!inAny) {
            const std::int64_t line = preferringBlockOf->line;
            const auto own = std::find_if(blocks.begin(), blocks.end(),
                                          [line](const Block& b) { return b.first <= line && line <= b.last; });
            if (own != blocks.end())
                candidates = {&*own};
        }
    }

    constexpr double largest = std::numeric_limits<double>::max();
    std::int64_t bestLine = 0;
    double bestDistance = largest;
    double bestScore = largest;
    Point bestLocal;
    for (const Block* block : candidates) {
        const double distance = gap(at.x, block->rect.minX(), block->rect.maxX()) + gap(at.y, block->rect.minY(), block->rect.maxY());
        if (distance > bestDistance)
            continue;
        for (std::int64_t i = block->first; i <= block->last; ++i) {
            if (!isIndex(i, lines))
                continue;
            const TextFragment& f = lines[std::size_t(i)];
            const QPointF local = f.transform.inverted().map(at.toQPointF());
            const double score = 1000 * outside(local.y(), f.localSize.height) + outside(local.x(), f.localSize.width);
            // A nearer block wins whatever its line scores; the score decides only between equally
            // near ones, and the first line keeps a tie.
            if (distance < bestDistance || (distance == bestDistance && score < bestScore)) {
                bestLine = i;
                bestDistance = distance;
                bestScore = score;
                bestLocal = Point::fromQPointF(local);
            }
        }
    }
    const TextFragment& best = lines[std::size_t(bestLine)];
    // Without a block examined the point's local x is taken in line 0.
    const double localX = bestScore == largest ? best.transform.inverted().map(at.toQPointF()).x() : bestLocal.x;
    return Position{bestLine, cell(localX, best)};
}

Selection dragSelection(Position anchor, Position current, const std::vector<TextFragment>& lines)
{
    Selection s = current < anchor ? Selection{current, anchor} : Selection{anchor, current};
    // The end is exclusive, so one is added to take in the character under the later point: anchor
    // 5 and current 2 give 2 to 6. Empty text stays at 0.
    if (isIndex(s.end.line, lines))
        s.end.offset = std::min(s.end.offset + 1, characterCount(lines[std::size_t(s.end.line)].text));
    return s;
}

QList<Rect> highlightRects(const std::vector<std::int64_t>& indices, Position start, Position end,
                           const std::vector<TextFragment>& lines)
{
    std::vector<Band> bands;
    for (const std::int64_t i : indices) {
        if (!isIndex(i, lines))
            continue;
        const TextFragment& f = lines[std::size_t(i)];
        const auto [lo, hi] = span(i, f, start, end);
        if (lo >= hi)
            continue;
        const double x0 = boundaryX(lo, f);
        const double x1 = boundaryX(hi, f);
        bands.push_back({Rect(f.box.minX() + x0, f.box.minY(), std::max(x1 - x0, 1.0), f.box.height()), f.column});
    }
    QList<Rect> rects;
    rects.reserve(qsizetype(bands.size() * 2));
    for (const Band& b : bands)
        rects.append(Rect(b.rect.minX() - 1, b.rect.minY() - 1, b.rect.width() + 2, b.rect.height() + 2));
    for (std::size_t i = 1; i < bands.size(); ++i) {
        // Neighbours in `indices` order, with empty lines already left out, are joined where they
        // share a column and overlap sideways.
        const Band& a = bands[i - 1];
        const Band& b = bands[i];
        if (a.columnID != b.columnID)
            continue;
        const double top = std::max(a.rect.minY(), b.rect.minY());
        const double bottom = std::min(a.rect.maxY(), b.rect.maxY());
        const double left = std::max(a.rect.minX(), b.rect.minX());
        const double right = std::min(a.rect.maxX(), b.rect.maxX());
        // With y up, `top` is the upper band's lower edge. For bands at 50 to 60 and 30 to 42, the
        // 8 point gap is filled by 40 to 52, reaching 2 into each.
        if (top > bottom && right > left)
            rects.append(Rect(left, bottom - 2, right - left, top - bottom + 4));
    }
    return rects;
}

} // namespace TextSelection
