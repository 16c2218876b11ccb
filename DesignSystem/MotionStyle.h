#pragma once

#include <QEasingCurve>

class QVariantAnimation;

namespace Theme {

// A transition's length and curve.
struct MotionStyle {
    int durationMs = 0;
    QEasingCurve easing;

    void applyTo(QVariantAnimation& animation) const;
};

} // namespace Theme
