/*
 * Paints the shared hover and selection looks and manages the busy spinner. The fills save and
 * restore the painter, so callers get it back unchanged; the spinner's only state is the pointer
 * the caller passes in.
 */
#include "Editor/Window/EditorBarPainting.h"

#include "DesignSystem/RingSpinner.h"
#include "DesignSystem/Theme.h"

#include <QPainter>
#include <QPainterPath>

void EditorBarPainting::hover(QPainter& painter, const QRectF& rect, double highlight)
{
    if (highlight <= 0)
        return;
    QColor c = Theme::Colors::textPrimary().current();
    // Values above 1 are capped; 0.5 gives an alpha of 0.06.
    c.setAlphaF(0.12 * std::min(1.0, highlight));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawRoundedRect(rect, 6, 6);
    painter.restore();
}

void EditorBarPainting::selectedFill(QPainter& painter, const QRectF& rect, bool shadow)
{
    const QColor accent = Theme::Colors::accent().current();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (shadow) {
        // Blur 4, one point down: a few widening rings fading out.
        for (int i = 4; i >= 1; --i) {
            QColor c = accent;
            // The outermost ring (i = 4) grows by 2.4 at alpha 0.025, the innermost (i = 1) by 0.6
            // at 0.099. They overlap, so the tint builds up towards the control.
            c.setAlphaF(0.45 * 0.22 * (5 - i) / 4);
            painter.setBrush(c);
            painter.drawRoundedRect(rect.translated(0, 1).adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6), 6 + i * 0.6, 6 + i * 0.6);
        }
    }
    painter.setBrush(accent);
    painter.drawRoundedRect(rect, 6, 6);
    painter.restore();
}

QColor EditorBarPainting::foreground(bool selected)
{
    return selected ? QColor(Qt::white) : Theme::Colors::textPrimary().current();
}

void EditorBarPainting::setSpinner(QWidget& owner, RingSpinner*& spinner, bool busy, const DynamicColor& color, double size,
                                   const QRect& place)
{
    // A non-null pointer means busy, so repeated calls do nothing; a new colour or place is not
    // applied while a spinner is up.
    if (busy == (spinner != nullptr))
        return;
    if (busy) {
        spinner = new RingSpinner(color, size, 2, &owner);
        // Clicks on the spinner reach the control beneath it.
        spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        spinner->setGeometry(place);
        spinner->show();
    } else {
        spinner->hide();
        // Deletion waits for the event loop, hence the hide first; the cleared pointer lets the
        // next busy call create a new spinner.
        spinner->deleteLater();
        spinner = nullptr;
    }
    owner.update();
}
