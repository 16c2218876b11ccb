/*
 * Lists the kinds of annotation and maps each to a string through a RawValues specialisation.
 */
#pragma once

#include "Models/RawValue.h"

// What an annotation is (Annotation::Kind); stored by the case name.
enum class AnnotationKind { pen, highlighter, arrow, line, rectangle, ellipse, text, blur, pixelate, step, spotlight, measure, image };

template <>
struct RawValues<AnnotationKind> {
    // The array takes its length from the rows, so leaving out the row of a new kind still
    // compiles. Changing a string would break the match with data already stored under the old
    // one.
    static constexpr std::array cases{
        std::pair{AnnotationKind::pen, "pen"},
        std::pair{AnnotationKind::highlighter, "highlighter"},
        std::pair{AnnotationKind::arrow, "arrow"},
        std::pair{AnnotationKind::line, "line"},
        std::pair{AnnotationKind::rectangle, "rectangle"},
        std::pair{AnnotationKind::ellipse, "ellipse"},
        std::pair{AnnotationKind::text, "text"},
        std::pair{AnnotationKind::blur, "blur"},
        std::pair{AnnotationKind::pixelate, "pixelate"},
        std::pair{AnnotationKind::step, "step"},
        std::pair{AnnotationKind::spotlight, "spotlight"},
        std::pair{AnnotationKind::measure, "measure"},
        std::pair{AnnotationKind::image, "image"},
    };
};
