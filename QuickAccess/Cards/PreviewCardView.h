#pragma once

#include "Editor/Window/FloatingTooltip.h"
#include "QuickAccess/Cards/CardCornerControls.h"
#include "QuickAccess/Cards/CardLayers.h"
#include "QuickAccess/Cards/CardPhotoFace.h"
#include "QuickAccess/Cards/CardPointerLayer.h"
#include "QuickAccess/Cards/CardTween.h"
#include "QuickAccess/Cards/CopiedPopOverlay.h"
#include "QuickAccess/Cards/CountdownRing.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class CaptureCard;
class QuickAccessColumnView;

// One floating preview card: the capture in a rounded tile, 200 × 142 points times the pile's
// scale, and over it, as the card's state asks (CardLayers), the "Editing" chip, the hover
// chrome, the countdown corner and the "Copied" pop. It holds no state of the card's own: every
// change of the pile re-reads the card and eases each layer to what it says. A press on the face
// opens the editor, runs the pill under the pointer or drags the capture out as a file; presses
// in the live corners go to the controls there. The view is the card's slot; its shadows are
// drawn by the column under it.
class PreviewCardView : public QWidget {
    Q_OBJECT
public:
    PreviewCardView(std::shared_ptr<CaptureCard> card, QuickAccessColumnView& column);
    ~PreviewCardView() override;

    const std::shared_ptr<CaptureCard>& card() const { return m_card; }
    // A rebuilt record of the same card (a new image, new closures) takes the old one's place.
    void setCard(std::shared_ptr<CaptureCard> card);

    // Reads the card, its pile and the column again.
    void refresh();
    const CardLayers& layers() const { return m_layers; }
    bool isHovered() const;
    bool isDragged() const;

    // The slot in the column's coordinates; the view covers it, rounded outwards.
    void place(const QRectF& slot);
    const QRectF& slot() const { return m_slot; }
    QSizeF cardSize() const { return m_slot.size(); }
    // A point of the view in the card's own coordinates.
    QPointF toCard(QPointF viewPoint) const { return viewPoint - m_origin; }

    // The column's motion of this card (its entrance, its leaving): a scale about the card's
    // centre and an opacity.
    void setMotion(double scale, double opacity);
    // The card is leaving or gone: the tooltip of its control goes now.
    void withdrawTip();
    // Its shadows, in the column's coordinates, under where the card is painted.
    void paintShadow(QPainter& columnPainter) const;

    // What the view shows, for its owner and for tests.
    const CountdownRing* ring() const { return m_ring ? &*m_ring : nullptr; }
    const CopiedPopOverlay* pop() const { return m_pop ? &*m_pop : nullptr; }
    CardCornerControls::Geometry controlsGeometry() const;
    CardPointerLayer::State pointerState() const;
    double chromeScale() const;

    static constexpr double cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    double now() const;
    bool reduceMotion() const;
    // The tooltip of the control at a point of the card; none where there is none.
    std::optional<FloatingTooltip::Tip> tipAt(QPointF p) const;
    // Tells the cards' tooltips what is under the pointer now (none: nothing of this card).
    void reportTip(const std::optional<FloatingTooltip::Tip>& tip);
    // The pointer is at `p` (card coordinates) with no button held: the control and tooltip under it.
    void pointerRestsAt(QPointF p);
    void scheduleTick();
    bool isAnimating(double t) const;
    // What a press at a point of the card goes to, when it is not the pointer layer's.
    enum class Target { none, cornerButton, close, pin, edit };
    Target targetAt(QPointF cardPoint) const;
    bool onCountdownButton(QPointF cardPoint) const;
    void run(Target target);
    void runClick(CardPointerLayer::Click click);
    void copyAction();
    void beginDrag();
    void openContextMenu(const QPoint& globalPos);
    void fillWithBlurredFace(QPainter& painter, const QPainterPath& shape);

    std::shared_ptr<CaptureCard> m_card;
    QPointer<QuickAccessColumnView> m_column;
    CardPhotoFace m_face;
    CardCornerControls m_controls;
    CardLayers m_layers;
    std::optional<CopiedPopOverlay> m_pop;
    std::optional<CountdownRing> m_ring;
    std::optional<QDateTime> m_ringDeadline;
    CardTween m_dim;
    CardTween m_blur;
    CardTween m_chip;
    CardTween m_chrome;
    CardTween m_fade{1};
    double m_motionScale = 1;
    double m_motionOpacity = 1;
    QRectF m_slot;
    QPointF m_origin;
    QTimer m_ticker;

    // The press being tracked.
    enum class Press { none, pointerLayer, control, face };
    Press m_press = Press::none;
    Target m_pressTarget = Target::none;
    QPointF m_pressPoint;
    // The cards' tooltips, and the control whose tooltip this card last reported (none: none).
    QPointer<FloatingTooltip> m_tips;
    std::optional<QUuid> m_tip;
    // Since a press, until the pointer moves.
    bool m_tipHeldBack = false;
};
