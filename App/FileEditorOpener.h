#pragma once

#include "Models/CaptureResult.h"

#include <QImage>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class EditorWindowManagerInterface;
class ToastInterface;

// Opens image files handed to Morvex in the editor, one window per file, each file keeping
// its editor key for the life of the process. After the first file, offers once to become
// the default opener of PNG and JPEG. Main thread only.
class FileEditorOpener {
public:
    FileEditorOpener() = delete;

    struct Neighbours {
        EditorWindowManagerInterface* editors = nullptr;
        ToastInterface* toasts = nullptr;
        std::function<std::optional<DisplayId>()> displayUnderPointer;
    };
    // Set up at start-up; tests put their own in.
    static Neighbours& neighbours();

    static void open(const QList<QUrl>& files);

    // The file's image turned upright by its stored orientation; nothing when it does not decode.
    static std::optional<QImage> loadImage(const QString& path);

    static inline const QString nudgeMessage = QStringLiteral("Always open images in Morvex?");
};
