#pragma once

#include "Editor/LiveTextGeometryInterface.h"

// The live text's own selection geometry, for the editor's smart highlighter: it snaps to
// exactly what selecting the same text on the image would cover.
class LiveTextGeometry : public LiveTextGeometryInterface {
public:
    std::vector<OCR::TextFragment> makeLines(const OCR::OCRResult& result, Platform::Size size) const override;
    std::vector<Block> textBlocks(const std::vector<OCR::TextFragment>& lines) const override;
    std::optional<Position> position(Platform::Point at, const std::vector<OCR::TextFragment>& lines,
                                     const std::vector<Block>& blocks,
                                     const std::optional<Position>& preferringBlockOf) const override;
    std::pair<Position, Position> dragSelection(Position anchor, Position current,
                                                const std::vector<OCR::TextFragment>& lines) const override;
    QList<Platform::Rect> highlightRects(const std::vector<std::int64_t>& indices, Position from, Position to,
                                         const std::vector<OCR::TextFragment>& lines) const override;
};
