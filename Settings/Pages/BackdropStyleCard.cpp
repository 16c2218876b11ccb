/*
 * Draws one background style as a thumbnail with its title beneath and acts as a button.
 * setSelected() and setSolidColor() keep the state and schedule a repaint. paintEvent() clips to
 * the rounded frame, moves the origin to the thumbnail's corner and has drawThumbnail() paint the
 * backdrop and the mock window, then adds the ring and the title itself. The wallpaper card asks
 * for its picture when first shown and paints a gradient until one arrives.
 */
#include "Settings/Pages/BackdropStyleCard.h"

#include "Capture/WindowBackdropCompositor.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"
#include "Platform/FutureWatch.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int titleGap = 4;
constexpr double thumbnailRadius = 6;

// A small window: raised face, three title-bar dots, a faint outline and a soft shadow.
void drawMockWindow(QPainter& painter, const QRectF& frame, bool dark)
{
    // Three translucent layers, widest first: they spread by 2.1, 1.4 and 0.7 with alpha 10, 21
    // and 32, so the overlap darkens towards the window's edge.
    for (int i = 3; i >= 1; --i) { // the shadow, a little below
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.3 / 3.5 * (4 - i) / 2)));
        painter.drawRoundedRect(frame.translated(0, 1.5).adjusted(-i * 0.7, -i * 0.7, i * 0.7, i * 0.7), 4 + i * 0.7, 4 + i * 0.7);
    }
    painter.setBrush(Theme::Colors::surfaceRaised().resolved(dark));
    painter.drawRoundedRect(frame, 4, 4);
    // The dots are spread over the width in three cells with gaps of 2.5. A frame 48 wide gives
    // cells of about 11.67 and centres at about 9.83, 24 and 38.17 from the left.
    const double cellWidth = (frame.width() - 8 - 2 * 2.5) / 3;
    const QColor dots[] = {QColor(0xFF, 0x5F, 0x57), QColor(0xFE, 0xBC, 0x2E), QColor(0x28, 0xC8, 0x40)};
    for (int i = 0; i < 3; ++i) {
        const QPointF centre(frame.left() + 4 + cellWidth * (i + 0.5) + 2.5 * i, frame.top() + 4 + 1.75);
        painter.setBrush(dots[i]);
        painter.drawEllipse(centre, 1.75, 1.75);
    }
    QColor outline = Theme::Colors::separator().resolved(dark);
    outline.setAlphaF(0.6F);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(Qt::NoBrush);
    // Moving the path in by half the pen's width keeps the outline's outer edge on the frame; the
    // radius shrinks by the same 0.25.
    painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), 3.75, 3.75);
}

} // namespace

