/*
 * Offers the four fills as rows of a popover and draws the current one on the button's face. Both
 * use the same static paintGlyph, so a row and the face differ only in size. Hovering a row starts
 * a preview on the model and clicking commits it through choose(), which therefore counts on a
 * preview already running. currentValue() reads the baseline during a preview, so the check mark
 * stays put while the pointer moves.
 */
#include "Editor/Window/EditorFillStyleControl.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorStyleRow.h"

#include <QPainter>

namespace {
constexpr double cornerRadius = 3;
constexpr double borderWidth = 1.6;
constexpr double hatchSpacing = 3.5;
} // namespace

EditorFillStyleControl::EditorFillStyleControl(EditorViewModel& vm, QWidget* parent)
    : EditorStyleButton(vm, QSize(34, 30), QStringLiteral("Fill style"), {}, parent)
{
}

const std::array<EditorFillStyleControl::Option, 4>& EditorFillStyleControl::styles()
{
    using F = Annotation::FillStyle;
    static const std::array<Option, 4> list{{
        {F::outline, "Outline"},
        {F::translucent, "Translucent"},
        {F::hatched, "Hatched"},
        {F::filled, "Filled"},
    }};
    return list;
}

Annotation::FillStyle EditorFillStyleControl::currentValue() const
{
    const auto& marked = model().markedStyleBaseline();
    return marked ? marked->fillStyle : model().displayFillStyle();
}

void EditorFillStyleControl::choose(Annotation::FillStyle style)
{
    // Relies on the preview the list (or the row's hover) began.
    model().previewFillStyle(style);
    model().commitStylePreview();
    setShowPopover(false);
}

QPainterPath EditorFillStyleControl::diagonalHatch(QSizeF size, double spacing)
{
    QPainterPath path;
    // A step of zero or less would never bring x to the right edge, and the loop would not end.
    if (spacing <= 0)
        return path;
    const double w = size.width();
    const double h = size.height();
    // Lines start at -h because each runs h to the right as it rises; starting at 0 would leave
    // the upper left bare. For 18 × 14.04 and a spacing of 3.5, x goes from -14.04 to 17.46, which
    // makes ten lines.
    for (double x = -h; x < w; x += spacing) {
        path.moveTo(x, h);
        path.lineTo(x + h, 0);
    }
    return path;
}

void EditorFillStyleControl::paintGlyph(QPainter& p, const QRectF& frame, Annotation::FillStyle style, const QColor& ink)
{
    using F = Annotation::FillStyle;
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    const auto tinted = [&ink](double opacity) {
        QColor c = ink;
        // The opacity multiplies the ink's own alpha, so a half-transparent ink at 0.25 ends at
        // 0.125.
        c.setAlphaF(float(c.alphaF() * opacity));
        return c;
    };
    switch (style) {
    case F::outline:
        break;
    case F::translucent:
        p.fillPath(shape, tinted(0.25));
        break;
    case F::hatched: {
        p.fillPath(shape, tinted(0.14));
        p.save();
        // The hatch lines run past both sides of the frame and are cut to the rounded shape.
        // Intersecting keeps any clip the painter already had.
        p.setClipPath(shape, Qt::IntersectClip);
        // The hatch is built from the origin, so the painter moves to the frame's corner.
        p.translate(frame.topLeft());
        p.setPen(QPen(ink, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(diagonalHatch(frame.size(), hatchSpacing));
        p.restore();
        break;
    }
    case F::filled:
        p.fillPath(shape, ink);
        return; // no border
    }
    // Inside the edge, so the border never reaches out of the frame.
    const double half = borderWidth / 2;
    QPainterPath border;
    // With a border of 1.6 the path moves in by 0.8 and its radius drops from 3 to 2.2, so the
    // stroke's outer edge follows the filled shape.
    border.addRoundedRect(frame.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    QPen pen(ink, borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.strokePath(border, pen);
}

void EditorFillStyleControl::paintGlyph(QPainter& p, const QRectF& glyph)
{
    paintGlyph(p, glyph, currentValue(), ColorHex::color(model().displayColorHex()));
}

void EditorFillStyleControl::fillPopover(EditorStylePopover& popover)
{
    auto* list = new EditorStyleList(model(), 176);
    for (const Option& option : styles()) {
        const Annotation::FillStyle style = option.style;
        const QString name = QString::fromUtf8(option.name);
        EditorStyleRow::Behaviour row;
        // Style and name are captured by value because the row paints long after this loop has
        // ended.
        row.paint = [this, style, name](QPainter& p, const QRectF& r) {
            const QSizeF glyph(22, 22 * heightFactor);
            // The 22-wide glyph is centred in a column of 26, leaving 2 on each side; the text
            // starts 8 further on.
            const QRectF column(r.left(), r.top(), 26, r.height());
            paintGlyph(p, QRectF(column.center() - QPointF(glyph.width() / 2, glyph.height() / 2), glyph), style,
                       ColorHex::color(model().displayColorHex()));
            p.setFont(Theme::Typography::callout());
            p.setPen(Theme::Colors::textPrimary().current());
            p.drawText(r.adjusted(26 + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
        };
        row.isActive = [this, style] { return currentValue() == style; };
        row.onHover = EditorStyleRow::previewOnEnter(model(), [style](EditorViewModel& vm) { vm.previewFillStyle(style); });
        row.onClick = [this, style] { choose(style); };
        list->addRow(new EditorStyleRow(28, std::move(row), list));
    }
    popover.setContent(list);
}
