/*
 * Gives each unit the exact text it is stored and read back as.
 */
#pragma once

#include "Models/RawValue.h"

// Unit of the ruler labels.
enum class MeasureUnit { px, pt };

template <>
struct RawValues<MeasureUnit> {
    static constexpr std::array cases{
        std::pair{MeasureUnit::px, "px"},
        std::pair{MeasureUnit::pt, "pt"},
    };
};
