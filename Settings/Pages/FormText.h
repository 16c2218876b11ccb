#pragma once

#include <QLabel>

// The plain-text labels of the settings pages. Colours come from the settings palette: the
// primary text colour, the secondary one (the placeholder role) or the warning colour (the
// bright-text role), so a change of appearance recolours them.
class FormText {
public:
    enum class Tone { primary, secondary, warning };

    FormText() = delete;

    // Body type unless a font is given; wrapped text takes the width it is given.
    static QLabel* make(const QString& text, Tone tone = Tone::primary, bool wrap = false, QWidget* parent = nullptr);
    static QLabel* caption(const QString& text, Tone tone = Tone::secondary, bool wrap = true, QWidget* parent = nullptr);
};
