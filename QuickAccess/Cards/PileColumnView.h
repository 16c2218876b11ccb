#pragma once

#include "QuickAccess/Cards/EntranceSplit.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CaptureCard;

// Draws the cards of a pile in their cardSlots: each card's image filling its slot. A stand-in
// for the card views, which bring the face, ring and buttons.
class PileColumnView : public QWidget {
    Q_OBJECT
public:
    struct Slot {
        QRectF rect; // in this view
        std::shared_ptr<const CaptureCard> card;
    };

    explicit PileColumnView(QWidget* parent);

    void setSlots(std::vector<Slot> cardSlots);
    const std::vector<Slot>& cardSlots() const { return m_slots; }
    // None draws every card.
    void setSplit(const std::optional<EntranceSplit>& split);
    const std::optional<EntranceSplit>& split() const { return m_split; }
    // An inert view lets the pointer through to what lies below it.
    void setInert(bool inert);
    bool isInert() const { return m_inert; }
    // Where the cards are drawn, while they move into place.
    void setMotion(const QTransform& transform, double opacity);

    // The cards this view draws, top to bottom.
    std::vector<std::shared_ptr<const CaptureCard>> drawnCards() const;

    static constexpr double cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click on a card (a press that moves less than 4 points) opens it in the editor.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<Slot> m_slots;
    std::optional<EntranceSplit> m_split;
    bool m_inert = false;
    std::optional<QPointF> m_pressAt;
    QTransform m_transform;
    double m_opacity = 1;
};
