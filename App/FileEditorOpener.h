#pragma once

#include "Models/CaptureResult.h"
#include "QuickAccess/ToastContent.h"

#include <QImage>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class EditorWindowManagerInterface;
class ToastInterface;

// Opens image files handed to Morvex in the editor, one window per file, each file keeping
// its editor key for the life of the process. Files are read and decoded one at a time off
// the main thread, so a pipe, a device or a flood of huge pictures never holds up hot keys or
// quit; the files of a request (or of a burst of them) that cannot be opened are named in
// one toast. A burst takes up at most maximumFilesAtOnce files: a selection of thousands
// handed over is nearly always a slip, and every editor is a window holding its picture, so
// the first ones open and the toast says how many more were left, for the user to open in
// smaller batches (a question would hold the whole burst up until answered). After the first
// file, offers once to become the default opener of PNG and JPEG. Main thread only.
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

    // Queues the files and returns at once; each opens as soon as it is decoded.
    static void open(const QList<QUrl>& files);
    // Drops the files still waiting (quit); the one being read ends first, unseen.
    static void cancelPending();
    // Nothing waiting and nothing being read.
    static bool isIdle();

    // The file's image turned upright by its stored orientation; nothing when it does not
    // decode, and then `refusal` says why.
    static std::optional<QImage> loadImage(const QString& path, QString* refusal = nullptr);

    // Files a request, or a burst of them, takes up; a file named twice in a request counts once.
    static constexpr int maximumFilesAtOnce = 20;

    static inline const QString nudgeMessage = QStringLiteral("Always open images in Morvex?");
    // The toast for files that could not be opened, each with why, and for those `left` beyond
    // the files taken up at once.
    static ToastContent refusalToast(const QList<std::pair<QString, QString>>& refused, qsizetype left = 0);
};
