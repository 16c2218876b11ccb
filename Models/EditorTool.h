#pragma once

#include "Models/RawValue.h"

// The editor tools; raw values are the suffixes of the per-tool preference keys.
enum class EditorTool { select, crop, arrow, line, pen, highlighter, rectangle, rectangleFilled, ellipse, step, text, blur, pixelate, spotlight, measure };

template <>
struct RawValues<EditorTool> {
    static constexpr std::array cases{
        std::pair{EditorTool::select, "select"},
        std::pair{EditorTool::crop, "crop"},
        std::pair{EditorTool::arrow, "arrow"},
        std::pair{EditorTool::line, "line"},
        std::pair{EditorTool::pen, "pen"},
        std::pair{EditorTool::highlighter, "highlighter"},
        std::pair{EditorTool::rectangle, "rectangle"},
        std::pair{EditorTool::rectangleFilled, "rectangleFilled"},
        std::pair{EditorTool::ellipse, "ellipse"},
        std::pair{EditorTool::step, "step"},
        std::pair{EditorTool::text, "text"},
        std::pair{EditorTool::blur, "blur"},
        std::pair{EditorTool::pixelate, "pixelate"},
        std::pair{EditorTool::spotlight, "spotlight"},
        std::pair{EditorTool::measure, "measure"},
    };
};
