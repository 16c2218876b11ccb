#include "QuickAccess/Pins/PinPanel.h"

#include "Platform/WindowRoles.h"
#include "QuickAccess/Pins/PinHoverModel.h"
#include "QuickAccess/Pins/PinnedWindowView.h"

#include <QPainterPath>
#include <QRegion>
#include <QWindow>

PinPanel::PinPanel(const QImage& image, const PinGeometry& geometry, Platform::WindowRoles& roles, bool compositor,
                   PinResizeView::Actions actions)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_compositor(compositor),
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
    resize(qRound(s.width()), qRound(s.height()));
    winId(); // the roles are set before it first maps
    if (QWindow* window = windowHandle())
        roles.makeFloatingNotice(*window);
}

void PinPanel::resizeEvent(QResizeEvent*)
{
    m_resize->setGeometry(rect());
    m_content->setGeometry(m_resize->rect());
    if (!m_compositor) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), PinnedWindowView::cornerRadius, PinnedWindowView::cornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}
