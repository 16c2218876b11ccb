#pragma once

class QPalette;

// Light or dark appearance. Qt 6.4 has no colour-scheme query, so the palette decides: a
// window colour darker than mid-grey (HSL lightness below one half) is a dark appearance.
class Appearance {
public:
    Appearance() = delete;

    static bool isDark(const QPalette& palette);

    // The application palette; light when there is no application.
    static bool isDark();
};
