/*
 * Works outwards from the card: first its corner position, then the shadow room, then the insets
 * left after clamping.
 */
#include "QuickAccess/Toasts/ToastPlacement.h"

#include <algorithm>

ToastPlacement ToastPlacement::on(const Platform::Rect& screenFrame, const Platform::Rect& visibleFrame)
{
    const Platform::Rect card(visibleFrame.maxX() - edgeMargin - cardWidth, visibleFrame.maxY() - edgeMargin - cardHeight,
                              cardWidth, cardHeight);
    const double left = card.minX() - shadowPad;
    const double bottom = card.minY() - shadowPad;
    // With both frames ending at x = 1920 the card spans 1508 to 1908; the clamp cuts 1938 to
    // 1920, so the trailing inset is 12 and the travel 412.
    const double right = std::min(screenFrame.maxX(), card.maxX() + shadowPad);
    const double top = std::min(screenFrame.maxY(), card.maxY() + shadowPad);
    ToastPlacement place;
    place.panelFrame = Platform::Rect(left, bottom, right - left, top - bottom);
    place.topInset = top - card.maxY();
    place.trailingInset = right - card.maxX();
    place.travel = screenFrame.maxX() - card.minX();
    return place;
}
