/*
 * Answers each geometry question by forwarding to the static functions of LiveTextOverlayView and
 * to TextSelection, and keeps no state. A caller makes lines from a recognition result, derives
 * blocks from them and passes both to position(); the positions it gets then feed dragSelection()
 * and highlightRects(). Positions name a line by its index, so one list of lines has to serve the
 * whole chain.
 */
#include "OCR/LiveText/LiveTextGeometry.h"

#include "OCR/LiveText/LiveTextOverlayView.h"
#include "OCR/LiveText/TextSelection.h"

std::vector<OCR::TextFragment> LiveTextGeometry::makeLines(const OCR::OCRResult& result, Platform::Size size) const
{
    return LiveTextOverlayView::makeLines(result, size);
}

std::vector<LiveTextGeometry::Block> LiveTextGeometry::textBlocks(const std::vector<OCR::TextFragment>& lines) const
{
    return LiveTextOverlayView::textBlocks(lines);
}

std::optional<LiveTextGeometry::Position> LiveTextGeometry::position(Platform::Point at, const std::vector<OCR::TextFragment>& lines,
                                                                   const std::vector<Block>& blocks,
                                                                   const std::optional<Position>& preferringBlockOf) const
{
    return TextSelection::position(at, lines, blocks, preferringBlockOf);
}

std::pair<LiveTextGeometry::Position, LiveTextGeometry::Position>
LiveTextGeometry::dragSelection(Position anchor, Position current, const std::vector<OCR::TextFragment>& lines) const
{
    const TextSelection::Selection s = TextSelection::dragSelection(anchor, current, lines);
    return {s.start, s.end};
}

QList<Platform::Rect> LiveTextGeometry::highlightRects(const std::vector<std::int64_t>& indices, Position from, Position to,
                                                      const std::vector<OCR::TextFragment>& lines) const
{
    return TextSelection::highlightRects(indices, from, to, lines);
}
