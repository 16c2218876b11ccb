/*
 * Lays recognised lines out with arithmetic simple enough to predict by hand. makeLines() scales
 * the normalised boxes to the given size, and the other methods work on its fragments: position()
 * turns a point into a line and character index, dragSelection() orders two of those into a
 * half-open range, and highlightRects() turns such a range into boxes. The methods are const, so
 * what they record goes into mutable fields.
 */
#include "FakeLiveTextGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Platform::Point;
using Platform::Rect;

namespace {

std::int64_t characters(const OCR::TextFragment& f) { return f.text.size(); }

} // namespace

std::vector<OCR::TextFragment> FakeLiveTextGeometry::makeLines(const OCR::OCRResult& result, Platform::Size size) const
{
    ++layouts;
    std::vector<OCR::TextFragment> lines;
    for (const OCR::OCRLine& line : result.lines) {
        OCR::TextFragment f;
        f.text = line.text;
        const Rect b = line.boundingBox;
        f.box = {b.minX() * size.width, b.minY() * size.height, b.width() * size.width, b.height() * size.height};
        f.isQRCode = line.isQRCode;
        f.localSize = f.box.size;
        f.transform = QTransform::fromTranslate(f.box.minX(), f.box.minY());
        // The rotation applies before the translation, so the fragment turns 10 degrees about its
        // own top-left corner, while its box stays upright.
        if (line.quad)
            f.transform.rotate(10);
        f.row = std::int64_t(lines.size());
        lines.push_back(f);
    }
    return lines;
}

std::vector<LiveTextGeometryInterface::Block> FakeLiveTextGeometry::textBlocks(const std::vector<OCR::TextFragment>& lines) const
{
    if (lines.empty())
        return {};
    Rect united = Rect::null();
    for (const OCR::TextFragment& f : lines)
        united = united.united(f.box);
    // The last line index is inclusive: three lines give 0 and 2.
    return {{0, std::int64_t(lines.size()) - 1, united}};
}

std::optional<LiveTextGeometryInterface::Position> FakeLiveTextGeometry::position(Point at, const std::vector<OCR::TextFragment>& lines,
                                                                                 const std::vector<Block>&,
                                                                                 const std::optional<Position>& preferringBlockOf) const
{
    positionsAskedAt.append(at);
    preferred.append(preferringBlockOf);
    if (lines.empty())
        return std::nullopt;
    std::int64_t best = 0;
    double bestMiss = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Rect& b = lines[i].box;
        const double dx = std::max({b.minX() - at.x, 0.0, at.x - b.maxX()});
        const double dy = std::max({b.minY() - at.y, 0.0, at.y - b.maxY()});
        // A vertical miss weighs a thousandfold: being 1 above a line costs 1000, while being 500
        // to the left of another costs 500 and wins. On a tie the earlier line stays.
        if (1000 * dy + dx < bestMiss) {
            bestMiss = 1000 * dy + dx;
            best = std::int64_t(i);
        }
    }
    const OCR::TextFragment& f = lines[std::size_t(best)];
    const std::int64_t n = characters(f);
    // With 4 characters over a width of 80, a point 50 in gives floor(2.5) = 2. Points beside the
    // box clamp to the first or last character, and an empty line gives 0.
    const std::int64_t cell = std::int64_t(std::floor(double(n) * (at.x - f.box.minX()) / std::max(1.0, f.box.width())));
    return Position{best, std::clamp<std::int64_t>(cell, 0, std::max<std::int64_t>(n - 1, 0))};
}

std::pair<LiveTextGeometryInterface::Position, LiveTextGeometryInterface::Position>
FakeLiveTextGeometry::dragSelection(Position anchor, Position current, const std::vector<OCR::TextFragment>& lines) const
{
    Position start = std::min(anchor, current);
    Position end = std::max(anchor, current);
    // Takes in the character under the later end: a drag from 3 to 3 becomes 3 to 4, capped at the
    // line's length.
    if (end.line >= 0 && end.line < std::int64_t(lines.size()))
        end.offset = std::min(end.offset + 1, characters(lines[std::size_t(end.line)]));
    return {start, end};
}

QList<Rect> FakeLiveTextGeometry::highlightRects(const std::vector<std::int64_t>& indices, Position from, Position to,
                                                 const std::vector<OCR::TextFragment>& lines) const
{
    lastIndices = indices;
    QList<Rect> rects;
    for (std::int64_t i : indices) {
        const OCR::TextFragment& f = lines[std::size_t(i)];
        const std::int64_t n = characters(f);
        const std::int64_t lo = i == from.line ? from.offset : 0;
        const std::int64_t hi = i == to.line ? to.offset : n;
        if (lo >= hi)
            continue;
        const double cell = f.box.width() / double(std::max<std::int64_t>(n, 1));
        rects.append({f.box.minX() + lo * cell, f.box.minY(), (hi - lo) * cell, f.box.height()});
    }
    return rects;
}
