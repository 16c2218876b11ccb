#pragma once

#include "Editor/AnnotationList.h"
#include "Models/CaptureResult.h"
#include "Models/ImageFormat.h"
#include "OCR/OCRResult.h"
#include "Platform/Point.h"
#include "Platform/ScreenSpace.h"
#include "Platform/WindowServer.h"
#include "QuickAccess/Cards/CaptureCard.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class EditorWindowManagerInterface;
class QWidget;
class SaveFolderPrompt;
class SpacePeekPresenter;
class ToastScheduler;
struct ToastContent;

namespace Platform {
class DefaultsStore;
class GlobalPointer;
class WindowRoles;
class Workspace;
} // namespace Platform

// What the preview controller takes from its surroundings. system() gives what the libraries
// below it offer; the hooks of parts above it start empty and are set where it is built.
struct CardEnvironment {
    // Every delay and countdown goes through the scheduler; deadlines read the clock.
    std::shared_ptr<ToastScheduler> scheduler;
    std::function<QDateTime()> now;
    std::function<QList<Platform::DisplayInfo>()> displays;
    std::function<Platform::ScreenSpace()> screenSpace;
    // The pointer anywhere on the desktop; null: the one in the platform registry.
    std::shared_ptr<Platform::GlobalPointer> pointer;
    std::function<bool()> reduceMotion;
    // Null: the ones in the platform registry.
    std::shared_ptr<Platform::WindowRoles> windowRoles;
    Platform::DefaultsStore* defaults = nullptr;
    // Lists a panel among our own windows, so grabs leave it out.
    std::function<void(QWidget&)> registerOwnWindow;

    std::function<void()> refreshOpenCaptures;
    std::function<void(const QString& path, std::optional<DisplayId>)> showSavedToast;
    std::function<void(const QString& why, std::optional<DisplayId>)> showSaveFailedToast;
    // Called on the main thread; the PNG bytes, when given, are those of exactly this image.
    std::function<CaptureCard::SaveOutcome(const QImage&, const QDateTime&, double pixelScale, const std::optional<QByteArray>& png)>
        saveToDefaultLocation;
    std::function<void(const QString& path, const QUuid& historyID)> setHistorySavedPath;
    // Shows the file selected in the file manager.
    std::function<void(const QString& path)> reveal;
    // Asks for the save folder the first time a card is saved; none: nothing is saved until a
    // folder was chosen elsewhere.
    SaveFolderPrompt* folderPrompt = nullptr;

    // The clipboard: a picture (from its PNG bytes when they are there), and text (false when it
    // could not be written).
    std::function<void(const EncodedImage&)> copyImage;
    std::function<bool(const QString&)> copyText;
    std::function<void(const ToastContent&, std::optional<DisplayId>, bool sound)> presentToast;

    // A card's own PNG encoding, away from the main thread, for a capture that came without one;
    // none: cards keep their pixels.
    std::function<QFuture<std::optional<QByteArray>>(const QImage&)> encodePNG;
    // The drag file: the format a new file of an image of this size takes (with visibly
    // transparent pixels or not), and copies in private temporary folders.
    std::function<ImageFormat(QSize pixels, bool visiblyTransparent)> resolvedFormat;
    std::function<std::optional<QString>(const QImage&, const QDateTime&)> writeTempImage;
    std::function<std::optional<QString>(const QByteArray&, const QString& extension, const QDateTime&)> writeTempFile;
    // Removes such a copy, once nothing can hand it out any more.
    std::function<void(const QString&)> removeTempFile;
    // Rewrites a saved file with another picture, one rewrite at a time, away from the main
    // thread; false when it failed or the file left the save folder.
    std::function<QFuture<bool>(const QImage&, const QString& path, double pixelScale)> overwriteSaved;
    // A quarter turn away from the main thread; none when it could not be made.
    std::function<QFuture<std::optional<QImage>>(const QImage&, bool clockwise)> rotate;
    // The payloads of the image's QR codes, away from the main thread (its pixels decoded there).
    std::function<QFuture<QStringList>(const EncodedImage&, bool fullPass, bool tilePass)> detectQRCodes;
    // Opening a card's file elsewhere and mailing it; null: the one in the platform registry.
    std::shared_ptr<Platform::Workspace> workspace;
    // Morvex's own desktop entry, never offered under "Open With".
    QString ownApplicationId;
    // Runs the work away from the main thread.
    std::function<QFuture<std::optional<QString>>(std::function<std::optional<QString>()>)> inBackground;
    std::function<QFuture<OCR::OCRResult>(const QImage&)> recognize;

    // Set by the composition root.
    std::function<bool()> isCapturing;
    // The editor windows a card opens in; none opens without them.
    EditorWindowManagerInterface* editors = nullptr;
    // Pins a card's picture on screen, on that display.
    std::function<void(const QImage&, double pixelScale, std::optional<DisplayId>)> pin;
    // The record a closed capture is reopened from takes the card's new picture.
    std::function<void(const QUuid& captureID, const QImage& image, const std::optional<QImage>& base,
                       const AnnotationList& annotations, const std::optional<QString>& savedFile)>
        noteEdit;
    // The Space-bar peek the controller arms while a card is hovered; none: no peek.
    SpacePeekPresenter* peek = nullptr;

    static CardEnvironment system();
};
