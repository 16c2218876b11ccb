/*
 * One button and popover serve three size settings, with m_family choosing the look, the presets,
 * the glyph and the row drawing. Row values are in the unit shown to the user, while the model is
 * given a width, so widthFor translates between them on both hover and click. Hovering previews a
 * width, and chooseRow commits it and closes the popover. The face and the active row read the
 * size from before a running preview, so they hold still while the pointer moves over the list.
 */
#include "Editor/Window/EditorSizeControl.h"

#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorStyleRow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

// The texts are UTF-8 literals, since the shortcut hint has a dash outside ASCII; they must be
// converted with fromUtf8.
struct FamilyLook {
    QSize button;
    const char* tooltip;
    const char* shortcut;
    int popoverWidth;
};

FamilyLook look(EditorSizeControl::Family family)
{
    using F = EditorSizeControl::Family;
    switch (family) {
    case F::strokeWidth:
        return {{34, 30}, "Stroke size", "1–6", 148};
    case F::stepSize:
        return {{34, 30}, "Badge size", "1–6", 110};
    case F::fontSize:
        // The text family leaves the switch and takes the final return, so the function has a
        // result on every path.
        break;
    }
    return {{40, 30}, "Text size", "", 124};
}

void fillCapsule(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    // A radius of half the height makes the ends full semicircles: a bar 16 by 4 gets a radius of
    // 2.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, Theme::Colors::textPrimary().current());
}

void fillCircle(QPainter& p, QPointF centre, double diameter)
{
    QPainterPath path;
    path.addEllipse(centre, diameter / 2, diameter / 2);
    p.fillPath(path, Theme::Colors::textPrimary().current());
}

// Cuts off the fraction, so 12.9 gives "12". Callers that want the nearest number round first, as
// faceNumber does.
QString wholeNumber(double value) { return QString::number(static_cast<long long>(value)); }

} // namespace

EditorSizeControl::EditorSizeControl(Family family, EditorViewModel& vm, QWidget* parent)
    : EditorStyleButton(vm, look(family).button, QString::fromUtf8(look(family).tooltip),
                        QString::fromUtf8(look(family).shortcut), parent),
      m_family(family)
{
}

double EditorSizeControl::currentValue() const
{
    const auto& marked = model().markedStyleBaseline();
    if (m_family == Family::fontSize)
        return marked ? marked->fontSize : model().displayFontSize();
    // Stroke and badge sizes share the line width; only text has a field of its own.
    return marked ? marked->lineWidth : model().displayLineWidth();
}

QList<double> EditorSizeControl::rowValues() const
{
    if (m_family == Family::fontSize)
        return QList<double>(fontSizes.begin(), fontSizes.end());
    return QList<double>(EditorViewModel::sizePresets.begin(), EditorViewModel::sizePresets.end());
}

double EditorSizeControl::widthFor(double rowValue) const
{
    // The model takes a width even for text, so a font size is divided before it is previewed.
    // Rows of the other families are widths already.
    return m_family == Family::fontSize ? rowValue / textSizeDivisor : rowValue;
}

std::optional<int> EditorSizeControl::activeRow() const
{
    const double v = currentValue();
    const QList<double> values = rowValues();
    for (int i = 0; i < values.size(); ++i) {
        // Compared with a tolerance because a size that went through a division may not match its
        // preset exactly. A size between presets matches no row, and then none is marked.
        if (std::abs(v - values[i]) < activeTolerance)
            return i;
    }
    return std::nullopt;
}

void EditorSizeControl::chooseRow(int index)
{
    const QList<double> values = rowValues();
    // An index outside the presets changes nothing and leaves the popover open.
    if (index < 0 || index >= values.size())
        return;
    // The stroke-width keys may choose a row after the pointer left the list and the preview
    // was reverted, so that click begins one itself.
    if (m_family == Family::strokeWidth)
        model().beginStylePreview();
    model().previewWidth(widthFor(values[index]));
    model().commitStylePreview();
    setShowPopover(false);
}

// Rounds before the fraction is cut off, so 14.6 shows as 15 and not 14.
QString EditorSizeControl::faceNumber(double value) { return wholeNumber(std::round(value)); }

