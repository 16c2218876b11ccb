/*
 * Shades the parent widget and keeps a card centred on it. Event filters on the parent and the
 * card report size changes, and these lead to placeCard, which sets the card's frame and mask and
 * asks for a repaint. Painting draws the shade first, then the card's surface at the card's
 * geometry. A left press and release on the shade call onDismiss.
 */
#include "OCR/LiveText/HintCardScrim.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

HintCardScrim::HintCardScrim(QWidget* card, QWidget* parent) : QWidget(parent), m_card(card)
{
    setObjectName(QStringLiteral("hintCardScrim"));
    setAttribute(Qt::WA_NoMousePropagation);
    card->setParent(this);
    card->setAttribute(Qt::WA_NoMousePropagation); // its labels and padding do nothing
    card->installEventFilter(this);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    placeCard();
    card->show();
}

bool HintCardScrim::eventFilter(QObject* watched, QEvent* event)
{
    // The new geometry reaches placeCard through resizeEvent.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if (watched == m_card && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void HintCardScrim::placeCard()
{
    if (!m_card)
        return;
    const QSize size = m_card->sizeHint().expandedTo(m_card->minimumSize());
    const QRect frame(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    // Resizing the card can come back here through eventFilter; the frame then matches and the
    // nesting ends.
    if (m_card->geometry() != frame)
        m_card->setGeometry(frame);
    // The mask is in the card's own coordinates, so the shape starts at the origin.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), HintCardSurface::cornerRadius, HintCardSurface::cornerRadius);
    m_card->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    update();
}

void HintCardScrim::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void HintCardScrim::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    QRadialGradient shade(centre, outerRadius);
    // The first stop lies at 60 / 540, about 0.11; nearer the centre its colour holds, and at
    // radius 300 the alpha is halfway, 0.485.
    shade.setColorAt(innerRadius / outerRadius, QColor::fromRgbF(0, 0, 0, float(innerAlpha)));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(outerAlpha)));
    shade.setSpread(QGradient::PadSpread);
    painter.fillRect(rect(), shade);
    if (m_card)
        m_surface.paint(painter, QRectF(m_card->geometry()));
}

void HintCardScrim::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
}

void HintCardScrim::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The release comes here even when the pointer has left the widget, so its position is
    // checked.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped && onDismiss)
        onDismiss();
}
