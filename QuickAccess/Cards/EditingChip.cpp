/*
 * Measures and paints the Editing capsule from one set of paddings. paint() gets its rectangle
 * from frame(), so a caller that lays out with frame() gets the capsule's own area. Both use
 * wordFont(), because another weight could change the measured width.
 */
#include "QuickAccess/Cards/EditingChip.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Cards/CardSurfaces.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double glyph = 9;
constexpr double spacing = 5;
constexpr double padX = 8;
constexpr double padY = 4;

const QString& word()
{
    static const QString text = QStringLiteral("Editing");
    return text;
}

QFont wordFont()
{
    QFont f = Theme::Typography::caption();
    f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

QRectF EditingChip::frame(QPointF topLeft)
{
    const QFontMetricsF metrics(wordFont());
    const double height = std::max(glyph, metrics.height()) + 2 * padY;
    // The width is the word's advance plus 8 + 9 + 5 + 8 = 30.
    return {topLeft, QSizeF(padX + glyph + spacing + metrics.horizontalAdvance(word()) + padX, height)};
}

void EditingChip::paint(QPainter& painter, QPointF topLeft, double opacity, const CardMaterial::Fill& material)
{
    if (opacity <= 0)
        return;
    const QRectF chip = frame(topLeft);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied, so a fade already set on the painter still applies.
    painter.setOpacity(painter.opacity() * opacity);
    CardSurfaces::darkCapsule(painter, chip, CardShadow::black(0.35, 5, 0, 2), material, 0.55, 0.28);

    const QColor ink(255, 255, 255, 235);
    Glyphs::draw(painter, QStringLiteral("pencil"), QPointF(chip.left() + padX + glyph / 2, chip.center().y()), glyph,
                 QFont::DemiBold, ink);
    painter.setFont(wordFont());
    painter.setPen(ink);
    // The box runs past the chip's right edge, but the left-aligned word ends 8 units before that
    // edge.
    painter.drawText(QRectF(chip.left() + padX + glyph + spacing, chip.top(), chip.width(), chip.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, word());
    painter.restore();
}
