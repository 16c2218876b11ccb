/*
 * Draws a fixed-size icon button from three settings: active, busy and tint. Setters that change
 * the look ask for a repaint, and paintEvent layers the hover, the fill and the symbol in that
 * order.
 */
#include "Editor/Window/EditorIconButton.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/RingSpinner.h"
#include "Editor/Window/EditorBarPainting.h"

#include <QPainter>

EditorIconButton::EditorIconButton(const QString& symbol, double pointSize, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent), m_symbol(symbol), m_pointSize(pointSize)
{
    setFixedSize(side, side);
}

void EditorIconButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void EditorIconButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

bool EditorIconButton::isBusy() const { return m_spinner != nullptr; }

void EditorIconButton::setBusy(bool busy)
{
    // A temporary spinner is built just to learn its size for centring. A 15-point size would
    // start at (28 - 15) / 2 = 6.
    const QSize size = RingSpinner(QColor(Qt::white), 15, 2).sizeHint();
    EditorBarPainting::setSpinner(*this, m_spinner, busy, QColor(Qt::white), 15,
                                  QRect(QPoint((side - size.width()) / 2, (side - size.height()) / 2), size));
}

void EditorIconButton::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

void EditorIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r = rect();
    EditorBarPainting::hover(painter, r, highlight());
    if (m_active || isBusy())
        EditorBarPainting::selectedFill(painter, r, false);
    // The spinner set by setBusy() stands where the symbol would be, so the symbol is left out.
    if (isBusy())
        return;
    const QColor color = m_tint.value_or(EditorBarPainting::foreground(m_active));
    Glyphs::draw(painter, m_symbol, r.center(), m_pointSize, QFont::Medium, color);
}
