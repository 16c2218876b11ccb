#pragma once

#include "Editor/Window/EditorSharePicker.h"
#include "Models/CaptureResult.h"
#include "Models/ImageFormat.h"
#include "QuickAccess/ToastContent.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What the editor's save, copy and commit flows write to: files, the clipboard, and the
// notices that say a save or a drop failed. system() gives the save service, the clipboard and the
// toast panel; tests put their own in.
struct EditorOutputServices {
    // A file written, or why none was.
    struct SaveOutcome {
        std::optional<QString> file;
        QString failure;
    };

    // Over the opened file, else over the file saved before, else a new file; off the main
    // thread, one save at a time, the completion back on the main thread.
    std::function<void(const QImage& image, const std::optional<QString>& sourceFile,
                       const std::optional<QString>& savedFile, std::optional<double> pixelScale,
                       std::function<void(SaveOutcome)> completion)>
        saveInBackground;
    // The same steps one by one, on the main thread.
    std::function<bool(const QImage& image, const QString& path)> overwriteFile;
    std::function<bool(const QImage& image, const QString& path, std::optional<double> pixelScale)> overwrite;
    std::function<SaveOutcome(const QImage& image, const QDateTime& date, std::optional<double> pixelScale)>
        saveToDefaultLocation;
    // The save dialog, modal on `window`; `onSaved` after a successful write, `onFailed` with
    // why when the chosen file could not be written, neither after a cancel.
    std::function<void(const QImage& image, const QString& suggestedName, ImageFormat format, double quality,
                       QWidget* window, std::function<void(const QString& path)> onSaved,
                       std::function<void(const QString& why)> onFailed)>
        saveWithPanel;
    std::function<ImageFormat(const QImage& image)> resolvedFormat;
    std::function<void(const QImage& image)> copyImage;
    // "Capture not saved" with why, on the display of `window`.
    std::function<void(const QString& why, QWidget* window)> showSaveFailure;
    // Any other notice the editor gives, on the display of `window`.
    std::function<void(const ToastContent& notice, QWidget* window)> showNotice;
    std::function<QDateTime()> now;
    // A copy handed to another application: a new file in a private temporary folder, or
    // nothing. Called off the main thread.
    std::function<std::optional<QString>(const QImage& image, const QDateTime& date)> writeTempImage;
    // What the desktop offers for a shared file.
    std::shared_ptr<EditorSharePicker> sharePicker;
    // Leaves the image pinned above every window, on the display given (none: its own choice).
    std::function<void(const QImage& image, double pixelScale, std::optional<DisplayId> display)> pin;

    // The display that holds the middle of the window.
    static std::optional<DisplayId> displayOf(const QWidget* window);

    static EditorOutputServices system();
};
