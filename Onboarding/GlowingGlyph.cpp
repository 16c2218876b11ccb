/*
 * Draws one glyph in the middle of a small fixed square and keeps a shadow of the same colour on
 * the widget as its glow.
 */
#include "Onboarding/GlowingGlyph.h"

#include "DesignSystem/MorvexShadow.h"
#include "DesignSystem/Glyphs.h"

#include <QPainter>

#include <cmath>

GlowingGlyph::GlowingGlyph(const QString& symbol, double pointSize, QFont::Weight weight, const QColor& color,
                           double glowOpacity, double glowRadius, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_pointSize(pointSize), m_weight(weight), m_color(color),
      m_glowOpacity(glowOpacity), m_glowRadius(glowRadius)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    updateGlow();
}

void GlowingGlyph::setGlyph(const QString& symbol, const QColor& color)
{
    m_symbol = symbol;
    m_color = color;
    updateGlow();
    update();
}

QSize GlowingGlyph::sizeHint() const
{
    // Rounds up and leaves a pixel on each side: a size of 13.5 gives 14 + 2 = 16.
    const int side = int(std::ceil(m_pointSize)) + 2;
    return {side, side};
}

void GlowingGlyph::updateGlow()
{
    // With no opacity or no radius the widget never gets a shadow at all, and setGlyph() then
    // changes the symbol alone.
    if (m_glowOpacity <= 0 || m_glowRadius <= 0)
        return;
    QColor glow = m_color;
    glow.setAlphaF(float(m_glowOpacity));
    // Qt's blur spreads about half as far as the design's radius means.
    morvexShadow(*this, {glow, 2 * m_glowRadius, 0, 0});
}

void GlowingGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Glyphs::draw(painter, m_symbol, QRectF(rect()).center(), m_pointSize, m_weight, m_color);
}
