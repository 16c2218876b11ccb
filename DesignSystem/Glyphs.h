#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class QPainter;

// The project's symbol images, drawn with painter paths and looked up by symbol name
// ("xmark", "checkmark", "text.viewfinder", ...). A glyph is laid out on a square of its point
// size; the weight sets the thickness of its strokes.
class Glyphs {
public:
    Glyphs() = delete;

    static bool contains(const QString& name);

    // The glyph's outline, filled to draw it, centred on the origin; empty for an unknown name.
    static QPainterPath outline(const QString& name, double pointSize, QFont::Weight weight);

    // Draws the glyph centred on `centre`; false (and nothing drawn) for an unknown name.
    static bool draw(QPainter& painter, const QString& name, QPointF centre, double pointSize,
                     QFont::Weight weight, const QColor& color);
};
