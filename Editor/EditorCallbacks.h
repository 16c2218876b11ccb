#pragma once

#include "Editor/AnnotationList.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// What one editor window reports to whoever opened it; each callback is optional. `image` is
// the flattened result, `base` the current unannotated image (after any crop or rotation) and
// the annotations are in the pixels of `base`. The edit is recorded in the history before
// onEdited or onSaved is called.
struct EditorCallbacks {
    // The editor hands back its final result and closes (Done, Save As, Copy, a drag out, a
    // commit from outside).
    std::function<void(const QImage& image, const QImage& base, const AnnotationList& annotations)> onEdited;
    // The editor reports a result and stays open: after Save, with the file written; after a copy
    // or drag out that keeps it open, with none.
    std::function<void(const QImage& image, const QImage& base, const AnnotationList& annotations,
                       const std::optional<QString>& file)>
        onSaved;
    // Every time the editor puts its image on the clipboard.
    std::function<void()> onCopied;
    // Once, when the window closes, for whatever reason.
    std::function<void()> onClosed;
};
