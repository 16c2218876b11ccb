#pragma once

#include "Capture/Imaging/ImageExtensions.h"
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
// file, offers once to become the default opener of PNG and JPEG. The pictures of all open
// editors together hold at most maximumEditorPixels: a file that would go beyond is refused
// before its pixels are decoded, named in the toast like any other. Main thread only.
class FileEditorOpener {
public:
    FileEditorOpener() = delete;

    struct Neighbours {
        EditorWindowManagerInterface* editors = nullptr;
        ToastInterface* toasts = nullptr;
        std::function<std::optional<DisplayId>()> displayUnderPointer;
        // The pixels of the pictures in the open editors, but for the one under that key.
        std::function<qint64(const QUuid& except)> openEditorPixels;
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
    // decode or holds more pixels than `room`, and then `refusal` says why.
    static std::optional<QImage> loadImage(const QString& path, QString* refusal = nullptr,
                                           qint64 room = ImageExtensions::maximumDecodedPixels);

    // Files a request, or a burst of them, takes up; a file named twice in a request counts once.
    static constexpr int maximumFilesAtOnce = 20;
    // What the pictures of all open editors hold together: two of the largest pictures Morvex
    // opens, about 1.6 GB of pixels.
    static constexpr qint64 maximumEditorPixels = 2 * ImageExtensions::maximumDecodedPixels;

    static inline const QString nudgeMessage = QStringLiteral("Always open images in Morvex?");
    // The toast for files that could not be opened, each with why, and for those `left` beyond
    // the files taken up at once.
    static ToastContent refusalToast(const QList<std::pair<QString, QString>>& refused, qsizetype left = 0);
};
