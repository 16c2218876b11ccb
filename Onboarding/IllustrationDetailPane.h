#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;

// The right-hand column of the drawn settings window: the pane's title, its description and the
// list of applications allowed to record the screen, Morvex's row raised and switched on with
// the pointer resting on its switch. Coordinates are the pane's own, in design points.
class IllustrationDetailPane {
public:
    IllustrationDetailPane() = delete;

    static constexpr double width = 350;

    // Where the pieces fall; the description's height comes from the font.
    struct Layout {
        double descriptionTop;
        double descriptionHeight;
        QRectF list;
        QRectF morvexRow;
        QRectF morvexSwitch;
    };
    static Layout layout();

    static void draw(QPainter& painter, double height);

    static constexpr double toggleWidth = 17;
    static constexpr double toggleHeight = 10.5;

    // One switch with its top-left corner at `topLeft`: on puts the knob at the trailing end and
    // tints the track; emphasised gives the full accent track and a glow.
    static void drawToggle(QPainter& painter, QPointF topLeft, bool on, bool emphasized);
};
