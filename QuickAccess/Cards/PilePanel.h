#pragma once

#include "DesignSystem/FloatingPanel.h"
#include "Platform/Rect.h"
#include "Platform/ScreenSpace.h"

#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

class CloseAllBarView;
class EdgeScrollView;
class QGraphicsOpacityEffect;
class QuickAccessColumnView;
class QuickAccessPile;
class QVariantAnimation;
struct CardViewContext;

namespace Platform {
class WindowRoles;
}

// The window of one pile, a floating notice. It takes the pointer only inside its solid region;
// without a compositor it is cut to its cards' shape.
class PilePanel : public FloatingPanel {
    Q_OBJECT
public:
    // The panel's views draw `pile`, which must outlive the panel's use (the views let go of a
    // pile that is gone).
    PilePanel(Platform::WindowRoles& roles, QuickAccessPile& pile, const CardViewContext& context);
    ~PilePanel() override;

    // Global points (y up); placed through the screen space in root coordinates. The close-all
    // bar takes the bottom `barHeight` points.
    void setFrame(const Platform::Rect& frame, const Platform::ScreenSpace& space, double barHeight);
    const Platform::Rect& frame() const { return m_frame; }
    // The whole display the pile is on, in root coordinates: the edge a closing card slides
    // out over. None: the screen under the panel.
    void setDisplayFrame(const std::optional<QRect>& root) { m_displayFrame = root; }
    bool hasFrame() const { return m_hasFrame; }
    // A global rectangle in the panel's own coordinates (top left, y down).
    QRectF toLocal(const Platform::Rect& global) const;

    void animateAlpha(double to, double seconds);

    // Global rectangles: the cards and the close-all pill (the panel's drawn shape without a
    // compositor), and the region that takes the pointer.
    void setShape(const std::vector<Platform::Rect>& cards, const std::optional<Platform::Rect>& pill,
                  const std::vector<Platform::Rect>& solid);
    const QRegion& inputShape() const { return m_inputShape; }
    const QRegion& drawnShape() const { return m_drawnShape; }

    // What fills the panel: it tucks the piles away on a scroll towards the screen edge.
    EdgeScrollView& content() const { return *m_content; }
    QuickAccessColumnView& column() const { return *m_column; }
    CloseAllBarView& bar() const { return *m_bar; }
    // The view of a card making its entrance, above the column; null when none.
    QuickAccessColumnView* arriving() const { return m_arriving; }
    QuickAccessColumnView& beginArriving();
    void endArriving();
    // The entrance: the column springs `push` points (y down) back into place while the
    // arriving card comes `slide` points from the side, grows from 0.92 and fades in.
    void playEntrance(double push, double slide, double seconds);
    // How long the entrance's spring takes to settle.
    static double entranceDuration();

    // Moves the content from `fromDy` to `toDy` points (y down) while its opacity goes from one
    // value to the other, over `seconds` on `curve`; the end state holds until the next move or
    // resetContent(). Opacity needs a compositor: without one only the offset moves.
    void moveContent(double fromDy, double toDy, double fromOpacity, double toOpacity, double seconds,
                     const QEasingCurve& curve);
    void resetContent();
    double contentOffset() const { return m_contentOffset; }
    double contentOpacity() const { return m_contentOpacity; }

private:
    QRegion localRegion(const std::vector<Platform::Rect>& rects, double radius) const;
    // The window on the frame, reaching on to the screen edge while a closing card slides out
    // there, so that it leaves the screen instead of being cut at the panel's edge.
    void applyGeometry();
    void layoutContent();
    void applyContentMotion(double offset, double opacity);
    void applyShapes();

    Platform::Rect m_frame;
    bool m_hasFrame = false;
    Platform::ScreenSpace m_space{QRectF()};
    QuickAccessPile& m_pile;
    std::unique_ptr<CardViewContext> m_context;
    EdgeScrollView* m_content;
    QGraphicsOpacityEffect* m_contentFade = nullptr;
    QVariantAnimation* m_contentMotion;
    double m_contentOffset = 0;
    double m_contentOpacity = 1;
    QuickAccessColumnView* m_column;
    QuickAccessColumnView* m_arriving = nullptr;
    CloseAllBarView* m_bar;
    double m_barHeight = 0;
    QPoint m_edgeOffset; // where the frame starts in the window
    QSize m_frameSize;   // the frame in the window
    bool m_reachesEdge = false;
    std::optional<QRect> m_displayFrame;
    QVariantAnimation* m_entrance;
    QRegion m_inputShape;
    QRegion m_drawnShape;
};
