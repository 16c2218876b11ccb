#pragma once

#include <QWidget>

#include <functional>

// The style controls the editor's palette can show in its style zone, in the order they stand.
// The palette decides which apply; the controls themselves come from a factory the window
// installs, so the palette never depends on how a control is drawn.
enum class EditorStyleControlKind {
    colour,
    strokeWidth,
    fillStyle,
    roundedCorners,
    fontSize,
    textStyle,
    stepSize,
    redactType,
};

// Makes one control, owned by `parent`; nullptr when that control is not available.
using EditorStyleControlFactory = std::function<QWidget*(EditorStyleControlKind kind, QWidget* parent)>;
