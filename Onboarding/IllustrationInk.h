#pragma once

#include <QColor>

// The fixed colours of the drawn settings window: the same in light and dark appearance.
namespace IllustrationInk {

const QColor& window();    // window background, behind the sidebar and the detail pane
const QColor& sidebar();   // sidebar background
const QColor& list();      // the rounded box that holds the app list
const QColor& rowRaised(); // Morvex's row in the app list
const QColor& primary();   // sidebar titles, pane header, app names
const QColor& secondary(); // the pane's description
const QColor& hairline();  // rules and dividers

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(const QColor& color, double opacity);

// The design accent at `opacity`.
QColor accent(double opacity = 1);

// An opaque colour from "#RRGGBB" text.
QColor hex(const char* text);

} // namespace IllustrationInk