QSizeF EditorSizeControl::glyphSize() const
{
    const double v = currentValue();
    switch (m_family) {
    case Family::strokeWidth:
        return {16, strokeFaceHeight(v)};
    case Family::stepSize:
        return {badgeFaceDiameter(v), badgeFaceDiameter(v)};
    case Family::fontSize:
        break;
    }
    // The font must stay the same as in paintGlyph, or the space measured here won't fit the
    // number drawn there.
    QFont font = Theme::Typography::caption();
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF m(font);
    return {m.horizontalAdvance(faceNumber(v)), m.height()};
}

void EditorSizeControl::paintGlyph(QPainter& p, const QRectF& glyph)
{
    switch (m_family) {
    case Family::strokeWidth:
        // The capsule fills the given rectangle, so its thickness on the face comes from
        // glyphSize.
        fillCapsule(p, glyph);
        return;
    case Family::stepSize:
        fillCircle(p, glyph.center(), glyph.width());
        return;
    case Family::fontSize:
        break;
    }
    QFont font = Theme::Typography::caption();
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Theme::Colors::textPrimary().current());
    p.drawText(glyph, Qt::AlignCenter, faceNumber(currentValue()));
}

void EditorSizeControl::paintRow(QPainter& p, const QRectF& content, int index, double value) const
{
    const double cy = content.center().y();
    if (m_family == Family::fontSize) {
        QFont sample(Theme::Typography::standardFamily());
        // Qt accepts only pixel sizes above zero, so a sample that rounds to 0, such as 0.4, is
        // raised to 1.
        sample.setPixelSize(std::max(1, int(std::lround(sampleFontSize(value)))));
        sample.setWeight(QFont::Medium);
        p.setFont(sample);
        p.setPen(Theme::Colors::textPrimary().current());
        p.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Aa"));
        p.setFont(Theme::Typography::caption());
        p.setPen(Theme::Colors::textSecondary().current());
        p.drawText(content, Qt::AlignRight | Qt::AlignVCenter, wholeNumber(value));
        return;
    }
    p.setFont(Theme::Typography::caption());
    p.setPen(Theme::Colors::textSecondary().current());
    p.drawText(QRectF(content.left(), content.top(), 10, content.height()), Qt::AlignCenter, QString::number(index + 1));
    // The row number takes 10 and a gap 8, so samples start 18 from the left. With a left edge of
    // 0, a stroke runs from 18 to 82 and a badge is centred at 30.
    const double x = content.left() + 10 + 8;
    if (m_family == Family::strokeWidth) {
        const double h = strokeRowHeight(value);
        // Half the height goes above the middle line: a stroke 6 high around 13 spans 10 to 16.
        fillCapsule(p, QRectF(x, cy - h / 2, 64, h));
    } else {
        fillCircle(p, QPointF(x + 12, cy), badgeRowDiameter(value));
    }
}

void EditorSizeControl::fillPopover(EditorStylePopover& popover)
{
    auto* list = new EditorStyleList(model(), look(m_family).popoverWidth);
    const QList<double> values = rowValues();
    // The key handler is kept by the popover, so it holds a guarded pointer and declines keys once
    // the control is gone.
    QPointer<EditorSizeControl> self(this);
    for (int i = 0; i < values.size(); ++i) {
        const double value = values[i];
        // Worked out once per row, so the hover callback needs only the number and the model it is
        // given.
        const double width = widthFor(value);
        EditorStyleRow::Behaviour row;
        row.paint = [this, i, value](QPainter& p, const QRectF& r) { paintRow(p, r, i, value); };
        // An empty activeRow equals no index, so a size off the presets leaves each row unmarked.
        row.isActive = [this, i] { return activeRow() == i; };
        row.onHover = EditorStyleRow::previewOnEnter(model(), [width](EditorViewModel& vm) { vm.previewWidth(width); });
        row.onClick = [this, i] { chooseRow(i); };
        list->addRow(new EditorStyleRow(26, std::move(row), list));
    }
    popover.setContent(list);
    if (m_family == Family::strokeWidth) {
        popover.keyHandler = [self](QKeyEvent* event) {
            // The keypad flag is masked out so digits on the number pad count too. Any other
            // modifier, such as Shift or Ctrl, makes the handler decline the key.
            if (!self || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || event->key() < Qt::Key_1 || event->key() > Qt::Key_6)
                return false;
            // The digit key codes are consecutive, so 1 gives row 0 and 6 gives row 5. chooseRow
            // ignores an index past the last preset.
            self->chooseRow(event->key() - Qt::Key_1);
            return true;
        };
    }
}
