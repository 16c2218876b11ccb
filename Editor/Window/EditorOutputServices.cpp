/*
 * Connects the editor's output flows to the application's real save, clipboard, toast and share
 * code. Entries whose signature already fits are bound directly; the others are lambdas that
 * reshape arguments or results, such as packing a file and a failure text into one SaveOutcome.
 * Both notice entries go through displayOf, so a toast appears on the display that holds the
 * editor window.
 */
#include "Editor/Window/EditorOutputServices.h"

#include "Editor/Window/EditorShareMenu.h"
#include "Platform/ScreenSpace.h"
#include "Platform/Services.h"
#include "Platform/WindowServer.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Utilities/ClipboardService.h"
#include "Utilities/SaveService.h"

#include <QWidget>

std::optional<DisplayId> EditorOutputServices::displayOf(const QWidget* window)
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    if (!window || !server)
        return std::nullopt;
    // The window's geometry is in Qt coordinates while the display frames are in the platform's
    // global ones, so the point is converted before it is compared.
    const Platform::Point middle = Platform::ScreenSpace::current().toGlobal(QPointF(window->frameGeometry().center()));
    for (const Platform::DisplayInfo& d : server->displays()) {
        if (d.frame.contains(middle))
            return d.id;
    }
    // The middle can lie on no display, for instance when the window is dragged mostly off the
    // edge.
    return std::nullopt;
}

EditorOutputServices EditorOutputServices::system()
{
    EditorOutputServices s;
    s.saveInBackground = [](const QImage& image, const std::optional<QString>& source, const std::optional<QString>& saved,
                            std::optional<double> scale, std::function<void(SaveOutcome)> completion) {
        SaveService::saveEditorImageInBackground(image, source, saved, scale,
                                                 [completion](std::optional<QString> file, const QString& failure) {
                                                     // The completion is copied into the callback because
                                                     // the save ends after this call has returned. It may
                                                     // be empty, and calling an empty std::function would
                                                     // throw.
                                                     if (completion)
                                                         completion({file, failure});
                                                 });
    };
    s.overwriteFile = &SaveService::overwriteFile;
    s.overwrite = &SaveService::overwrite;
    s.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, std::optional<double> scale) {
        SaveOutcome outcome;
        outcome.file = SaveService::saveToDefaultLocation(image, date, scale, std::nullopt, &outcome.failure);
        return outcome;
    };
    s.saveWithPanel = &SaveService::saveWithPanel;
    s.resolvedFormat = &SaveService::resolvedFormat;
    s.copyImage = &ClipboardService::copy;
    s.showSaveFailure = [](const QString& why, QWidget* window) {
        ToastController::shared().present(ToastController::saveFailure(why), displayOf(window), true);
    };
    s.showNotice = [](const ToastContent& notice, QWidget* window) {
        ToastController::shared().present(notice, displayOf(window), true);
    };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.writeTempImage = &SaveService::writeTempImage;
    // Held by shared pointer, so copies of these services use the same picker.
    s.sharePicker = std::make_shared<EditorShareMenu>();
    return s;
}
