#pragma once

#include "Editor/LiveTextGeometryInterface.h"
#include "OCR/TextFragment.h"
#include "Platform/Point.h"
#include "Platform/Rect.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Carets, hit tests and highlights in laid-out recognised text. Container points: origin at the
// bottom left, y up. Characters are user-perceived characters; `end` of a selection is
// exclusive. Every operation is pure and skips indices outside the fragment list.
namespace TextSelection {

using Position = LiveTextGeometryInterface::Position;
using Block = LiveTextGeometryInterface::Block;

struct Selection {
    Position start;
    Position end;
    friend bool operator==(const Selection&, const Selection&) = default;
};

// The number of user-perceived characters of a text.
std::int64_t characterCount(const QString& text);
// Characters [from, to) of a text, clamped to it.
QString characters(const QString& text, std::int64_t from, std::int64_t to);

// The characters [lo, hi) of fragment `index` that a selection from `start` to `end` covers.
std::pair<std::int64_t, std::int64_t> span(std::int64_t index, const OCR::TextFragment& fragment, Position start, Position end);

// The character under a local x of one fragment.
std::int64_t cell(double localX, const OCR::TextFragment& fragment);
// The local x of the boundary before character k.
double boundaryX(std::int64_t k, const OCR::TextFragment& fragment);
// The caret under a container point; while the point lies in no block and an anchor is given,
// only the anchor's block is searched. None only without fragments.
std::optional<Position> position(Platform::Point at, const std::vector<OCR::TextFragment>& lines,
                                 const std::vector<Block>& blocks, const std::optional<Position>& preferringBlockOf);
// The ordered pair with the end made inclusive of its character.
Selection dragSelection(Position anchor, Position current, const std::vector<OCR::TextFragment>& lines);
// Bands over the selected part of each given fragment, grown by 1 pt, then fillers bridging the
// vertical gaps between consecutive bands of one column.
QList<Platform::Rect> highlightRects(const std::vector<std::int64_t>& indices, Position start, Position end,
                                     const std::vector<OCR::TextFragment>& lines);

} // namespace TextSelection
