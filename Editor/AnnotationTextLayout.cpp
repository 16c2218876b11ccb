/*
 * Lays text out in units of one point, measures it and keeps the result for drawing. The
 * constructor breaks the text into lines and records the line height and overall size; draw only
 * paints them. shared hands out finished layouts from a cache, so repeated use of the same text,
 * font and wrap width skips the layout work.
 */
#include "Editor/AnnotationTextLayout.h"

#include <QCache>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextOption>

#include <cmath>
#include <limits>

namespace {

// Text is laid out for a 72 dpi device, where one point is one unit; the glyphs then scale
// with the painter's transform, never with the target device's resolution.
QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch are 2834.6 per metre, rounded to 2835.
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace

QFont AnnotationTextLayout::sized(QFont font, double size)
{
    // Qt rejects point sizes of zero or less, so these become 0.01.
    font.setPointSizeF(std::max(size, 0.01));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

AnnotationTextLayout::AnnotationTextLayout(const QString& text, const QFont& font, double wrapWidth)
{
    QString laidOut = text;
    // QTextLayout breaks lines at the line separator, not at a newline.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(laidOut, font, layoutDevice());
    QTextOption option;
    // Zero, negative and infinite widths all mean no wrapping.
    const bool wraps = wrapWidth > 0 && std::isfinite(wrapWidth);
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);

    const QFontMetricsF metrics(font, layoutDevice());
    m_lineHeight = metrics.ascent() + metrics.descent() + metrics.leading();

    double width = 0;
    double y = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        if (wraps)
            line.setLineWidth(wrapWidth);
        else
            line.setLineWidth(std::numeric_limits<float>::max() / 4);
        // Without this, height() leaves out the leading, and lines would sit closer than
        // m_lineHeight says.
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The natural width, not the width allowed, so the size hugs the text.
        width = std::max(width, line.naturalTextWidth());
    }
    m_layout->endLayout();
    m_size = QSizeF(width, y);
}

AnnotationTextLayout::~AnnotationTextLayout() = default;

void AnnotationTextLayout::draw(QPainter& painter, QPointF topLeft) const
{
    m_layout->draw(&painter, topLeft);
}

std::shared_ptr<const AnnotationTextLayout> AnnotationTextLayout::shared(const QString& text, const QFont& font, double wrapWidth)
{
    using Entry = std::shared_ptr<const AnnotationTextLayout>;
    // One cache per thread, as QCache does no locking; an entry costs 1, so up to 2048 layouts
    // stay.
    thread_local QCache<QString, Entry> cache(2048);
    // The font's own key leaves out hinting and kerning, which sized() fixes anyway.
    const QString key = font.key() + QLatin1Char('|') + QString::number(wrapWidth, 'g', 17) + QLatin1Char('|') +
                        QString::number(font.hintingPreference()) + QString::number(int(font.kerning())) + QLatin1Char('|') + text;
    if (const Entry* hit = cache.object(key))
        return *hit;
    auto layout = std::make_shared<const AnnotationTextLayout>(text, font, wrapWidth);
    // The cache owns the Entry, not the layout: eviction drops one reference, and callers keep
    // theirs.
    cache.insert(key, new Entry(layout));
    return layout;
}
