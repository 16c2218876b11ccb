/*
 * Shows the text styles as small samples of the same two letters, on the button's face and in the
 * popover's rows, and applies the one chosen. Measuring and painting both scale from one letter
 * size, so face and rows share the same code at different sizes. Hovering a row previews its style
 * in the model, while the face and the check mark keep reading the marked baseline when there is
 * one. A click commits the style and closes the popover.
 */
#include "Editor/Window/EditorTextStyleControl.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/Theme.h"
#include "Editor/AnnotationDrawing.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorStyleRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace {

const QString sampleText = QStringLiteral("Aa");

QFont sampleFont(double s)
{
    QFont font(Theme::Typography::standardFamily());
    // The floor of 1 is needed because Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, int(std::lround(s))));
    font.setWeight(QFont::DemiBold);
    return font;
}

QSizeF textSize(double s)
{
    const QFontMetricsF m(sampleFont(s));
    return {m.horizontalAdvance(sampleText), m.height()};
}

void drawText(QPainter& p, const QRectF& r, double s, const QColor& color)
{
    p.setFont(sampleFont(s));
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, sampleText);
}

// The ring grows with the letters but stays at least 0.8 wide: size 13 gives 0.91, while size 11
// would give 0.77 and is raised to 0.8.
double outlineRadius(double s) { return std::max(0.07 * s, 0.8); }

} // namespace

EditorTextStyleControl::EditorTextStyleControl(EditorViewModel& vm, QWidget* parent)
    : EditorStyleButton(vm, QSize(44, 30), QStringLiteral("Text style"), {}, parent)
{
}

const std::array<EditorTextStyleControl::Option, 4>& EditorTextStyleControl::options()
{
    using T = Annotation::TextStyle;
    static const std::array<Option, 4> list{{
        {T::plain, "Plain"},
        {T::stroke, "Outline"},
        {T::background, "Background"},
        {T::bubble, "Bubble"},
    }};
    return list;
}

Annotation::TextStyle EditorTextStyleControl::currentValue() const
{
    // While a baseline is marked, its value is used, so a preview under the pointer does not
    // change what counts as current.
    const auto& marked = model().markedStyleBaseline();
    return marked ? marked->textStyle : model().displayTextStyle();
}

QString EditorTextStyleControl::sampleHex() const
{
    const auto& marked = model().markedStyleBaseline();
    return marked ? marked->colorHex : model().displayColorHex();
}

void EditorTextStyleControl::choose(Annotation::TextStyle style)
{
    // The order matters: closing the popover reverts an uncommitted preview, so the style must be
    // previewed and committed first.
    model().previewTextStyle(style);
    model().commitStylePreview();
    setShowPopover(false);
}

bool EditorTextStyleControl::isLight(const QString& hex)
{
    // The canvas's own test, so a sample's letters match the ink the canvas draws them in.
    return AnnotationDrawing::contrastColor(ColorHex::color(hex)) != QColor(Qt::white);
}

QColor EditorTextStyleControl::contrast(const QString& hex) { return AnnotationDrawing::contrastColor(ColorHex::color(hex)); }

QSizeF EditorTextStyleControl::thumbnailSize(Annotation::TextStyle style, double s)
{
    const QSizeF text = textSize(s);
    using T = Annotation::TextStyle;
    switch (style) {
    case T::plain:
    case T::stroke:
        return text;
    case T::background:
        // The padding is 0.35 of the letter size at each side and 0.18 above and below. At size 13
        // that adds 9.1 to the width and 4.68 to the height. A bubble adds another 4.68 below for
        // its leader.
        return {text.width() + 0.7 * s, text.height() + 0.36 * s};
    case T::bubble:
        break;
    }
    return {text.width() + 0.7 * s, text.height() + 0.36 * s + 0.36 * s};
}

// Draws an arrow pointing to the lower left, with all its points given as fractions of the
// rectangle.
QPainterPath EditorTextStyleControl::leaderGlyph(const QRectF& rect)
{
    const double x0 = rect.left(), y0 = rect.top(), w = rect.width(), h = rect.height();
    QPainterPath line;
    line.moveTo(x0 + 0.92 * w, y0 + 0.08 * h);
    line.lineTo(x0 + 0.42 * w, y0 + 0.58 * h);
    QPainterPathStroker stroker;
    // At the sizes used here the floor decides: letters of 13 give a leader 8.06 wide, and 0.14 of
    // that is only about 1.13.
    stroker.setWidth(std::max(0.14 * w, 1.4));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    const QPointF t(x0 + 0.08 * w, y0 + 0.92 * h);
    // The middle of the head's base, up and to the right of the tip. The shaft stops just short of
    // it, and its round cap bridges the gap.
    const QPointF c(t.x() + 0.3 * w, t.y() - 0.3 * h);
    QPainterPath head;
    head.moveTo(t);
    head.lineTo(c.x() + 0.098 * w, c.y() + 0.098 * h);
    head.lineTo(c.x() - 0.098 * w, c.y() - 0.098 * h);
    head.closeSubpath();
    QPainterPath glyph = head.united(stroker.createStroke(line));
    glyph.setFillRule(Qt::WindingFill);
    return glyph;
}

