#pragma once

#include "DesignSystem/FloatingPanel.h"

#include <QRegion>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class ToastView;

// The toast's window, a floating notice. Inside it the slide view carries the card view; the
// slide and the fades move that view, the panel stays put.
class ToastPanel : public FloatingPanel {
    Q_OBJECT
public:
    // Takes `view`; `frame` is in root coordinates. The panel is not shown.
    ToastPanel(ToastView* view, const QRect& frame, Platform::WindowRoles& roles);
    ~ToastPanel() override;

    ToastView* view() const { return m_view; }
    QWidget* slideView() const { return m_slide; }

    void orderOut();

    // The part that takes clicks while the panel accepts them, in panel coordinates: the card
    // and its close zone.
    QRegion acceptingRegion() const;

    // The entrance from `travel` points to the right; with reduce motion only a fade.
    void slideIn(double travel, bool reduceMotion, double settleSeconds);
    // The exit; returns its length in seconds. The end state holds until the panel goes.
    double slideOut(double travel, bool reduceMotion);
    // The slide view's shift to the right and its opacity, as drawn now.
    double slideOffset() const;
    double slideOpacity() const;

private:
    void applyShape();
    void setSlideOpacity(double opacity);

    QWidget* m_slide;
    ToastView* m_view;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QVariantAnimation* m_slideAnimation;
    QVariantAnimation* m_fadeAnimation;
};
