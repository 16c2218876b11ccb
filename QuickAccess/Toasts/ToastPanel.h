#pragma once

#include <QRegion>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class ToastView;

namespace Platform {
class WindowRoles;
}

// The toast's window: a frameless notice that never takes the focus, floats above normal
// windows on every desktop and stays out of the taskbar. Inside it the slide view carries the
// card view; the slide and the fades move that view, the panel stays put.
class ToastPanel : public QWidget {
    Q_OBJECT
public:
    // Takes `view`; `frame` is in root coordinates. The panel is not shown.
    ToastPanel(ToastView* view, const QRect& frame, Platform::WindowRoles& roles, bool compositor);
    ~ToastPanel() override;

    ToastView* view() const { return m_view; }
    QWidget* slideView() const { return m_slide; }
    bool hasCompositor() const { return m_compositor; }

    // Shows the panel without activating the application, in front of other windows.
    void orderFront();
    void orderOut();
    bool isOrderedFront() const { return m_ordered; }

    // Clicks pass through the whole panel, or land on the card and its close zone.
    void setIgnoresMouseEvents(bool ignore);
    bool ignoresMouseEvents() const { return m_ignoresMouse; }
    // The part that takes clicks while the panel accepts them, in panel coordinates.
    QRegion acceptingRegion() const;

    // The panel's alpha. Without a compositor nothing is translucent: 0 unmaps the panel.
    void setAlpha(double alpha);
    double alpha() const { return m_alpha; }
    void animateAlpha(double to, int ms, const QEasingCurve& curve);

    // The entrance from `travel` points to the right; with reduce motion only a fade.
    void slideIn(double travel, bool reduceMotion, double settleSeconds);
    // The exit; returns its length in seconds. The end state holds until the panel goes.
    double slideOut(double travel, bool reduceMotion);
    // The slide view's shift to the right and its opacity, as drawn now.
    double slideOffset() const;
    double slideOpacity() const;

private:
    void applyVisibility();
    void applyShape();
    void setSlideOpacity(double opacity);

    Platform::WindowRoles& m_roles;
    bool m_compositor;
    QWidget* m_slide;
    ToastView* m_view;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QVariantAnimation* m_slideAnimation;
    QVariantAnimation* m_fadeAnimation;
    QVariantAnimation* m_alphaAnimation;
    bool m_ordered = false;
    bool m_ignoresMouse = false;
    bool m_regionSet = false;
    double m_alpha = 1;
};
