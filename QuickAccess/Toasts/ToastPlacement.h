#pragma once

#include "Platform/Rect.h"

// Where the toast's panel goes on one screen, in global coordinates (y up). The card sits in
// the top-right corner of the visible frame; the panel around it leaves room for the card's
// shadow but never reaches past the screen's top or right edge.
struct ToastPlacement {
    Platform::Rect panelFrame;
    double topInset = 0;      // panel top to card top
    double trailingInset = 0; // panel right to card right
    double travel = 0;        // card left edge to the screen's right edge

    static ToastPlacement on(const Platform::Rect& screenFrame, const Platform::Rect& visibleFrame);

    static constexpr double cardWidth = 400;
    static constexpr double cardHeight = 76;
    static constexpr double shadowPad = 30;
    static constexpr double edgeMargin = 12;
    // The close button's zone: a square of this side centred on the card's top-left corner.
    static constexpr double closeZone = 34;
};
