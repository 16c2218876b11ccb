#pragma once

class QPalette;

// A widget palette in the design colours of one appearance, for windows built from standard
// widgets: text in the primary colour (the placeholder role carries the secondary one), the
// canvas as window, surfaces as base and button, the accent as highlight and link, the
// separator as mid, the warning colour as bright text.
class ThemePalette {
public:
    ThemePalette() = delete;

    static QPalette forAppearance(bool dark);
};
