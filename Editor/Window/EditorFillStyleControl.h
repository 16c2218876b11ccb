#pragma once

#include "Editor/Annotation.h"
#include "Editor/Window/EditorStyleButton.h"

#include <QPainterPath>

// The fill of ellipses (and the shape tools): outline, translucent, hatched or filled, each
// shown as a small rounded rectangle in the current colour.
class EditorFillStyleControl : public EditorStyleButton {
    Q_OBJECT
public:
    explicit EditorFillStyleControl(EditorViewModel& vm, QWidget* parent = nullptr);

    struct Option {
        Annotation::FillStyle style;
        const char* name;
    };
    static const std::array<Option, 4>& styles();

    // The fill the face and the check mark show: the one from before a running preview.
    Annotation::FillStyle currentValue() const;
    void choose(Annotation::FillStyle style);

    // One fill drawn as a rounded rectangle `side` wide and 0.78 × `side` high in `ink`.
    static void paintGlyph(QPainter& painter, const QRectF& frame, Annotation::FillStyle style, const QColor& ink);
    // Lines rising at 45° across a w × h rectangle, `spacing` apart, from x = -h on.
    static QPainterPath diagonalHatch(QSizeF size, double spacing);

    static constexpr double heightFactor = 0.78;

protected:
    void paintGlyph(QPainter& painter, const QRectF& glyph) override;
    QSizeF glyphSize() const override { return {18, 18 * heightFactor}; }
    void fillPopover(EditorStylePopover& popover) override;
};
