#pragma once

#include "Editor/AnnotationList.h"
#include "Editor/EditorCallbacks.h"
#include "Models/CaptureResult.h"

#include <QUuid>

#include <optional>

class EditorViewModel;

// What the capture road and the preview cards ask of the editor windows.
class EditorWindowManagerInterface {
public:
    virtual ~EditorWindowManagerInterface() = default;
    // A new editor for the result (or, for a key of an open editor, that editor brought
    // forward). The capture road passes no callbacks.
    virtual void open(const CaptureResult& result, const AnnotationList& initialAnnotations,
                      const std::optional<QUuid>& key, const std::optional<QString>& sourceFile) = 0;
    // As above, reporting back through the callbacks (a card's round trip through the editor).
    // An editor already open under the key takes the callbacks that are set and keeps its other
    // ones. Returns the editor's view model, or null when no editor could be opened.
    virtual EditorViewModel* open(const CaptureResult& result, const AnnotationList& initialAnnotations,
                                  const std::optional<QUuid>& key, const std::optional<QString>& sourceFile,
                                  EditorCallbacks callbacks) = 0;
    // Closes the editor under the key without committing its edits; nothing when none has it.
    virtual void close(const QUuid& key) = 0;
    // Commits the editor under the key (onEdited, then the clipboard copy and onCopied when
    // `copy` is set) and closes it; false, doing nothing, when no editor has the key.
    virtual bool commitAndClose(const QUuid& key, bool copy) = 0;
};
