#pragma once

#include "Models/EditorTool.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The icon of one editor tool, in the current foreground colour and a fixed size of its own,
// so a button can tint it and centre it. Most tools are symbols of the glyph set; the line
// tools, the shapes and a few pictures (highlighter, mosaic, spotlight, ruler) are drawn here.
class ToolGlyph {
public:
    ToolGlyph() = delete;

    // Width × height in points.
    static QSizeF size(EditorTool tool);

    // Draws the glyph centred on `centre`. The highlighter's letter is cut out of its mark, so
    // whatever lies behind the glyph shows through it.
    static void paint(QPainter& painter, EditorTool tool, QPointF centre, const QColor& color);

    // The drawn figures, in the given rectangle (y down). The arrow and the beam are drawn on a
    // 30-unit square scaled by the width alone; the line keeps half its stroke clear of the ends.
    static QPainterPath openArrowPath(const QRectF& rect);
    static QPainterPath linePath(const QRectF& rect);
    static QPainterPath spotlightBeamPath(const QRectF& rect);

    static constexpr double arrowLineWidth = 1.7;
    static constexpr double lineLineWidth = 1.7;
};
