/*
 * Draws one row of a style list and turns pointer events into the callbacks it was given, so it
 * knows nothing of the style it stands for. Whether the row is active is asked anew at each paint
 * and not stored. Callbacks may be left empty, since each is tested before it is called.
 */
#include "Editor/Window/EditorStyleRow.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double inset = 8;
constexpr double spacing = 8;
} // namespace

EditorStyleRow::EditorStyleRow(int height, Behaviour behaviour, QWidget* parent)
    : QWidget(parent), m_behaviour(std::move(behaviour))
{
    setFixedHeight(height);
    setAttribute(Qt::WA_Hover);
}

void EditorStyleRow::activate()
{
    if (m_behaviour.onClick)
        m_behaviour.onClick(); // may close the popover that holds the row
}

std::function<void(bool)> EditorStyleRow::previewOnEnter(EditorViewModel& vm, std::function<void(EditorViewModel&)> preview)
{
    // The model is captured by reference, so the returned function must not be called after the
    // model is gone.
    return [&vm, preview = std::move(preview)](bool inside) {
        if (!inside)
            return;
        vm.beginStylePreview();
        preview(vm);
    };
}

void EditorStyleRow::drawCheckmark(QPainter& painter, double right, double centreY)
{
    Glyphs::draw(painter, QStringLiteral("checkmark"), QPointF(right - checkmarkWidth / 2, centreY), checkmarkWidth,
                 QFont::Bold, Theme::Colors::accent().current());
}

void EditorStyleRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // The active tint wins over the hover tint, so the row in force looks the same under the
    // pointer.
    if (active) {
        QColor tint = Theme::Colors::accent().current();
        tint.setAlphaF(0.12f);
        p.fillPath(shape, tint);
    } else if (m_hovered) {
        QColor tint = Theme::Colors::textPrimary().current();
        tint.setAlphaF(0.1f);
        p.fillPath(shape, tint);
    }
    QRectF content = QRectF(rect()).adjusted(inset, 0, -inset, 0);
    if (active) {
        drawCheckmark(p, content.right(), content.center().y());
        // The check mark takes its room from the content. In a row 160 wide the content runs from
        // 8 to 152, and in an active one it ends at 135, which is 9 for the mark and 8 for the
        // gap.
        content.setRight(content.right() - checkmarkWidth - spacing);
    }
    if (m_behaviour.paint) {
        p.save();
        m_behaviour.paint(p, content);
        p.restore();
    }
}

void EditorStyleRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
    if (m_behaviour.onHover)
        m_behaviour.onHover(true);
}

void EditorStyleRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
    if (m_behaviour.onHover)
        m_behaviour.onHover(false);
}

void EditorStyleRow::mousePressEvent(QMouseEvent* event)
{
    // The base handler is not called, because it would ignore the press and let it travel on to
    // the parent. A press of another button clears the flag.
    m_pressed = event->button() == Qt::LeftButton;
}

void EditorStyleRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both press and release of the left button on this row, so dragging off it
    // before letting go cancels.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // This comes last, after the flag is cleared, because the action may close the popover that
    // holds the row.
    if (click)
        activate();
}
