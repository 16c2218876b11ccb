#pragma once

#include <QCursor>

// The canvas's drawn pointers, each made once and kept: the highlighter and its eraser (from
// the project's glyphs), the rotate arrows in 10-degree steps, and the resize cursor of an axis.
// Main thread.
namespace CanvasCursors {

QCursor highlighter();
QCursor highlighterEraser();

// The rotate cursor pointing in a direction (radians, counter-clockwise), from the one made
// for the nearest 10 degrees.
QCursor rotate(double radians);
// The 10-degree step, 0 to 350, that a direction uses.
int rotateStep(double radians);

// The resize cursor for an axis (radians, counter-clockwise, y up), to the nearest 45 degrees.
QCursor resize(double axisRadians);

} // namespace CanvasCursors
