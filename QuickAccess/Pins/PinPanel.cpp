#include "QuickAccess/Pins/PinPanel.h"

#include "Editor/ImageProcessor.h"
#include "Platform/WindowRoles.h"
#include "QuickAccess/Pins/PinHoverModel.h"
#include "QuickAccess/Pins/PinnedWindowView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include <cmath>

namespace {

// The window shadow under a pin: soft, a little below it.
constexpr double shadowSigma = 7;
constexpr double shadowDrop = 6;
constexpr double shadowOpacity = 0.35;

QPainterPath pinShape(const QRectF& pin)
{
    QPainterPath shape;
    shape.addRoundedRect(pin, PinnedWindowView::cornerRadius, PinnedWindowView::cornerRadius);
    return shape;
}

} // namespace

QMargins PinPanel::shadowRoom()
{
    // Three deviations of the blur take in all of it that shows.
    const int reach = int(std::ceil(3 * shadowSigma)) + 1;
    const int drop = int(std::ceil(shadowDrop));
    return QMargins(reach, reach - drop, reach, reach + drop);
}

PinPanel::PinPanel(const QImage& image, const PinGeometry& geometry, Platform::WindowRoles& roles, bool compositor,
                   PinResizeView::Actions actions)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_roles(roles),
      m_compositor(compositor),
      m_margins(compositor ? shadowRoom() : QMargins()),
      m_hover(new PinHoverModel(this)),
      m_resize(new PinResizeView(geometry.aspect, geometry.minImageWidth, *m_hover, std::move(actions), this)),
      m_content(new PinnedWindowView(image, *m_hover, compositor, m_resize))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    if (compositor)
        setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Pinned"));
    const QSizeF s = geometry.windowSize();
    resize(qRound(s.width()) + m_margins.left() + m_margins.right(), qRound(s.height()) + m_margins.top() + m_margins.bottom());
    winId(); // the roles are set before it first maps
    if (QWindow* window = windowHandle())
        roles.makeFloatingNotice(*window);
}

void PinPanel::resizeEvent(QResizeEvent*)
{
    m_resize->setGeometry(rect().marginsRemoved(m_margins));
    m_content->setGeometry(m_resize->rect());
    const QPainterPath shape = pinShape(QRectF(m_resize->geometry()));
    if (!m_compositor) {
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
        return;
    }
    // The shadow takes no clicks: they reach the windows below.
    if (QWindow* window = windowHandle())
        m_roles.setInputRegion(*window, QRegion(shape.toFillPolygon().toPolygon()));
}

void PinPanel::paintEvent(QPaintEvent*)
{
    if (!m_compositor)
        return;
    const QRectF pin(m_resize->geometry());
    const double dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (m_shadow.size() != pixels) {
        QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.fillPath(pinShape(pin.translated(0, shadowDrop)), QColor::fromRgbF(0, 0, 0, float(shadowOpacity)));
        }
        m_shadow = ImageProcessor::gaussianBlur(shape, shadowSigma * dpr);
        m_shadow.setDevicePixelRatio(dpr);
    }
    // Only around the pin: its translucent title bar must not darken.
    QPainterPath around;
    around.addRect(QRectF(rect()));
    QPainter painter(this);
    painter.setClipPath(around.subtracted(pinShape(pin)));
    painter.drawImage(QPointF(0, 0), m_shadow);
}
