#pragma once

#include "Models/RawValue.h"

// Look of a text annotation (Annotation::TextStyle).
enum class AnnotationTextStyle { plain, stroke, background, bubble };

template <>
struct RawValues<AnnotationTextStyle> {
    static constexpr std::array cases{
        std::pair{AnnotationTextStyle::plain, "plain"},
        std::pair{AnnotationTextStyle::stroke, "stroke"},
        std::pair{AnnotationTextStyle::background, "background"},
        std::pair{AnnotationTextStyle::bubble, "bubble"},
    };
};

// The text sits on a filled chip.
constexpr bool isChip(AnnotationTextStyle style)
{
    return style == AnnotationTextStyle::background || style == AnnotationTextStyle::bubble;
}
