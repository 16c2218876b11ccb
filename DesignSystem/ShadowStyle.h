#pragma once

#include <QColor>

namespace Theme {

// One drop shadow: colour, blur radius and offset in logical pixels (y grows downwards).
struct ShadowStyle {
    QColor color;
    double radius = 0;
    double x = 0;
    double y = 0;
};

} // namespace Theme
