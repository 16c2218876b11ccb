/*
 * Copies a duration in milliseconds and an easing curve onto an animation.
 */
#include "DesignSystem/MotionStyle.h"

#include <QVariantAnimation>

namespace Theme {

void MotionStyle::applyTo(QVariantAnimation& animation) const
{
    animation.setDuration(durationMs);
    animation.setEasingCurve(easing);
}

} // namespace Theme
