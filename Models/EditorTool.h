#pragma once

#include "Models/AnnotationKind.h"
#include "Models/RawValue.h"

#include <optional>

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

// What the palette and tooltips show of a tool.
QString editorToolLabel(EditorTool tool);
QString editorToolSymbol(EditorTool tool);
QString editorToolShortcutHint(EditorTool tool);

// The kind of annotation a tool draws; none for the tools that draw no annotation.
std::optional<AnnotationKind> editorToolAnnotationKind(EditorTool tool);

// The shape tools: a press on an existing annotation takes hold of it rather than drawing (unless
// the tool draws through ink), and a click that never drags selects what lies there.
bool editorToolGrabsInk(EditorTool tool);

// The tool whose stored style an annotation of this kind uses; none for the unstyled kinds.
std::optional<EditorTool> editorToolStyleFor(AnnotationKind kind);
