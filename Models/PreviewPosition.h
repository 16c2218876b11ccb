/*
 * Pairs each corner with its stored text and splits a corner into its vertical and horizontal
 * side, so callers can place cards without testing all four cases.
 */
#pragma once

#include "Models/RawValue.h"

// Screen corner in which preview cards pile.
enum class PreviewPosition { bottomLeft, bottomRight, topLeft, topRight };

template <>
struct RawValues<PreviewPosition> {
    static constexpr std::array cases{
        std::pair{PreviewPosition::bottomLeft, "bottomLeft"},
        std::pair{PreviewPosition::bottomRight, "bottomRight"},
        std::pair{PreviewPosition::topLeft, "topLeft"},
        std::pair{PreviewPosition::topRight, "topRight"},
    };
};

// False means a bottom corner, as false from isLeft means a right one.
constexpr bool isTop(PreviewPosition p) { return p == PreviewPosition::topLeft || p == PreviewPosition::topRight; }
constexpr bool isLeft(PreviewPosition p) { return p == PreviewPosition::topLeft || p == PreviewPosition::bottomLeft; }
