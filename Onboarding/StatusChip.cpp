/*
 * Shows one yes-or-no state as a capsule with a coloured mark and a caption, sized to fit its own
 * text. The flag picks the wording, the symbol and the mark's colour, and the fixed size follows
 * from the wording, so a change of state renews the accessible name, the size and the picture
 * together. Measuring and painting lay out the same row: padding, symbol, gap, text, padding.
 */
#include "Onboarding/StatusChip.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 4;
constexpr int spacing = 4;

double symbolSize() { return Theme::Typography::caption().pixelSize() + 1; }

} // namespace

StatusChip::StatusChip(bool granted, QWidget* parent) : QWidget(parent), m_granted(granted)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The font must be set before setFixedSize, because sizeHint measures the text with font().
    setFont(Theme::Typography::caption());
    setAccessibleName(text());
    setFixedSize(sizeHint());
}

void StatusChip::setGranted(bool granted)
{
    if (granted == m_granted)
        return;
    m_granted = granted;
    setAccessibleName(text());
    // The two wordings differ in length, so the width has to be worked out again from the new
    // text.
    setFixedSize(sizeHint());
    update();
}

QString StatusChip::text() const
{
    return m_granted ? QStringLiteral("Permission granted") : QStringLiteral("Permission not yet granted");
}

QString StatusChip::symbol() const
{
    return m_granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle.fill");
}

QSize StatusChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The symbol's side is rounded up here but used unrounded in paintEvent, so the text area is
    // no narrower than the measured text. With a side of 13 and text 60 wide the content is 13 + 4
    // + 60 = 77, and the chip 77 + 24 = 101.
    const int content = int(std::ceil(symbolSize())) + spacing + metrics.horizontalAdvance(text());
    return {content + 2 * horizontalPadding, std::max(metrics.height(), int(std::ceil(symbolSize()))) + 2 * verticalPadding};
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the one-pixel outline within the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    QColor fill = Theme::Colors::surface().dark();
    fill.setAlphaF(0.55F);
    painter.setPen(QPen(Theme::Colors::separator().dark(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);

    const double side = symbolSize();
    const QColor mark = m_granted ? Theme::Colors::success().dark() : Theme::Colors::warning().dark();
    Glyphs::draw(painter, symbol(), QPointF(horizontalPadding + side / 2, height() / 2.0), side, QFont::DemiBold, mark);
    painter.setPen(Theme::Colors::textSecondary().dark());
    painter.setFont(font());
    const QRectF textArea(horizontalPadding + side + spacing, 0, width() - horizontalPadding - side - spacing, height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text());
}
