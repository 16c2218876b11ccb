#pragma once

#include "Editor/LiveTextGeometryInterface.h"

#include <QList>

#include <optional>

// A plain text layout for the highlighter's tests: each recognised line is one fragment over its
// box (tilted when it has a quadrilateral), all in one column; characters are equal cells of the
// box; a point belongs to the nearest line. Records what it was asked.
class FakeLiveTextGeometry : public LiveTextGeometryInterface {
public:
    std::vector<OCR::TextFragment> makeLines(const OCR::OCRResult& result, Platform::Size size) const override;
    std::vector<Block> textBlocks(const std::vector<OCR::TextFragment>& lines) const override;
    std::optional<Position> position(Platform::Point at, const std::vector<OCR::TextFragment>& lines, const std::vector<Block>& blocks,
                                     const std::optional<Position>& preferringBlockOf) const override;
    std::pair<Position, Position> dragSelection(Position anchor, Position current,
                                                const std::vector<OCR::TextFragment>& lines) const override;
    QList<Platform::Rect> highlightRects(const std::vector<std::int64_t>& indices, Position from, Position to,
                                         const std::vector<OCR::TextFragment>& lines) const override;

    mutable int layouts = 0;
    mutable QList<Platform::Point> positionsAskedAt;
    mutable QList<std::optional<Position>> preferred;
    mutable std::vector<std::int64_t> lastIndices;
};
