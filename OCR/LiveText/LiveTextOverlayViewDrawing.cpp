// The line pills, the QR boxes and chips, and the selection; and the chips' layout and texts.

#include "OCR/LiveText/LiveTextOverlayView.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

using OCR::TextFragment;
using Platform::Rect;

namespace {

// Either box side under this leaves the code without a chip; it is also the icon-only chip's size.
constexpr double kChipMinimum = 26;
constexpr double kChipWithText = 72;
// 9 before the text, 6 between it and the button, the 18 button and 5 after it.
constexpr double kChipChrome = 38;

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

// The text is for display only: url.host() leaves out the port and any user name, so it cannot be
// turned back into the link. Path /a, query b=1 and fragment c are joined to the host as /a?b=1#c.
QString LiveTextOverlayView::displayLink(const QString& payload)
{
    const QUrl url(payload, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return payload;
    QString host = url.host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    QString rest = url.path(QUrl::FullyDecoded);
    const QString query = url.query(QUrl::FullyDecoded);
    if (!query.isEmpty())
        rest += QLatin1Char('?') + query;
    // Tested once the query is joined but before the fragment, so a path of / is dropped when
    // alone or followed by a fragment, while /?b=1 keeps its slash.
    if (rest == QLatin1String("/"))
        rest.clear();
    const QString fragment = url.fragment(QUrl::FullyDecoded);
    if (!fragment.isEmpty())
        rest += QLatin1Char('#') + fragment;
    return host + rest;
}

std::vector<QRChip> LiveTextOverlayView::layoutQRChips(const std::vector<TextFragment>& lines)
{
    const QFontMetricsF metrics(QRChip::chipFont());
    const double lh = metrics.ascent() + metrics.descent() + metrics.leading();
    std::vector<QRChip> chips;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextFragment& f = lines[i];
        if (!f.isQRCode)
            continue;
        // The index counts all of `lines`, not just the codes, because selections and
        // m_copiedQRLine are compared with it.
        QRChip chip{std::int64_t(i), f.text, f.box, std::nullopt};
        const Rect& box = f.box;
        if (box.width() >= kChipMinimum && box.height() >= kChipMinimum) {
            QRChip::Layout layout;
            if (box.width() < kChipWithText) {
                // Both sides are at least 26 here, so s is 26: a box 40 wide and 30 high gets a 26
                // by 26 chip in its middle.
                const double s = std::min({box.height(), box.width(), kChipMinimum});
                layout.iconOnly = true;
                layout.chip = Rect(box.midX() - s / 2, box.midY() - s / 2, s, s);
                layout.copyButton = Rect(layout.chip.midX() - 9, layout.chip.midY() - 9, 18, 18);
            } else {
                layout.displayText = displayLink(f.text);
                const double h = std::min(box.height(), lh + 10);
                // The text may take what the chrome leaves, so the chip is never wider than its
                // box: a box 100 wide leaves 62, and drawChip elides a longer text to that.
                const double tw = std::min(box.width() - kChipChrome, metrics.horizontalAdvance(layout.displayText));
                layout.chip = Rect(box.midX() - (tw + kChipChrome) / 2, box.midY() - h / 2, tw + kChipChrome, h);
                layout.textRect = Rect(layout.chip.minX() + 9, layout.chip.midY() - lh / 2, tw, lh);
                layout.copyButton = Rect(layout.chip.maxX() - 23, layout.chip.midY() - 9, 18, 18);
            }
            chip.layout = layout;
        }
        chips.push_back(std::move(chip));
    }
    return chips;
}

void LiveTextOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    // Container space is y up.
    const QTransform flip(1, 0, 0, -1, 0, m_builtContainerSize.height);
    const QColor accent = Theme::Colors::accent().current();

