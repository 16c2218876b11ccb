/*
 * Answers questions about an editor tool from fixed tables. Label, symbol, shortcut and annotation
 * kind come from one row in info(), while ink grabbing and the way back from kind to tool have
 * their own switches. A new tool therefore needs a case in both info() and editorToolGrabsInk().
 */
#include "Models/EditorTool.h"

namespace {

// The pointers refer to string literals, which live as long as the program, so rows can be
// returned by value.
struct ToolInfo {
    const char* label;
    const char* symbol;
    const char* shortcut;
    std::optional<AnnotationKind> kind;
};

ToolInfo info(EditorTool tool)
{
    using K = AnnotationKind;
    switch (tool) {
    case EditorTool::select: return {"Select", "cursorarrow", "V", std::nullopt};
    case EditorTool::crop: return {"Crop", "crop", "K", std::nullopt};
    case EditorTool::arrow: return {"Arrow", "arrow.up.right", "A", K::arrow};
    case EditorTool::line: return {"Line", "line.diagonal", "L", K::line};
    case EditorTool::pen: return {"Draw", "scribble.variable", "D", K::pen};
    case EditorTool::highlighter: return {"Highlighter", "highlighter", "H", K::highlighter};
    case EditorTool::rectangle: return {"Rectangle", "rectangle", "R", K::rectangle};
    // Shares its kind with the plain rectangle tool, so the kind alone does not tell which of the
    // two drew a shape.
    case EditorTool::rectangleFilled: return {"Filled Rectangle", "rectangle.fill", "F", K::rectangle};
    case EditorTool::ellipse: return {"Ellipse", "circle", "O", K::ellipse};
    case EditorTool::step: return {"Step", "1.circle.fill", "C", K::step};
    case EditorTool::text: return {"Text", "textformat", "T", K::text};
    case EditorTool::blur: return {"Blur", "drop.fill", "B", K::blur};
    case EditorTool::pixelate: return {"Pixelate", "squareshape.split.3x3", "P", K::pixelate};
    case EditorTool::spotlight: return {"Spotlight", "rays", "S", K::spotlight};
    case EditorTool::measure: return {"Measure", "ruler", "M", std::nullopt};
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a tool is left out above.
    return {"", "", "", std::nullopt};
}

} // namespace

// Reads the table as Latin-1, so its texts should stay plain ASCII; UTF-8 bytes would come out as
// wrong characters.
QString editorToolLabel(EditorTool tool) { return QString::fromLatin1(info(tool).label); }
QString editorToolSymbol(EditorTool tool) { return QString::fromLatin1(info(tool).symbol); }
QString editorToolShortcutHint(EditorTool tool) { return QString::fromLatin1(info(tool).shortcut); }
std::optional<AnnotationKind> editorToolAnnotationKind(EditorTool tool) { return info(tool).kind; }

bool editorToolGrabsInk(EditorTool tool)
{
    switch (tool) {
    case EditorTool::arrow:
    case EditorTool::line:
    case EditorTool::rectangle:
    case EditorTool::rectangleFilled:
    case EditorTool::ellipse:
    case EditorTool::step:
    case EditorTool::blur:
    case EditorTool::pixelate:
    case EditorTool::spotlight:
        return true;
    case EditorTool::select:
    case EditorTool::crop:
    case EditorTool::pen:
    case EditorTool::highlighter:
    case EditorTool::text:
    case EditorTool::measure:
        return false;
    }
    return false;
}

// Not an exact inverse of editorToolAnnotationKind(): rectangleFilled gives the rectangle kind,
// which leads back to the rectangle tool.
std::optional<EditorTool> editorToolStyleFor(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::pen: return EditorTool::pen;
    case AnnotationKind::highlighter: return EditorTool::highlighter;
    case AnnotationKind::arrow: return EditorTool::arrow;
    case AnnotationKind::line: return EditorTool::line;
    case AnnotationKind::rectangle: return EditorTool::rectangle;
    case AnnotationKind::ellipse: return EditorTool::ellipse;
    case AnnotationKind::text: return EditorTool::text;
    case AnnotationKind::step: return EditorTool::step;
    // These kinds have no stored style, even though blur, pixelate and spotlight have tools that
    // draw them.
    case AnnotationKind::blur:
    case AnnotationKind::pixelate:
    case AnnotationKind::spotlight:
    case AnnotationKind::measure:
    case AnnotationKind::image: return std::nullopt;
    }
    return std::nullopt;
}
