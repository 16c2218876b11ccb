#pragma once

#include "QuickAccess/Cards/CardTween.h"
#include "QuickAccess/Cards/CardViewContext.h"
#include "QuickAccess/Cards/EntranceSplit.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CaptureCard;
class PreviewCardView;
class QuickAccessPile;

// One pile's cards in the corner the user chose: one card view per card, the newest nearest
// the corner, laid out by the same function from which the controller takes the panel's
// pointer region. A closing card slides out to the screen edge while the others close up.
// During an entrance one copy of the column shows every card but the arriving one and another
// copy only that one; a card the split leaves out is not drawn and takes no pointer. The
// column draws the cards' shadows under them.
class QuickAccessColumnView : public QWidget {
    Q_OBJECT
public:
    QuickAccessColumnView(QuickAccessPile& pile, CardViewContext context, QWidget* parent);
    ~QuickAccessColumnView() override;

    // Null once the pile is gone (the panel may outlive it by a turn).
    QuickAccessPile* pile() const { return m_pile; }
    const CardViewContext& context() const { return m_context; }

    // None draws every card.
    void setSplit(const std::optional<EntranceSplit>& split);
    const std::optional<EntranceSplit>& split() const { return m_split; }
    // An inert column lets the pointer through to what lies below it.
    void setInert(bool inert);
    bool isInert() const { return m_inert; }
    // The entrance's motion: every card moved by `offset` (y down), scaled about its centre and
    // faded.
    void setMotion(QPointF offset, double scale, double opacity);
    // Where the panel's own frame starts in this view: the view may reach further, to the
    // screen edge, while a closing card slides out there.
    void setOrigin(QPointF origin);
    // A closing card is sliding out.
    bool isLeaving() const { return !m_leaving.empty(); }

    // The cards this copy draws, top to bottom.
    std::vector<std::shared_ptr<const CaptureCard>> drawnCards() const;
    // Every card's view, top to bottom, including those the split hides.
    std::vector<PreviewCardView*> cardViews() const;
    PreviewCardView* cardView(const QUuid& id) const;

    // Makes the card the pile's hovered card (none: no card) and tells the controller.
    void setHovered(const std::optional<QUuid>& id);
    // The pointer entered or left a card.
    void cardHoverChanged(const QUuid& id, bool inside);

    // The card whose file is being dragged out.
    const std::optional<QUuid>& draggingID() const { return m_draggingID; }
    void setDragging(const QUuid& id, bool dragging);

    // Where the card views go now, in this view, top to bottom.
    std::vector<QRectF> cardSlots() const;
    // Lays the cards out again for the view's present size (a hidden view hears of a new size
    // only when it shows).
    void relayout() { sync(); }

signals:
    // A closing card began sliding out (true), or the last one is gone (false).
    void leavingChanged(bool leaving);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Placed {
        QPointer<PreviewCardView> view;
        CardTween x, y;
    };
    struct Leaving {
        QPointer<PreviewCardView> view;
        CardTween x, fade{1};
        QRectF slot;
    };

    void sync();
    void placeAll();
    void refreshViews();
    void tick();
    bool animatesLayout() const;

    QPointer<QuickAccessPile> m_pile;
    CardViewContext m_context;
    std::vector<Placed> m_placed; // top to bottom
    std::vector<Leaving> m_leaving;
    std::optional<EntranceSplit> m_split;
    bool m_inert = false;
    QPointF m_motionOffset;
    QPointF m_origin;
    double m_motionScale = 1;
    double m_motionOpacity = 1;
    std::optional<QUuid> m_draggingID;
    QTimer m_ticker;
};
