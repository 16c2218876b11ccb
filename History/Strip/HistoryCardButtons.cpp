/*
 * Draws two custom-painted buttons that share a hover flag. The base class flips the flag as the
 * pointer enters and leaves and asks for a repaint, and each paint handler combines it with Qt's
 * own pressed state to pick colour and scale. The pill measures itself with the same font it
 * paints with, while the disc has a fixed size.
 */
#include "History/Strip/HistoryCardButtons.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont pillFont()
{
    QFont font = Theme::Typography::caption();
    font.setWeight(QFont::DemiBold);
    return font;
}

// Brightness: lighter while hovered, darker while pressed.
QColor lit(QColor colour, bool hovered, bool pressed)
{
    // Pressed is tested first, since a button held under the pointer is hovered too and would
    // otherwise brighten.
    if (pressed)
        return colour.darker(106);
    return hovered ? colour.lighter(110) : colour;
}

void scaleAroundCentre(QPainter& painter, const QRectF& rect, double scale)
{
    // The last transform set acts first on a point: centre to origin, scale, then back. On a
    // 24-wide disc at 0.9 the left edge 0 lands on 12 - 12 * 0.9 = 1.2, so the shape shrinks
    // evenly inwards.
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
}

} // namespace

HistoryPillButton::HistoryPillButton(QString symbol, const QString& title, QWidget* parent)
    : HistoryHoverButton(parent), m_symbol(std::move(symbol))
{
    setText(title);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize HistoryPillButton::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    const double symbol = metrics.height();
    // Padding, square symbol cell, gap, title, padding. A font height of 16 and a title 50 wide
    // give 90 by 26. The 24 taken off the text width in paintEvent is 10 + 4 + 10, which leaves
    // the title its 50.
    return QSizeF(10 + symbol + 4 + metrics.horizontalAdvance(text()) + 10, metrics.height() + 10).toSize();
}

void HistoryPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    scaleAroundCentre(painter, r, isDown() ? 0.96 : 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lit(Theme::Colors::accent().current(), isHovered(), isDown()));
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QFontMetricsF metrics(pillFont());
    const double symbol = metrics.height();
    Glyphs::draw(painter, m_symbol, QPointF(10 + symbol / 2, r.center().y()), symbol * 0.85, QFont::DemiBold, Qt::white);
    painter.setFont(pillFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(10 + symbol + 4, 0, r.width() - symbol - 24, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void HistoryHoverButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HistoryHoverButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

HistoryCircleButton::HistoryCircleButton(std::function<QString()> symbol, double symbolSize, QColor hoverTint, QWidget* parent)
    : HistoryHoverButton(parent), m_symbol(std::move(symbol)), m_symbolSize(symbolSize), m_hoverTint(std::move(hoverTint))
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize HistoryCircleButton::sizeHint() const { return {diameter, diameter}; }

void HistoryCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const bool active = isHovered() || isDown();
    scaleAroundCentre(painter, r, isDown() ? 0.9 : 1);
    painter.setPen(Qt::NoPen);
    // Pressing counts as active, so the darkened fill comes from the tint and not from the faint
    // white.
    QColor fill = active ? m_hoverTint : QColor(255, 255, 255, 41);
    if (isDown())
        fill = fill.darker(106);
    painter.setBrush(fill);
    painter.drawEllipse(r);
    QColor glyph = Qt::white;
    glyph.setAlphaF(active ? 1 : 0.9);
    Glyphs::draw(painter, m_symbol(), r.center(), m_symbolSize * 1.25, QFont::Bold, glyph);
}