BackdropStyleCard::BackdropStyleCard(WindowBackdropStyle style, std::function<QFuture<QImage>(int)> wallpaper, QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_fetchWallpaper(std::move(wallpaper))
{
    setObjectName(QStringLiteral("backdrop.") + rawValue(style));
    setAccessibleName(title(style));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

QString BackdropStyleCard::title(WindowBackdropStyle style)
{
    switch (style) {
    case WindowBackdropStyle::wallpaper: return QStringLiteral("Wallpaper");
    case WindowBackdropStyle::transparent: return QStringLiteral("Transparent");
    case WindowBackdropStyle::solidColor: return QStringLiteral("Solid Color");
    case WindowBackdropStyle::trimShadow: return QStringLiteral("Trim Shadow");
    }
    return {};
}

QSize BackdropStyleCard::sizeHint() const
{
    const QFontMetrics metrics(Theme::Typography::caption());
    // A title wider than 64 widens the card, and paintEvent() then centres the thumbnail above it.
    return {std::max(thumbnailWidth, metrics.horizontalAdvance(title(m_style))), thumbnailHeight + titleGap + metrics.height()};
}

void BackdropStyleCard::setSelected(bool selected)
{
    // The page sets every card on each refresh, so an unchanged state returns without a repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

void BackdropStyleCard::setSolidColor(const QColor& color)
{
    m_solid = color;
    update();
}

void BackdropStyleCard::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (m_style != WindowBackdropStyle::wallpaper || m_asked || !m_wallpaper.isNull() || !m_fetchWallpaper)
        return;
    // Set before the request, so hiding and showing the card while it waits does not ask twice. It
    // is not cleared again: after a null picture the gradient stays for the life of this card.
    m_asked = true;
    // Watched by the card itself: a picture that arrives after the card has gone is dropped.
    Platform::whenReady<QImage>(m_fetchWallpaper(wallpaperPixels), this, [this](const QImage& image) {
        if (!image.isNull()) {
            m_wallpaper = image;
            update();
        }
    });
}

void BackdropStyleCard::drawCheckerboard(QPainter& painter, const QRectF& area)
{
    painter.fillRect(area, Qt::white);
    const QColor grey = QColor::fromRgbF(0.78F, 0.78F, 0.78F);
    // Rounded up so the squares reach the far edges: 46 by 64 gives 8 rows and 11 columns. The
    // last row and column would overshoot, and intersected() cuts them to 4 points.
    const int rows = int(std::ceil(area.height() / 6));
    const int columns = int(std::ceil(area.width() / 6));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if ((r + c) % 2 == 0)
                painter.fillRect(QRectF(area.left() + 6 * c, area.top() + 6 * r, 6, 6).intersected(area), grey);
        }
    }
}

void BackdropStyleCard::drawThumbnail(QPainter& painter, bool dark) const
{
    const QRectF area = thumbnailRect();
    // The margin of 8 leaves a window of 48 by 30 with the backdrop visible around it.
    const QRectF padded = area.adjusted(8, 8, -8, -8);
    switch (m_style) {
    case WindowBackdropStyle::wallpaper:
        if (!m_wallpaper.isNull())
            WindowBackdropCompositor::drawScaledToFill(m_wallpaper, area, painter);
        else
            WindowBackdropCompositor::drawFallbackGradient(area, painter);
        drawMockWindow(painter, padded, dark);
        break;
    case WindowBackdropStyle::transparent:
        drawCheckerboard(painter, area);
        drawMockWindow(painter, padded, dark);
        break;
    case WindowBackdropStyle::solidColor:
        painter.fillRect(area, m_solid);
        drawMockWindow(painter, padded, dark);
        break;
    case WindowBackdropStyle::trimShadow:
        // The window fills the whole thumbnail, so the clip set in paintEvent() cuts off the
        // shadow that spreads past the edge.
        drawMockWindow(painter, area, dark);
        break;
    }
}

void BackdropStyleCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = Appearance::isDark();
    // Integer division keeps the thumbnail on whole coordinates: a card 71 wide starts it at 3.
    const QRectF thumb = thumbnailRect().translated((width() - thumbnailWidth) / 2, 0);
    QPainterPath clip;
    clip.addRoundedRect(thumb, thumbnailRadius, thumbnailRadius);
    painter.save();
    painter.setClipPath(clip);
    painter.translate(thumb.topLeft());
    drawThumbnail(painter, dark);
    // Drops the clip and the shifted origin; with them still in force the title below the
    // thumbnail would be cut away.
    painter.restore();

    const double ring = m_selected ? 2 : 1;
    painter.setPen(QPen(m_selected ? Theme::Colors::accent().resolved(dark) : Theme::Colors::separator().resolved(dark), ring));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half its width: the selected ring of 2
    // is inset by 1 with radius 5, and its outer edge meets the clip.
    painter.drawRoundedRect(thumb.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), thumbnailRadius - ring / 2, thumbnailRadius - ring / 2);

    painter.setFont(Theme::Typography::caption());
    painter.setPen(m_selected ? Theme::Colors::textPrimary().resolved(dark) : Theme::Colors::textSecondary().resolved(dark));
    painter.drawText(QRectF(0, thumbnailHeight + titleGap, width(), height() - thumbnailHeight - titleGap), Qt::AlignHCenter | Qt::AlignTop,
                     title(m_style));
}
