/*
 * Turns a card's state into the layers to paint and keeps nothing between calls; hover or either
 * flash brings the chrome, and a drag takes it away.
 */
#include "QuickAccess/Cards/CardLayers.h"

CardLayers CardLayers::decide(const Input& in)
{
    CardLayers layers;
    const bool flashing = in.copiedFlash || in.savedFlash;
    const bool chromeWanted = in.hovered || flashing;
    layers.dimmed = in.isEditing;
    layers.hoverBlur = chromeWanted && !in.dragged;
    layers.editingChip = in.isEditing && !in.hovered;
    layers.chrome = chromeWanted && !in.dragged;
    // First match wins: a frozen card keeps its badge even while dragged, and a hovered card being
    // dragged falls through to its countdown.
    if (in.isFrozen)
        layers.corner = Corner::frozenBadge;
    else if (in.hovered && !in.dragged)
        layers.corner = in.canFreeze && in.canFreeze() ? Corner::freezeWedge : Corner::permanentBadge;
    else if (in.hasDeadline)
        layers.corner = Corner::countdownIndicator;
    layers.copiedPop = in.didCopyToClipboard && !in.copyConfirmedInPlace;
    layers.popHidden = chromeWanted;
    layers.opacity = in.dragged ? 0.45 : 1.0;
    return layers;
}
