/*
 * Shows one content widget in a rounded popup window, placed beside a button and kept within the
 * screen's width. The content must be set before showBelow, which measures it. Whatever closes the
 * panel ends in hideEvent, so the closed signal comes from there.
 */
#include "Editor/Window/EditorStylePopover.h"

#include "DesignSystem/Theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int inset = 1; // room for the border
}

EditorStylePopover::EditorStylePopover(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner)
{
    // Without this the corners outside the rounded shape would show the window's background.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    // The window follows its content's size hint and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void EditorStylePopover::setContent(QWidget* content)
{
    content->setParent(this);
    layout()->addWidget(content);
}

void EditorStylePopover::showBelow(QWidget& button)
{
    adjustSize();
    const QPoint below = button.mapToGlobal(QPoint(button.width() / 2, button.height() + arrowGap));
    QPoint at(below.x() - width() / 2, below.y());
    if (const QScreen* screen = button.screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the panel is wider than the screen. With an area from 0 to 1919, a panel
        // 180 wide under a button centred at 1900 moves from 1810 to 1739.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        // No room below: above the button instead.
        if (at.y() + height() > area.bottom())
            at.setY(button.mapToGlobal(QPoint(0, 0)).y() - arrowGap - height());
    }
    move(at);
    show();
}

void EditorStylePopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset lets the border, one pixel wide, fall on whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(shape, Theme::Colors::surfaceRaised().current());
    p.setPen(QPen(Theme::Colors::separator().current(), 1));
    p.drawPath(shape);
}

void EditorStylePopover::keyPressEvent(QKeyEvent* event)
{
    // The handler comes first and can therefore take Escape too.
    if (keyHandler && keyHandler(event))
        return;
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorStylePopover::mousePressEvent(QMouseEvent* event)
{
    // A press on the own button closes the popover without opening it again.
    if (!rect().contains(event->position().toPoint()) && m_owner
        && m_owner->rect().contains(m_owner->mapFromGlobal(event->globalPosition().toPoint())))
        setAttribute(Qt::WA_NoMouseReplay);
    // The base class closes a popup on a press outside it. Qt may then replay that press to the
    // widget below, which on the owner would toggle the popover open again.
    QWidget::mousePressEvent(event);
}

void EditorStylePopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // One object announces its closing once, however often it is hidden.
    if (!m_announced) {
        m_announced = true;
        emit closed();
    }
}
