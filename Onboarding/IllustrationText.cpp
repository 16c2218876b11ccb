/*
 * Measures and draws text with a font 16 times the design size. Widths given in design points are
 * multiplied by 16 before they meet the font's metrics, and results are divided by 16 on the way
 * out. For drawing, the painter is moved to the text's place, then scaled by 1/16, and its state
 * is restored afterwards.
 */
#include "Onboarding/IllustrationText.h"

#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr double magnification = 16;

} // namespace

IllustrationText::IllustrationText(double size, QFont::Weight weight) : m_font(Theme::Typography::standardFamily())
{
    // Rounding to a whole pixel here costs at most 1/32 of a point: 8.5 becomes exactly 136 and
    // 10.5 becomes 168. The floor of 1 is there because Qt rejects a pixel size of zero or less.
    m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * magnification))));
    m_font.setWeight(weight);
    m_font.setHintingPreference(QFont::PreferNoHinting); // metrics that scale with the picture
}

double IllustrationText::width(const QString& text) const
{
    return QFontMetricsF(m_font).horizontalAdvance(text) / magnification;
}

double IllustrationText::lineHeight() const { return QFontMetricsF(m_font).height() / magnification; }

void IllustrationText::drawLine(QPainter& painter, const QString& text, const QRectF& box, const QColor& color) const
{
    const QFontMetricsF metrics(m_font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width() * magnification);
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(1 / magnification, 1 / magnification);
    painter.setFont(m_font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, box.width() * magnification, box.height() * magnification),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

double IllustrationText::drawWrapped(QPainter* painter, const QString& text, QPointF topLeft, double width,
                                     int maxLines, double lineSpacing, const QColor& color) const
{
    if (text.isEmpty() || maxLines < 1)
        return 0;
    const QFontMetricsF metrics(m_font);
    const double lineWidth = width * magnification;
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    QList<QString> lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line has no extent until its width is set, so this must come before textStart() and
        // textLength() are read.
        line.setLineWidth(lineWidth);
        QString shown = text.mid(line.textStart(), line.textLength());
        // Only when text remains past the last allowed line is that line replaced by the whole
        // remainder, which elidedText() then cuts to the width with an ellipsis.
        if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < text.size())
            shown = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, lineWidth);
        // Drops the space left at the point where the line broke.
        lines.append(shown.trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        return 0;
    const double step = metrics.height() / magnification + lineSpacing;
    if (painter) {
        painter->save();
        painter->setFont(m_font);
        painter->setPen(color);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            painter->save();
            // Moved before scaling, so the offset counts in design points and isn't shrunk by 16.
            painter->translate(topLeft + QPointF(0, static_cast<double>(i) * step));
            painter->scale(1 / magnification, 1 / magnification);
            // Drawing at a point places the baseline there; the ascent puts the line's top at the
            // translated origin.
            painter->drawText(QPointF(0, metrics.ascent()), lines[i]);
            painter->restore();
        }
        painter->restore();
    }
    // Spacing falls between lines, not after the last: three lines of height 10 with spacing 2
    // take 3 * 12 - 2 = 34.
    return static_cast<double>(lines.size()) * step - lineSpacing;
}
