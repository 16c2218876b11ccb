#pragma once

#include "Models/ImageFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QThreadPool;
class QWidget;

// The one place where images become files: it picks folder, name, format, pixel scale and
// quality from the settings (read afresh on every call) and writes atomically. Failures are
// logged and come back as nothing or false; the caller decides what the user sees.
// Everything but the save dialog may be called from any thread.
class SaveService {
public:
    SaveService() = delete;

    // A new file in the save folder named from the template and `date`, made unique there.
    // `preEncodedPNG` is the PNG of exactly this image; it is written as it is when the file
    // is a PNG and no downscale changed the pixels. On failure `failure` (when given) says why,
    // in words for the user.
    static std::optional<QString> saveToDefaultLocation(const QImage& image, const QDateTime& date,
                                                        std::optional<double> pixelScale = std::nullopt,
                                                        const std::optional<QByteArray>& preEncodedPNG = std::nullopt,
                                                        QString* failure = nullptr);

    // The format a new file of this image gets.
    static ImageFormat resolvedFormat(const QImage& image);
    // The same for an image of this size, with visibly transparent pixels or not.
    static ImageFormat resolvedFormat(QSize pixels, bool visiblyTransparent);

    // Rewrites a file this service saved, only while it lies directly in the save folder.
    static bool overwrite(const QImage& image, const QString& path, std::optional<double> pixelScale);

    // Rewrites any existing image file (one opened from the file manager) at full size.
    static bool overwriteFile(const QImage& image, const QString& path);

    // Copies handed to other applications: each in a fresh private folder, in Morvex's own
    // folder of the temporary directory (TemporaryCopies), under the template name.
    static std::optional<QString> writeTempImage(const QImage& image, const QDateTime& date);
    static std::optional<QString> writeTempFile(const QByteArray& data, const QString& ext, const QDateTime& date);
    // Removes one of those copies, with its folder; any other path is left alone.
    static void removeTempFile(const QString& path);
    // At quit: removes every copy this run wrote; none are written after.
    static void removeTempFiles();
    // At start: removes the copies of runs that ended without removing theirs.
    static void removeLeftOverTempFiles();

    // Save-as through a file dialog (main thread): on a window as a window-modal sheet,
    // without one free-standing and on top. After a successful write the file is revealed
    // and `onSaved` gets its path; a chosen file that could not be written calls `onFailed`
    // with why; cancel calls nothing.
    static void saveWithPanel(const QImage& image, const QString& suggestedName, ImageFormat format, double quality,
                              QWidget* attachedTo, std::function<void(const QString&)> onSaved,
                              std::function<void(const QString& why)> onFailed = {});

    // The editor's save, on the serial editor queue: over the opened file, else over the file
    // saved before, else a new file. The completion runs on the main thread with the file
    // written, or with none and why the new file could not be written.
    static void saveEditorImageInBackground(const QImage& image, const std::optional<QString>& sourceFile,
                                            const std::optional<QString>& existingSavedFile,
                                            std::optional<double> pixelScale,
                                            std::function<void(std::optional<QString> file, QString failure)> completion);

    // One thread, so the editor's saves run in order.
    static QThreadPool& editorSaveQueue();

    // Removes from the save folder the side files of saves that were killed (older than a
    // minute, so saves running now keep theirs). Start-up calls it off the main thread.
    static void removeLeftOverSideFiles();
};
