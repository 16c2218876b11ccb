/*
 * Lists the fills of a shape and pairs each with a string in a RawValues table; a new fill needs a
 * row there as well.
 */
#pragma once

#include "Models/RawValue.h"

// Fill of an annotation shape (Annotation::FillStyle).
enum class AnnotationFillStyle { outline, translucent, hatched, filled };

template <>
struct RawValues<AnnotationFillStyle> {
    static constexpr std::array cases{
        std::pair{AnnotationFillStyle::outline, "outline"},
        std::pair{AnnotationFillStyle::translucent, "translucent"},
        std::pair{AnnotationFillStyle::hatched, "hatched"},
        std::pair{AnnotationFillStyle::filled, "filled"},
    };
};
