#pragma once

#include "Editor/AnnotationList.h"
#include "Models/CaptureResult.h"

#include <QUuid>

#include <optional>

// What the capture road asks of the editor windows: open one for a capture.
class EditorWindowManagerInterface {
public:
    virtual ~EditorWindowManagerInterface() = default;
    // A new editor for the result (or, for a key of an open editor, that editor brought
    // forward). The capture road passes no callbacks.
    virtual void open(const CaptureResult& result, const AnnotationList& initialAnnotations,
                      const std::optional<QUuid>& key, const std::optional<QString>& sourceFile) = 0;
};
