/*
 * Works out an image's first size in points and the window around it. windowSizes() starts from
 * displaySize(), picks one of three cases by the image's proportions, and then bounds the window
 * by the minimum size and 90% of the visible screen.
 */
#include "Editor/Window/EditorLayout.h"

#include <algorithm>

using Platform::Size;

namespace {

// The canvas area's margins around the image: 24 points a side, and below it room for a hint
// card when the image is low.
double bar(double h) { return h < 180 ? 84 : 48; }
// Not a constant: at a height of 179 it is 84 + 108 = 192, at 180 it is 48 + 108 = 156. It must be
// asked again after the height changes.
double chrome(double h) { return bar(h) + EditorLayout::topBarHeight + EditorLayout::actionBarHeight; }

} // namespace

Size EditorLayout::displaySize(Size pixel, double deviceScale, Size screen)
{
    const double s = deviceScale > 1 ? deviceScale : 1;
    const Size p{std::max(1.0, pixel.width) / s, std::max(1.0, pixel.height) / s};
    const Size room{std::max(1.0, 0.9 * screen.width - 48),
                    std::max(1.0, 0.9 * screen.height - 24 - 24 - topBarHeight - actionBarHeight)};
    const double fit = std::min(room.width / p.width, room.height / p.height);
    double k = fit;
    if (fit >= 1) {
        // The larger ratio brings both sides to 640 × 400. 400 × 200 pixels at scale 2 are 200 ×
        // 100 points: grow is 4, fit on 1440 × 900 is 6.24, so the limit of 3 gives 600 × 300.
        const double grow = std::max(640 / p.width, 400 / p.height);
        k = grow <= 1 ? 1 : std::min({grow, fit, 3.0});
    }
    return {p.width * k, p.height * k};
}

EditorLayout::WindowSizes EditorLayout::windowSizes(Size pixel, double deviceScale, Size visible)
{
    const Size d = displaySize(pixel, deviceScale, visible);
    double w = 0;
    double h = 0;
    double contentW = 0;
    double contentH = 0;
    if (1.5 * d.height > d.width) {
        // Portrait, square and moderately wide images: the height decides.
        const double r = d.width / std::max(1.0, d.height) / 1.5;
        // The share of the screen's height runs from 0.54 for narrow images to 0.9. For a
        // 654-point square on 1440 × 900, r is 0.667 and f 0.78: a window 702 high, leaving 546
        // for the image.
        const double f = r <= 0 ? 0.54 : 0.9 * (0.6 + 0.4 * std::min(1.0, r));
        h = std::max(1.0, std::min(visible.height * f, d.height + chrome(d.height)) - chrome(d.height));
        w = d.width * h / std::max(1.0, d.height);
        contentH = h + chrome(h);
        contentW = std::max(48 + w, 1.5 * contentH);
    } else if (48 + d.width <= 2.4 * (d.height + chrome(d.height))) {
        // In between, the image keeps its display size and the window wraps it.
        w = d.width;
        h = d.height;
        contentW = 48 + d.width;
        contentH = d.height + chrome(d.height);
    } else {
        // Very wide images: the width decides.
        double r = 1.8 * d.height / std::max(1.0, d.width);
        r = r > 0 ? std::min(1.0, r) : 0;
        const double f = 0.9 * (0.6 + 0.4 * r);
        w = std::max(1.0, std::min(visible.width * f, 48 + d.width) - 48);
        h = d.height * w / std::max(1.0, d.width);
        contentW = 48 + w;
        // Keeps the window from becoming a flat strip: its width is at most 1.8 times its height
        // before the bounds below.
        contentH = std::max(h + chrome(h), contentW / 1.8);
    }
    WindowSizes sizes;
    sizes.display = {w, h};
    // The screen's bound is applied last and beats the minimum: on 1000 visible points the width
    // is 900, not 1000.
    sizes.content = {std::min(0.9 * visible.width, std::max(minimumWidth, contentW)),
                     std::min(0.9 * visible.height, std::max(minimumHeight, contentH))};
    sizes.minimumContent = {std::min(0.9 * visible.width, minimumWidth), std::min(0.9 * visible.height, minimumHeight)};
    return sizes;
}
