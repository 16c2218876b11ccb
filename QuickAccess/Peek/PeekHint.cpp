/*
 * Measures and draws a capsule holding a key cap and a text. size() adds up the same paddings, cap
 * size and text width that paint() lays out again, so a change to one must be made in the other.
 * Both use textFont() and capFont(), which keeps measured and drawn widths equal.
 */
#include "QuickAccess/Peek/PeekHint.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Cards/CardMaterial.h"
#include "QuickAccess/Cards/CardShadow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double spacing = 6;
// From left to right: 8, the cap, 6 of spacing, the text, 11.
constexpr double padLeading = 8, padTrailing = 11, padVertical = 6;
constexpr double capPadX = 6, capPadY = 2.5, capRadius = 4.5;
const QString capLabel = QStringLiteral("space");

QFont textFont()
{
    QFont font;
    // Set in pixels, so the measured widths do not depend on the screen's DPI.
    font.setPixelSize(12); // 11.5 points, on whole pixels
    return font;
}

QFont capFont()
{
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The key cap: its label on a faint rounded key.
QSizeF capSize()
{
    const QFontMetricsF m(capFont());
    return {m.horizontalAdvance(capLabel) + 2 * capPadX, m.height() + 2 * capPadY};
}

void paintCap(QPainter& painter, const QRectF& r)
{
    QPainterPath key;
    key.addRoundedRect(r, capRadius, capRadius);
    painter.fillPath(key, QColor::fromRgbF(1, 1, 1, 0.15f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.2f), 0.5));
    painter.drawPath(key);
    painter.setFont(capFont());
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.8f));
    painter.drawText(r, Qt::AlignCenter, capLabel);
}

} // namespace

PeekHint::PeekHint(QString text) : m_text(std::move(text)) {}

QSizeF PeekHint::size() const
{
    const QFontMetricsF m(textFont());
    const QSizeF cap = capSize();
    // The taller of cap and text decides: a 17 high cap beside 15 high text gives 17 + 12 = 29.
    const double height = std::max(cap.height(), m.height()) + 2 * padVertical;
    return {padLeading + cap.width() + spacing + m.horizontalAdvance(m_text) + padTrailing, height};
}

void PeekHint::paint(QPainter& painter, QPointF topCenter, bool compositor) const
{
    const QSizeF s = size();
    const QRectF r(topCenter.x() - s.width() / 2, topCenter.y(), s.width(), s.height());
    // The painter belongs to the caller, so its pen, font and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn first, so that the capsule covers the shadow's inner part.
    CardShadow::draw(painter, r, r.height() / 2, Theme::Shadow::soft());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(capsule, CardMaterial::overDesktop(compositor));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.13f), 1));
    painter.drawPath(capsule);
    const QSizeF cap = capSize();
    // Centred vertically by its own height, as the capsule may be taller than cap and padding.
    const QRectF capRect(r.left() + padLeading, r.center().y() - cap.height() / 2, cap.width(), cap.height());
    paintCap(painter, capRect);
    painter.setFont(textFont());
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.62f));
    // What remains between cap and trailing padding, which by size() equals the text's advance.
    painter.drawText(QRectF(capRect.right() + spacing, r.top(), r.right() - padTrailing - capRect.right() - spacing, r.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
    painter.restore();
}
