/*
 * Draws the application icon and its name side by side at a fixed size. sizeHint(), iconRect() and
 * nameRect() build on the same constants, so a change to the spacing moves the measured and the
 * painted layout together.
 */
#include "App/TitlebarBrand.h"

#include "DesignSystem/AppIcon.h"
#include "DesignSystem/Theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

const QString name = QStringLiteral("Morvex");

} // namespace

TitlebarBrand::TitlebarBrand(QWidget* parent) : QWidget(parent), m_font(Theme::Typography::roundedFamily())
{
    m_font.setPixelSize(14);
    m_font.setWeight(QFont::DemiBold);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TitlebarBrand::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    const int contentHeight = std::max(iconSide, metrics.height());
    // The name starts at 8 + 18 + 4 = 30 pixels; the height is at least 18 + 2 x 2 = 22.
    return {std::max(1, leadingPadding + iconSide + spacing + metrics.horizontalAdvance(name)),
            std::max(1, contentHeight + 2 * verticalPadding)};
}

QRect TitlebarBrand::iconRect() const
{
    return {leadingPadding, (height() - iconSide) / 2, iconSide, iconSide};
}

QRect TitlebarBrand::nameRect() const
{
    const int left = leadingPadding + iconSide + spacing;
    // Clamped so that a widget narrower than 30 pixels gives an empty width, not a negative one.
    return {left, verticalPadding, std::max(0, width() - left), std::max(0, height() - 2 * verticalPadding)};
}

void TitlebarBrand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // The application's own window icon wins when one is set.
    const QIcon appIcon = QApplication::windowIcon().isNull() ? AppIcon::applicationIcon() : QApplication::windowIcon();
    appIcon.paint(&painter, iconRect());
    painter.setFont(m_font);
    painter.setPen(Theme::Colors::textPrimary().current());
    painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter, name);
}
