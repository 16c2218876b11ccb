#pragma once

class QPainter;
class QPainterPath;

// The look of every grabbable handle on the canvas: white, under a soft shadow one view point
// below it, with a faint dark outline one view point wide.
namespace CanvasHandleStyle {

// `path` is in the painter's current (content, y-up) space; `viewScale` is view points per unit.
void draw(QPainter& painter, const QPainterPath& path, double viewScale);

} // namespace CanvasHandleStyle
