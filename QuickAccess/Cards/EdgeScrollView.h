#pragma once

#include "Models/PreviewPosition.h"

#include <QWidget>

#include <functional>

class QWheelEvent;

// Turns a scroll over it into one trigger: towards the screen edge of the preview corner (a
// pile panel tucks the piles away) or away from it (a restore pill brings them back). A
// trackpad must travel 16 points that way within one gesture, going back counts against it; a
// wheel fires on one notch. X11 has no gesture phases, so a gesture ends once the wheel has
// been still for 0.3 s.
class EdgeScrollView : public QWidget {
    Q_OBJECT
public:
    EdgeScrollView(bool scrollsTowardEdge, std::function<PreviewPosition()> corner, QWidget* parent = nullptr);

    std::function<void()> onTrigger;

    bool scrollsTowardEdge() const { return m_towardEdge; }
    double accumulated() const { return m_accumulated; }

    static constexpr double threshold = 16;
    static constexpr unsigned long gestureGapMs = 300;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void fire();

    bool m_towardEdge;
    std::function<PreviewPosition()> m_corner;
    double m_accumulated = 0;
    unsigned long m_lastWheel = 0;
    bool m_seenWheel = false;
};
