#pragma once

#include "DesignSystem/FloatingPanel.h"
#include "Models/PreviewPosition.h"
#include "Platform/Rect.h"
#include "Platform/ScreenSpace.h"

#include <functional>
#include <memory>

class EdgeScrollView;
class QVariantAnimation;
class RestorePillView;

// The floating window of one display's restore pill, 112 × 44 points at the screen edge of the
// preview corner. A click on the pill or a scroll away from the edge brings the piles back. It
// takes the pointer only on the tab; without a compositor it is cut to the tab's shape.
class RestorePillPanel : public FloatingPanel {
    Q_OBJECT
public:
    RestorePillPanel(Platform::WindowRoles& roles, bool pointsUp, std::function<PreviewPosition()> corner,
                     std::function<void()> onRestore);
    ~RestorePillPanel() override;

    EdgeScrollView& content() const { return *m_content; }
    RestorePillView& pill() const { return *m_pill; }

    // Global points (y up).
    void setFrame(const Platform::Rect& frame, const Platform::ScreenSpace& space);
    const Platform::Rect& frame() const { return m_frame; }
    // Comes to `rest` from 16 points towards the screen edge, fading in over 0.22 s (at once
    // with reduce motion or without a compositor).
    void slideIn(const Platform::Rect& rest, const Platform::ScreenSpace& space, bool reduceMotion);
    // Goes 16 points towards the edge while it fades over 0.16 s, then is ordered out.
    void slideOut(bool animated);
    // Out of the way of a capture: faded (moved `dy` points towards the edge on the way) or
    // back; without a compositor, unmapped and mapped again.
    void setHiddenForCapture(bool hidden, double dy, bool reduceMotion);

    void orderOut();

    // Ordered out at once, freed once the event that led here (a click on the pill) is over.
    struct Retirer {
        void operator()(RestorePillPanel* panel) const;
    };
    // Slides the pill out and frees it once it is gone.
    static void slideOutAndRetire(std::unique_ptr<RestorePillPanel, Retirer> pill, bool animated);

    static constexpr double panelWidth = 112;
    static constexpr double panelHeight = 44;
    static constexpr double travel = 16;

private:
    void applyShape();
    // Global y of a frame moved towards the screen edge.
    Platform::Rect towardEdge(const Platform::Rect& frame) const;
    void animate(const Platform::Rect& from, const Platform::Rect& to, double fromAlpha, double toAlpha, double seconds,
                 const QEasingCurve& curve, std::function<void()> done);

    bool m_pointsUp;
    EdgeScrollView* m_content;
    RestorePillView* m_pill;
    QVariantAnimation* m_motion;
    Platform::Rect m_frame;
    Platform::Rect m_restFrame; // where it goes back to after a capture
    Platform::ScreenSpace m_space{QRectF()};
};
