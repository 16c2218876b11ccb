#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPalette;
class QWidget;

// The texts and colours of the first-run and permission windows, which draw dark whatever the
// desktop's appearance.
class OnboardingText {
public:
    OnboardingText() = delete;

    // A label of `text` in `font` and `color`, its lines centred: as wide as the text when that
    // fits in `maxWidth`, else `maxWidth` wide with the text wrapped. Rich text when `rich`.
    static QLabel* label(const QString& text, const QFont& font, const QColor& color, int maxWidth, QWidget* parent,
                         bool rich = false);

    // A page's title: the rounded family at 28, bold, in the primary text colour.
    static QLabel* title(const QString& text, QWidget* parent);
    // A page's body text: the body style in the secondary colour, at most 400 wide.
    static QLabel* body(const QString& text, QWidget* parent, bool rich = false);

    static QFont titleFont(int pixelSize);
    static QColor primary();
    static QColor secondary();

    // The dark palette both windows use, so that the standard controls in them draw dark too.
    static QPalette darkPalette();

    static constexpr int bodyWidth = 400;
};
