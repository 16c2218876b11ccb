#pragma once

class QPainter;

// The drawn settings window: sidebar and detail pane on a dark window with a top sheen, a thin
// border, a drop shadow and the three window buttons. Drawn with its top-left corner at the
// painter's origin, in design points.
class IllustrationWindow {
public:
    IllustrationWindow() = delete;

    static constexpr double width = 532;
    static constexpr double sidebarWidth = 182;
    static constexpr double cornerRadius = 10;

    // `visibleHeight`: how much of the window the picture shows from its top; the rest need not
    // be painted.
    static void draw(QPainter& painter, double height, double visibleHeight);
};
