#pragma once

#include "QuickAccess/Cards/CopyConfirmationAnimationView.h"

#include <optional>

// Plays the "Copied" pop over a card once for every copy, and gives way to the chrome: once
// the card is hovered or confirms on a pill during a copy's pop, that pop stays hidden for
// good. A new copy generation plays a fresh pop, visibly only when nothing hides it then.
class CopiedPopOverlay {
public:
    // The state the card view evaluated: the card's copy generation and whether its chrome is
    // wanted. The first call is the overlay coming on screen.
    void update(int generation, bool hidden, double now, bool reduceMotion);

    bool stoodDown() const { return m_stoodDown; }
    // 0 while hidden or stood down (not animated), else 1.
    double opacity() const { return m_hidden || m_stoodDown ? 0.0 : 1.0; }
    std::optional<int> generation() const { return m_generation; }
    CopyConfirmationAnimationView& pop() { return m_pop; }
    const CopyConfirmationAnimationView& pop() const { return m_pop; }

private:
    std::optional<int> m_generation;
    bool m_hidden = false;
    bool m_stoodDown = false;
    CopyConfirmationAnimationView m_pop;
};
