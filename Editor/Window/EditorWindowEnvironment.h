#pragma once

#include "Editor/AnnotationList.h"
#include "Editor/Window/EditorOutputServices.h"
#include "Models/CaptureResult.h"
#include "Platform/ScreenSpace.h"
#include "Platform/WindowServer.h"

#include <QImage>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class CaptureHistoryInterface;
class LiveTextGeometryInterface;

namespace Platform {
class WindowRoles;
}

// What the editor windows take from their surroundings. system() gives what the libraries
// below them offer; the hooks of parts above them start empty and are set where the manager is
// built.
struct EditorWindowEnvironment {
    // Where a new window opens: the display under the pointer, else the capture's own; without
    // either it is sized for the main display and the desktop places it.
    std::function<std::optional<Platform::DisplayInfo>()> displayUnderPointer;
    std::function<std::optional<Platform::DisplayInfo>(DisplayId)> display;
    std::function<std::optional<Platform::DisplayInfo>()> mainDisplay;
    std::function<Platform::ScreenSpace()> screenSpace;
    // Null: the one in the platform registry.
    std::shared_ptr<Platform::WindowRoles> windowRoles;
    // Whether the application is the active one, so the key editor may float above the rest.
    std::function<bool()> applicationIsActive;

    // The history: what an editor opened without annotations starts from, and where every
    // reported edit is recorded (base: the new unannotated image; none keeps the old one).
    const CaptureHistoryInterface* history = nullptr;
    std::function<void(const QImage& image, const std::optional<QImage>& base, const AnnotationList& annotations,
                       const QUuid& captureID, const std::optional<QString>& savedFile)>
        recordInHistory;
    // The capture coordinator's record of a closed capture (set by the composition root).
    std::function<void(const QUuid& captureID, const QImage& image, const std::optional<QImage>& base,
                       const AnnotationList& annotations, const std::optional<QString>& savedFile)>
        noteEdit;
    std::function<void()> refreshOpenCaptures;
    // Says that a capture's stored annotations were refused, and why; on the display of `window`
    // (none: the one under the pointer).
    std::function<void(const QString& why, QWidget* window)> annotationsRefused;
    // The taskbar entry every open editor window claims while it is open.
    std::function<void()> claimTaskbar;
    std::function<void()> releaseTaskbar;

    EditorOutputServices output;
    // How recognised text is laid out, so highlighter strokes snap to it; none: they stay freehand.
    std::shared_ptr<const LiveTextGeometryInterface> textGeometry;

    static EditorWindowEnvironment system();
};
