/*
 * Keeps a style control's popover, its place in the model's count of open popovers and any running
 * preview in step, and paints the control's face. Clicks, the popover's own closing and the hiding
 * of the button all pass through setShowPopover, which acts only on a real change of
 * m_showPopover. Derived classes supply the glyph and the popover's content, which are asked for
 * while painting and while opening. The destructor undoes the model's side by itself.
 */
#include "Editor/Window/EditorStyleButton.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorBarPainting.h"
#include "Editor/Window/EditorStylePopover.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr double chevronSize = 7;
}

EditorStyleButton::EditorStyleButton(EditorViewModel& vm, QSize size, const QString& tooltip, const QString& shortcut,
                                     QWidget* parent)
    : HoverButton([this] { setShowPopover(!m_showPopover); }, parent), m_vm(vm), m_size(size)
{
    setFixedSize(size);
    setToolTip(tooltip);
    if (!shortcut.isEmpty())
        setProperty("morvexShortcut", shortcut);
    setAccessibleName(tooltip);
    // The face follows the shown style values, whichever of them changes.
    for (auto signal : {&EditorViewModel::annotationsChanged, &EditorViewModel::selectedIDsChanged})
        connect(&vm, signal, this, qOverload<>(&QWidget::update));
    // update() is overloaded, so qOverload<> picks the form without arguments. It only schedules a
    // repaint, so several signals from one change normally cost one paint.
    connect(&vm, &EditorViewModel::colorHexChanged, this, qOverload<>(&QWidget::update));
    connect(&vm, &EditorViewModel::lineWidthChanged, this, qOverload<>(&QWidget::update));
    connect(&vm, &EditorViewModel::fillStyleChanged, this, qOverload<>(&QWidget::update));
    connect(&vm, &EditorViewModel::textStyleChanged, this, qOverload<>(&QWidget::update));
    connect(&vm, &EditorViewModel::toolChanged, this, qOverload<>(&QWidget::update));
}

EditorStyleButton::~EditorStyleButton()
{
    // A control that goes away with its popover open closes it the ordinary way.
    if (m_showPopover) {
        // Only the model's side is undone here. The popover is a child of this widget and is
        // deleted with it.
        m_showPopover = false;
        m_vm.setStylePopoverCount(std::max(m_vm.stylePopoverCount() - 1, 0));
        m_vm.revertStylePreview();
    }
    // Cuts the closed signal off, so it cannot call setShowPopover on a button that is already
    // being destroyed.
    if (m_popover)
        m_popover->disconnect(this);
}

void EditorStyleButton::setShowPopover(bool shown)
{
    // A repeated call must not move the count again, for instance when the button is hidden while
    // its popover is already closed.
    if (shown == m_showPopover)
        return;
    m_showPopover = shown;
    if (shown) {
        m_vm.setStylePopoverCount(m_vm.stylePopoverCount() + 1);
        auto* popover = new EditorStylePopover(this);
        m_popover = popover;
        connect(popover, &EditorStylePopover::closed, this, [this] { setShowPopover(false); });
        // The content goes in before showBelow, which places the popover by its finished size.
        fillPopover(*popover);
        popover->showBelow(*this);
    } else {
        m_vm.setStylePopoverCount(std::max(m_vm.stylePopoverCount() - 1, 0));
        m_vm.revertStylePreview();
        if (EditorStylePopover* popover = m_popover) {
            // Pointer and connection go before close(), because closing hides the popover and
            // would announce it back into this method. Deletion waits for the event loop, since
            // this call may come from inside the popover's own hideEvent.
            m_popover = nullptr;
            popover->disconnect(this);
            popover->close();
            popover->deleteLater();
        }
    }
    update();
    emit popoverShownChanged(shown);
}

void EditorStyleButton::hideEvent(QHideEvent* event)
{
    // A control the palette takes away closes its popover with it.
    HoverButton::hideEvent(event);
    setShowPopover(false);
}

void EditorStyleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    EditorBarPainting::hover(p, bounds, highlight());
    const QSizeF glyph = glyphSize();
    // Glyph, gap and chevron are centred as one group. In a button 44 wide, a glyph of 20 with a
    // gap of 2 gives 29, so the group runs from 7.5 to 36.5.
    const double width = glyph.width() + glyphSpacing() + chevronSize;
    const double left = bounds.center().x() - width / 2;
    const QRectF glyphRect(left, bounds.center().y() - glyph.height() / 2, glyph.width(), glyph.height());
    p.save();
    paintGlyph(p, glyphRect);
    p.restore();
    Glyphs::draw(p, QStringLiteral("chevron.down"), QPointF(glyphRect.right() + glyphSpacing() + chevronSize / 2, bounds.center().y()),
                 chevronSize, QFont::Bold, Theme::Colors::textSecondary().current());
}
