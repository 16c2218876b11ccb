#pragma once

#include "ColourTiles.h"
#include "TestWindow.h"

#include <xcb/xcb.h>

#include <memory>
#include <vector>

// A desk to capture from: a background over the whole screen and the four colour tiles on it,
// mapped for as long as it lives.
struct ColourDesk {
    ColourDesk(xcb_connection_t* conn, QRgb backgroundColour)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        background = std::make_unique<TestWindow>(conn, QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels),
                                                  backgroundColour, true);
        background->map();
        for (int i = 0; i < 4; ++i) {
            tiles.push_back(std::make_unique<TestWindow>(conn, ColourTiles::tile(i), ColourTiles::kColours[i], true));
            tiles.back()->map();
        }
    }

    std::unique_ptr<TestWindow> background;
    std::vector<std::unique_ptr<TestWindow>> tiles;
};
