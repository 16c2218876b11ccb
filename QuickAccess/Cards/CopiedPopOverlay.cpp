/*
 * Compares each call's copy generation and hidden flag with the stored ones to decide when the pop
 * restarts and when it stands down.
 */
#include "QuickAccess/Cards/CopiedPopOverlay.h"

void CopiedPopOverlay::update(int generation, bool hidden, double now, bool reduceMotion)
{
    if (!m_generation) {
        // On screen for the first time, with the value `hidden` has then.
        m_generation = generation;
        m_hidden = hidden;
        m_stoodDown = hidden;
        m_pop.appear(now, reduceMotion);
        return;
    }
    if (generation != *m_generation) {
        m_generation = generation;
        m_stoodDown = hidden;
        m_pop = CopyConfirmationAnimationView();
        m_pop.appear(now, reduceMotion);
    }
    if (hidden != m_hidden) {
        m_hidden = hidden;
        // Showing again does not clear the stand-down; only a new generation that arrives unhidden
        // does.
        if (hidden)
            m_stoodDown = true;
    }
}
