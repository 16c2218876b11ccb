/*
 * Evaluates the slide's spring from the header's constants; the settle time is computed once, on
 * first use, and kept.
 */
#include "QuickAccess/Toasts/ToastMotion.h"

#include "DesignSystem/SpringMotion.h"

namespace {

constexpr Theme::SpringMotion spring{ToastMotion::mass, ToastMotion::stiffness, ToastMotion::damping};

} // namespace

double ToastMotion::displacement(double t)
{
    return spring.displacement(t);
}

double ToastMotion::settleDuration()
{
    static const double duration = spring.settleDuration();
    return duration;
}
