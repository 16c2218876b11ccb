/*
 * Places and paints the chip in a card's corner and tells which corner states act as buttons.
 * chipFrame() scales with the chrome and buttonSquare() does not, so the picture and the click
 * area are separate rectangles. isButton() and help() name the same two states and must be changed
 * together, or a button loses its tooltip.
 */
#include "QuickAccess/Cards/CountdownCorner.h"

#include "DesignSystem/Glyphs.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Cards/CardSurfaces.h"
#include "QuickAccess/Cards/CountdownRing.h"

#include <QPainter>

namespace {

constexpr double chip = 19;
constexpr double content = 13;
constexpr double edge = 10;

} // namespace

QRectF CountdownCorner::chipFrame(QSizeF card, double c)
{
    // Measured back from the far edges: a 200 × 150 card at c = 1 puts the chip at (171, 121), 19
    // across.
    return {card.width() - (edge + chip) * c, card.height() - (edge + chip) * c, chip * c, chip * c};
}

QRectF CountdownCorner::buttonSquare(QSizeF card)
{
    return {card.width() - buttonSide, card.height() - buttonSide, buttonSide, buttonSide};
}

bool CountdownCorner::isButton(CardLayers::Corner corner)
{
    return corner == CardLayers::Corner::freezeWedge || corner == CardLayers::Corner::frozenBadge;
}

QString CountdownCorner::help(CardLayers::Corner corner)
{
    switch (corner) {
    case CardLayers::Corner::freezeWedge:
        return QStringLiteral("Keep on screen");
    case CardLayers::Corner::frozenBadge:
        return QStringLiteral("Resume auto-close");
    default:
        return {};
    }
}

void CountdownCorner::paint(QPainter& painter, CardLayers::Corner corner, QSizeF card, double c, double ringFraction)
{
    if (corner == CardLayers::Corner::none)
        return;
    const QRectF disc = chipFrame(card, c);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    CardSurfaces::whiteControl(painter, disc, disc.width() / 2, 0, CardShadow::black(0.22, 2, 0, 0.5));

    // Leaves a margin of (19 - 13) / 2 = 3 units times c around the content.
    const QRectF inner(disc.center() - QPointF(content * c / 2, content * c / 2), QSizeF(content * c, content * c));
    switch (corner) {
    case CardLayers::Corner::countdownIndicator:
        CountdownRing::paint(painter, inner, 2.5 * c, ringFraction);
        break;
    case CardLayers::Corner::freezeWedge:
        // Ignores ringFraction: the button shows a full ring however much time is left.
        CountdownRing::paint(painter, inner, 2.5 * c, 1.0);
        break;
    case CardLayers::Corner::frozenBadge:
    case CardLayers::Corner::permanentBadge:
        Glyphs::draw(painter, QStringLiteral("snowflake"), inner.center(), 10 * c, QFont::Bold, QColor(0, 0, 0, 178));
        break;
    case CardLayers::Corner::none:
        break;
    }
    painter.restore();
}
