#pragma once

#include "OCR/OCRResult.h"
#include "OCR/TextFragment.h"
#include "Platform/Point.h"
#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QList>

#include <compare>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What the smart highlighter asks of the live-text layer's selection geometry, so that a snapped
// highlight covers exactly what selecting the same text there would. The live-text layer
// implements it; the editor window hands it to the view model. Container space has its origin
// at the bottom left, y up; characters are user-perceived characters.
class LiveTextGeometryInterface {
public:
    // A caret: a fragment index and a character offset in it, ordered by line, then offset.
    struct Position {
        std::int64_t line = 0;
        std::int64_t offset = 0;
        friend auto operator<=>(const Position&, const Position&) = default;
    };
    // Consecutive fragments of one column: first and last index (inclusive) and their union.
    struct Block {
        std::int64_t first = 0;
        std::int64_t last = 0;
        Platform::Rect rect;
    };

    virtual ~LiveTextGeometryInterface() = default;

    // The result's lines as fragments in reading order, laid out in a container of `size`.
    virtual std::vector<OCR::TextFragment> makeLines(const OCR::OCRResult& result, Platform::Size size) const = 0;
    virtual std::vector<Block> textBlocks(const std::vector<OCR::TextFragment>& lines) const = 0;
    // The caret under a point, looked for in the block of `preferringBlockOf` first while the
    // point lies outside every block; none only without lines.
    virtual std::optional<Position> position(Platform::Point at, const std::vector<OCR::TextFragment>& lines,
                                             const std::vector<Block>& blocks,
                                             const std::optional<Position>& preferringBlockOf) const = 0;
    // The two carets in order, the end made inclusive.
    virtual std::pair<Position, Position> dragSelection(Position anchor, Position current,
                                                        const std::vector<OCR::TextFragment>& lines) const = 0;
    // The rectangles that highlight the text from `from` to `to` over the given fragments.
    virtual QList<Platform::Rect> highlightRects(const std::vector<std::int64_t>& indices, Position from, Position to,
                                                 const std::vector<OCR::TextFragment>& lines) const = 0;
};
