/*
 * Wraps the resize view and the drawn pin in a window whose margins hold the shadow. m_margins
 * links it all: pinFrame and movePin convert between window and pin with it, and resizeEvent
 * derives the children's place and the window's shapes from it. When the compositor comes or goes,
 * setMargins changes the margins and the geometry follows. paintEvent draws a cached shadow around
 * the pin.
 */
#include "QuickAccess/Pins/PinPanel.h"

#include "Editor/ImageProcessor.h"
#include "QuickAccess/Pins/PinHoverModel.h"
#include "QuickAccess/Pins/PinnedWindowView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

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
    // Blur 7 and drop 6 give a reach of 22 and margins of 22 left and right, 16 above and 28
    // below, as the shadow hangs lower than the pin.
    const int drop = int(std::ceil(shadowDrop));
    return QMargins(reach, reach - drop, reach, reach + drop);
}

// The members build on one another: the hover model comes before the two views that use it, and
// the resize view before the content it parents. Their declaration order in the class must stay
// so.
PinPanel::PinPanel(const QImage& image, const PinGeometry& geometry, Platform::WindowRoles& roles,
                   PinResizeView::Actions actions)
    : FloatingPanel(roles, Kind::notice),
      m_margins(hasCompositor() ? shadowRoom() : QMargins()),
      m_hover(new PinHoverModel(this)),
      m_resize(new PinResizeView(geometry.aspect, geometry.minImageWidth, *m_hover, std::move(actions), this)),
      m_content(new PinnedWindowView(image, *m_hover, hasCompositor(), m_resize))
{
    setWindowTitle(QStringLiteral("Pinned"));
    const QSizeF s = geometry.windowSize();
    resize(qRound(s.width()) + m_margins.left() + m_margins.right(), qRound(s.height()) + m_margins.top() + m_margins.bottom());
    connect(this, &FloatingPanel::compositorChanged, this,
            [this](bool present) { setMargins(present ? shadowRoom() : QMargins()); });
}

void PinPanel::setMargins(const QMargins& margins)
{
    // Read before m_margins changes, since pinFrame() depends on it. A pin at (100, 100) gaining
    // the shadow room gets its window at (78, 84).
    const QRect pin = pinFrame();
    m_margins = margins;
    setGeometry(pin.marginsAdded(margins));
}

void PinPanel::moveEvent(QMoveEvent*)
{
    emit moved();
}

void PinPanel::resizeEvent(QResizeEvent*)
{
    // The resize view is placed first; the content and both shapes take their measures from it.
    m_resize->setGeometry(rect().marginsRemoved(m_margins));
    m_content->setGeometry(m_resize->rect());
    // The shadow takes no clicks: they reach the windows below.
    const QRegion shape(pinShape(QRectF(m_resize->geometry())).toFillPolygon().toPolygon());
    setDrawnShape(shape);
    setInputShape(shape);
}

void PinPanel::paintEvent(QPaintEvent* event)
{
    if (!hasCompositor()) {
        FloatingPanel::paintEvent(event);
        return;
    }
    const QRectF pin(m_resize->geometry());
    const double dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    // The blur is redone when the size in device pixels changes, not at each repaint.
    if (m_shadow.size() != pixels) {
        QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.fillPath(pinShape(pin.translated(0, shadowDrop)), QColor::fromRgbF(0, 0, 0, float(shadowOpacity)));
        }
        // The blur works on device pixels, so at a ratio of 2 its deviation is 14. Setting the
        // ratio on the result makes it draw at the window's size in points.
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
