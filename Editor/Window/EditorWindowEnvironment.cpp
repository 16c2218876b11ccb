/*
 * Fills the environment with the application's shared stores, display lookups, toasts and taskbar
 * functions. The hook for the coordinator's record and the window roles stay empty here: the
 * controller skips the first when unset, and the manager looks up the second in the platform
 * registry.
 */
#include "Editor/Window/EditorWindowEnvironment.h"

#include "Capture/DisplayHelpers.h"
#include "History/CaptureHistoryStore.h"
#include "History/OpenCapturesRegistry.h"
#include "OCR/LiveText/LiveTextGeometry.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Utilities/DockIcon.h"

#include <QGuiApplication>

EditorWindowEnvironment EditorWindowEnvironment::system()
{
    EditorWindowEnvironment env;
    env.displayUnderPointer = &DisplayHelpers::screenUnderMouse;
    env.display = &DisplayHelpers::screen;
    env.mainDisplay = &DisplayHelpers::mainScreen;
    env.screenSpace = &Platform::ScreenSpace::current;
    env.applicationIsActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    env.history = &CaptureHistoryStore::shared();
    env.recordInHistory = [](const QImage& image, const std::optional<QImage>& base, const AnnotationList& annotations,
                             const QUuid& id, const std::optional<QString>& savedFile) {
        // A null image stands for an absent base, since the store is given a plain image and not
        // an optional.
        CaptureHistoryStore::shared().updateImage(image, base.value_or(QImage()), annotations, id, savedFile);
    };
    env.refreshOpenCaptures = [] { OpenCapturesRegistry::shared().refresh(); };
    env.annotationsRefused = [](const QString& why, QWidget* window) {
        ToastController::shared().present(ToastController::annotationsRefused(why),
                                          window ? EditorOutputServices::displayOf(window) : std::nullopt, true);
    };
    env.claimTaskbar = [] { DockIcon::acquire(); };
    env.releaseTaskbar = [] { DockIcon::release(); };
    env.output = EditorOutputServices::system();
    // Held by shared pointer, so the copies of the environment that controllers receive all use
    // this one object.
    env.textGeometry = std::make_shared<LiveTextGeometry>();
    return env;
}