    painter.save();
    // Fragment transforms give container points, so the painter flips them: in a container 300
    // high, y 20 lands at 280. The restore after the loop matters, since widgetRect has already
    // flipped the chips' rectangles.
    painter.setTransform(flip);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const TextFragment& f = m_lines[i];
        if (f.isQRCode)
            continue;
        // A line with no luminance value counts as dark and gets the white pill.
        const bool light = i < m_lineLuminance.size() && m_lineLuminance[i] >= 0.5;
        const QColor fill = light ? QColor::fromRgbF(0, 0, 0, 0.16f) : QColor::fromRgbF(1, 1, 1, 0.14f);
        QPainterPath pill;
        // Built in the fragment's own coordinates, 4 longer at each end and 2 taller above and
        // below, then mapped, so it follows the line's transform.
        pill.addRoundedRect(QRectF(-4, -2, f.localSize.width + 8, f.localSize.height + 4), 3, 3);
        painter.fillPath(f.transform.map(pill), fill);
    }
    painter.restore();

    for (const QRChip& chip : m_qrChips) {
        // A selection within one line needs at least one character to count, so offsets 3 to 3
        // leave the chip plain; one over several lines marks each code from its first line to its
        // last.
        const bool selected = m_selection && m_selection->start.line <= chip.lineIndex && chip.lineIndex <= m_selection->end.line
                              && (m_selection->start.line != m_selection->end.line
                                  || m_selection->start.offset < m_selection->end.offset);
        const bool copied = m_copiedQRLine == chip.lineIndex;
        const bool highlighted = selected || copied;
        QPainterPath box;
        box.addRoundedRect(widgetRect(chip.box), 6, 6);
        painter.fillPath(box, withAlpha(accent, highlighted ? 0.28 : 0.16));
        painter.strokePath(box, QPen(withAlpha(accent, highlighted ? 1.0 : 0.7), highlighted ? 1.5 : 1));
        if (chip.layout)
            drawChip(painter, chip, selected, copied);
    }

    // Painted last, so the tint also lies over the chips.
    if (const auto path = highlightPath()) {
        painter.save();
        painter.setTransform(flip);
        painter.fillPath(*path, withAlpha(accent, 0.45));
        painter.restore();
    }
}

// The caller must have checked chip.layout, which is read here unconditionally.
void LiveTextOverlayView::drawChip(QPainter& painter, const QRChip& chip, bool selected, bool copied) const
{
    const QRChip::Layout& layout = *chip.layout;
    const QRectF frame = widgetRect(layout.chip);
    const double r = layout.iconOnly ? frame.height() / 2 : std::min(frame.height() / 2, 11.0);
    QPainterPath shape;
    shape.addRoundedRect(frame, r, r);
    const QColor accent = Theme::Colors::accent().current();

    painter.save();
    // Intersecting keeps the rounded clip set in paintEvent; replacing it would let a chip paint
    // past the overlay's corners.
    painter.setClipPath(shape, Qt::IntersectClip);
    if (!m_blurredBackdrop.isNull()) {
        // The blurred image lies under the chip where the image itself does.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, m_builtContainerSize.width, m_builtContainerSize.height), m_blurredBackdrop);
        // Back to blending before the half-black layer below, which would otherwise replace the
        // backdrop instead of darkening it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(frame, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    }
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.5f));
    painter.restore();

    // Stroked after the restore, so the chip's own clip does not cut off the outer half of the
    // line.
    painter.strokePath(shape, selected ? QPen(accent, 2) : QPen(QColor::fromRgbF(1, 1, 1, 0.3f), 1));

    if (!layout.iconOnly) {
        const QRectF text = widgetRect(layout.textRect);
        const QFontMetricsF metrics(QRChip::chipFont());
        painter.setFont(QRChip::chipFont());
        painter.setPen(Qt::white);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(layout.displayText, Qt::ElideRight, text.width()));
    }
    const QRectF button = widgetRect(layout.copyButton);
    QPainterPath round;
    round.addEllipse(button);
    painter.fillPath(round, copied ? accent : QColor::fromRgbF(1, 1, 1, 0.18f));
    Glyphs::draw(painter, copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), button.center(), 10,
                 QFont::DemiBold, Qt::white);
}
