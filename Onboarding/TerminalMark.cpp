/*
 * Paints a small terminal screen from measures that are fractions of its side. The measures come
 * first, relative to the square's own corner; drawing then centres the square in the frame, builds
 * the screen with its lit edges on an offscreen layer, and lays the chevron and the cursor bar
 * over the result. The caller's painter state is saved and restored around the work.
 */
#include "Onboarding/TerminalMark.h"

#include "Onboarding/ChevronGlyph.h"
#include "Onboarding/IllustrationInk.h"
#include "Onboarding/IllustrationLayer.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <initializer_list>
#include <utility>

using IllustrationInk::hex;

namespace {

// The gradient runs between the rectangle's own top and bottom, so pass the rectangle where it
// will be painted, already translated. Stops go from 0 at the top to 1 at the bottom.
QLinearGradient vertical(const QRectF& rect, std::initializer_list<std::pair<double, const char*>> stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    for (const auto& [at, color] : stops)
        gradient.setColorAt(at, hex(color));
    return gradient;
}

// A white edge fading from `topLeft` to `bottomRight` opacity across `rect`, inside its outline.
void innerEdge(QPainter& painter, const QRectF& rect, double radius, double width, double topLeft, double bottomRight)
{
    QLinearGradient fade(rect.topLeft(), rect.bottomRight());
    fade.setColorAt(0, QColor(255, 255, 255, static_cast<int>(topLeft * 255)));
    fade.setColorAt(1, QColor(255, 255, 255, static_cast<int>(bottomRight * 255)));
    // A pen straddles its path, so moving the path in by half the width puts the stroke's outer
    // side on the outline. The radius shrinks by the same amount to keep the corners concentric,
    // and stops at zero when the pen is wider than twice the radius.
    const QRectF inside = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(fade), width));
    painter.drawRoundedRect(inside, std::max(0.0, radius - width / 2), std::max(0.0, radius - width / 2));
}

} // namespace

TerminalMark::Metrics TerminalMark::metrics(double side)
{
    // The floors take over at small sizes: the chevron's face below a side of about 27.6, the bar
    // below about 26, the sharp edge below 125. At side 16 the face would be 0.696 and becomes
    // 1.2.
    const double face = std::max(0.0435 * side, 1.2);
    // The bar is placed by its centre line, at 0.4988 of the side, so a floored bar thickens
    // evenly up and down. At side 16 it is 1 high and starts at 7.98 - 0.5 = 7.48.
    const double bar = std::max(0.0385 * side, 1.0);
    return Metrics{
        0.212 * side,
        0.013 * side,
        0.004 * side,
        std::max(0.004 * side, 0.5),
        QRectF(0.1885 * side, 0.204 * side, 0.181 * side, 0.2325 * side),
        face,
        QRectF(0.397 * side, 0.4988 * side - bar / 2, 0.211 * side, bar),
        0.25 * bar,
    };
}

void TerminalMark::draw(QPainter& painter, const QRectF& frame)
{
    const double side = std::min(frame.width(), frame.height());
    if (side <= 0)
        return;
    const Metrics m = metrics(side);
    const QRectF screen(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QPainterPath outline;
    outline.addRoundedRect(screen, m.cornerRadius, m.cornerRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // The screen and its two inner edges, all cut to the screen's outline.
        IllustrationLayer layer(painter, screen);
        QPainter& p = layer.painter();
        p.fillPath(outline, vertical(screen, {{0, "#323232"}, {0.3, "#2B2B2B"}, {0.55, "#1E1E1E"}, {0.86, "#151515"},
                                              {1, "#131313"}}));
        // The soft edge has a layer of its own so that the blur touches neither the screen's fill
        // nor the sharp edge drawn afterwards.
        IllustrationLayer glow(p, screen);
        innerEdge(glow.painter(), screen, m.cornerRadius, m.glowWidth, 0.32, 0.13);
        glow.blur(m.glowBlur);
        glow.composite();
        innerEdge(p, screen, m.cornerRadius, m.edgeWidth, 0.22, 0.09);
        // Clipping comes after both edges, since the blur spreads colour past the rounded outline.
        layer.clipTo(outline);
        layer.composite();
    }
    painter.setPen(Qt::NoPen);
    const QRectF chevron = m.chevron.translated(screen.topLeft());
    painter.setBrush(vertical(chevron, {{0, "#F2F2F2"}, {0.28, "#FFFFFF"}, {1, "#D0D0D0"}}));
    painter.drawPath(ChevronGlyph(m.chevronFace).path(chevron));
    const QRectF cursor = m.cursor.translated(screen.topLeft());
    painter.setBrush(vertical(cursor, {{0, "#A4A4A4"}, {1, "#747474"}}));
    painter.drawRoundedRect(cursor, m.cursorRadius, m.cursorRadius);
    painter.restore();
}
