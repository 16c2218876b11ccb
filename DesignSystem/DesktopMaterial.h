#pragma once

#include <QColor>

// The platform's thin glass over the desktop, for the floating panels (the strip's sheet, the
// pin's title bar, the small capsules over the desktop). X11 has no standard blur behind a
// window, so a translucent glass would let text and windows behind show sharply through the
// text on it: with a compositor the glass is nearly opaque, without one opaque, in the dark
// colour the glass has over an average desktop.
namespace DesktopMaterial {

inline QColor fill(bool compositor) { return compositor ? QColor(38, 38, 42, 242) : QColor(46, 46, 50); }

} // namespace DesktopMaterial