void EditorTextStyleControl::paintThumbnail(QPainter& p, const QRectF& frame, Annotation::TextStyle style, double s,
                                            const QString& hex)
{
    const QColor ink = ColorHex::color(hex);
    const QColor other = contrast(hex);
    const QSizeF size = thumbnailSize(style, s);
    // The frame fixes only the centre. The sample is neither scaled nor clipped to it, so it can
    // reach past the frame.
    const QRectF box(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
    using T = Annotation::TextStyle;
    switch (style) {
    case T::plain:
        drawText(p, box, s, ink);
        return;
    case T::stroke: {
        const double r = outlineRadius(s);
        // The outline is eight copies in the contrast colour, 45 degrees apart on a circle; the
        // third, for example, lies straight below. The ink copy must come last to cover their
        // middle.
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            drawText(p, box.translated(r * std::cos(a), r * std::sin(a)), s, other);
        }
        drawText(p, box, s, ink);
        return;
    }
    case T::background:
    case T::bubble:
        break;
    }
    // The chip leaves out the extra height a bubble has at its bottom, so the letters are centred
    // in the chip and not in the whole box. For a plain background the chip equals the box.
    const QRectF chip(box.left(), box.top(), box.width(), textSize(s).height() + 0.36 * s);
    const double radius = (style == T::bubble ? 0.55 : 0.3) * s;
    QPainterPath chipPath;
    chipPath.addRoundedRect(chip, radius, radius);
    p.fillPath(chipPath, ink);
    if (style == T::bubble) {
        const QSizeF leader(0.62 * s, 0.5 * s);
        // The leader starts 0.08 of the letter size above the chip's lower edge, so the two shapes
        // join. The shift to the right brings its tip, at its lower left, almost under the chip's
        // centre.
        const QRectF at(chip.center().x() - leader.width() / 2 + 0.24 * s, chip.bottom() - leader.height() + 0.42 * s,
                        leader.width(), leader.height());
        p.fillPath(leaderGlyph(at), ink);
    }
    drawText(p, chip, s, other);
}

// The size 11 must match the one in paintGlyph, or the chevron would not sit right beside the
// sample. The width depends on the current style.
QSizeF EditorTextStyleControl::glyphSize() const { return thumbnailSize(currentValue(), 11); }

void EditorTextStyleControl::paintGlyph(QPainter& p, const QRectF& glyph)
{
    paintThumbnail(p, glyph, currentValue(), 11, sampleHex());
}

void EditorTextStyleControl::fillPopover(EditorStylePopover& popover)
{
    // Made without a parent; setContent gives it to the popover at the end.
    auto* list = new EditorStyleList(model(), 176);
    for (const Option& option : options()) {
        const Annotation::TextStyle style = option.style;
        const QString label = QString::fromUtf8(option.label);
        EditorStyleRow::Behaviour row;
        row.paint = [this, style, label](QPainter& p, const QRectF& r) {
            // Samples are centred in a column 34 wide, so all labels start at the same place
            // whatever the sample's width. In a content area 144 wide the label gets 102, and in
            // the active row, with 127, it gets 85 before it is shortened.
            paintThumbnail(p, QRectF(r.left(), r.top(), 34, r.height()), style, 13, sampleHex());
            p.setFont(Theme::Typography::caption());
            p.setPen(Theme::Colors::textPrimary().current());
            const QRectF text = r.adjusted(34 + 8, 0, 0, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(Theme::Typography::caption()).elidedText(label, Qt::ElideRight, text.width()));
        };
        row.isActive = [this, style] { return currentValue() == style; };
        row.onHover = EditorStyleRow::previewOnEnter(model(), [style](EditorViewModel& vm) { vm.previewTextStyle(style); });
        // This closes the popover from inside the row's own mouse event, which works because the
        // popover is deleted later and not at once.
        row.onClick = [this, style] { choose(style); };
        list->addRow(new EditorStyleRow(28, std::move(row), list));
    }
    popover.setContent(list);
}
