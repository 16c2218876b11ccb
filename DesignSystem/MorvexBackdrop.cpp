/*
 * Paints four layers from the bottom up: a flat base, a diagonal gradient, a radial glow and the
 * stars. Each is worked out from the widget's current size; the glow's centre moves with that
 * size, but its radius stays fixed.
 */
#include "DesignSystem/MorvexBackdrop.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/Starfield.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

QColor hex(const char* text) { return ColorHex::viewColor(QLatin1String(text)); }

} // namespace

MorvexBackdrop::MorvexBackdrop(QPointF glow, QWidget* parent) : QWidget(parent), m_glow(glow)
{
    // paintEvent() starts by filling the whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MorvexBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const double w = bounds.width(), h = bounds.height();

    painter.fillRect(bounds, hex("#0B0B12"));

    QLinearGradient diagonal(bounds.topLeft(), bounds.bottomRight());
    diagonal.setColorAt(0, hex("#191641"));
    diagonal.setColorAt(0.5, hex("#0B0B12"));
    diagonal.setColorAt(1, hex("#27175A"));
    painter.fillRect(bounds, diagonal);

    // Full colour out to 4 points, clear at 580 and beyond.
    constexpr double startRadius = 4, endRadius = 580;
    QColor violet = hex("#7A3DE8");
    violet.setAlphaF(0.26);
    // The same violet with no alpha, so the fade changes only opacity and not hue.
    QColor clear = violet;
    clear.setAlphaF(0);
    QRadialGradient glowGradient(QPointF(m_glow.x() * w, m_glow.y() * h), endRadius);
    glowGradient.setColorAt(0, violet);
    glowGradient.setColorAt(startRadius / endRadius, violet);
    glowGradient.setColorAt(1, clear);
    painter.fillRect(bounds, glowGradient);

    // Set after the fills, so it dims the stars alone.
    painter.setOpacity(0.9);
    Starfield::draw(painter, Starfield::stars(starCount), w, h);
}
