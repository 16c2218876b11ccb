/*
 * Paints a pile's captures as rounded images in the slots given to setSlots, and runs a capture's
 * edit action when it is clicked. The setters for slots, split and motion store their value and
 * ask for a repaint, and paintEvent draws from that stored state. Slots are kept in untransformed
 * coordinates, so painting applies the motion transform and a click is mapped back through its
 * inverse.
 */
#include "QuickAccess/Cards/PileColumnView.h"

#include "QuickAccess/Cards/CaptureCard.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PileColumnView::PileColumnView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PileColumnView::setSlots(std::vector<Slot> cardSlots)
{
    m_slots = std::move(cardSlots);
    update();
}

void PileColumnView::setSplit(const std::optional<EntranceSplit>& split)
{
    m_split = split;
    update();
}

void PileColumnView::setInert(bool inert)
{
    m_inert = inert;
    // No repaint is needed: this changes who gets the pointer, not what is drawn.
    setAttribute(Qt::WA_TransparentForMouseEvents, inert);
}

void PileColumnView::setMotion(const QTransform& transform, double opacity)
{
    m_transform = transform;
    m_opacity = opacity;
    update();
}

std::vector<std::shared_ptr<const CaptureCard>> PileColumnView::drawnCards() const
{
    std::vector<std::shared_ptr<const CaptureCard>> cards;
    for (const Slot& slot : m_slots) {
        // The same test as in paintEvent, so the list matches the picture; change both together.
        if (slot.card && (!m_split || m_split->shows(slot.card->id)))
            cards.push_back(slot.card);
    }
    return cards;
}

void PileColumnView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_transform);
    painter.setOpacity(m_opacity);
    for (const Slot& slot : m_slots) {
        if (!slot.card || (m_split && !m_split->shows(slot.card->id)))
            continue;
        QPainterPath shape;
        shape.addRoundedRect(slot.rect, cornerRadius, cornerRadius);
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(slot.rect, QColor(0x1C, 0x1C, 0x22));
        // Filled, not letterboxed: the image is cut to the slot's proportions.
        const QImage& image = slot.card->faceImage();
        if (!image.isNull()) {
            // A 400x200 image in a 100x100 slot becomes 200x100; centred, it loses 50 points on
            // each side to the clip.
            const QSizeF size = QSizeF(image.size()).scaled(slot.rect.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(slot.rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, image);
        }
        painter.restore();
    }
}

void PileColumnView::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the stored point, so the left release that follows is no
    // click.
    m_pressAt = event->button() == Qt::LeftButton ? std::optional(event->position()) : std::nullopt;
    event->accept();
}

void PileColumnView::mouseReleaseEvent(QMouseEvent* event)
{
    const auto pressAt = m_pressAt;
    m_pressAt.reset();
    if (!pressAt || event->button() != Qt::LeftButton || QLineF(*pressAt, event->position()).length() >= 4)
        return;
    const QPointF at = m_transform.inverted().map(event->position());
    for (const Slot& slot : m_slots) {
        // Press and release must fall in the same slot: even a 3 point move from one card onto its
        // neighbour opens neither.
        if (slot.card && slot.rect.contains(at) && slot.rect.contains(m_transform.inverted().map(*pressAt))) {
            if (slot.card->actions.onEdit)
                slot.card->actions.onEdit();
            return;
        }
    }
}
