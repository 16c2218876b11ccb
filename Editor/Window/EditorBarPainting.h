#pragma once

#include "DesignSystem/DynamicColor.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;
class RingSpinner;

// What the controls of the editor's bars share in their drawing.
class EditorBarPainting {
public:
    EditorBarPainting() = delete;

    // The toolbar hover: a 6-point rounded rectangle of the primary text colour at 12 %,
    // scaled by `highlight` (0 none, 1 hovered).
    static void hover(QPainter& painter, const QRectF& rect, double highlight);
    // A selected control: the accent fill, with its soft accent shadow when asked.
    static void selectedFill(QPainter& painter, const QRectF& rect, bool shadow);
    // The primary text colour, or white on a selected control.
    static QColor foreground(bool selected);
    // Puts a spinner of `color` and `size` on `owner` at `place`, or takes it away.
    static void setSpinner(QWidget& owner, RingSpinner*& spinner, bool busy, const DynamicColor& color, double size,
                           const QRect& place);
};
