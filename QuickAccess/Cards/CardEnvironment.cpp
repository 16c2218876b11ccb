#include "QuickAccess/Cards/CardEnvironment.h"

#include "Capture/CaptureChrome.h"
#include "DesignSystem/ReduceMotion.h"
#include "History/CaptureHistoryStore.h"
#include "History/OpenCapturesRegistry.h"
#include "Platform/Services.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "QuickAccess/Toasts/ToastTimerScheduler.h"
#include "Utilities/SaveService.h"

namespace {

std::shared_ptr<Platform::WindowServer> server()
{
    return Platform::services().find<Platform::WindowServer>();
}

} // namespace

CardEnvironment CardEnvironment::system()
{
    CardEnvironment env;
    env.scheduler = std::make_shared<ToastTimerScheduler>();
    env.now = [] { return QDateTime::currentDateTime(); };
    env.displays = [] {
        const auto s = server();
        return s ? s->displays() : QList<Platform::DisplayInfo>();
    };
    env.screenSpace = [] {
        const auto s = server();
        return s ? s->screenSpace() : Platform::ScreenSpace::current();
    };
    env.pointer = []() -> std::optional<Platform::Point> {
        const auto s = server();
        return s ? s->pointerLocation() : std::nullopt;
    };
    env.reduceMotion = [] { return ReduceMotion::enabled(); };
    env.registerOwnWindow = [](QWidget& window) { CaptureChrome::registerWindow(&window); };
    env.refreshOpenCaptures = [] { OpenCapturesRegistry::shared().refresh(); };
    env.showSavedToast = [](const QString& path, std::optional<DisplayId> display) {
        ToastController::shared().showSaved(path, display);
    };
    env.showSaveFailedToast = [](const QString& why, std::optional<DisplayId> display) {
        ToastController::shared().present(ToastController::saveFailure(why), display, true);
    };
    env.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, double pixelScale) {
        CaptureCard::SaveOutcome outcome;
        outcome.file = SaveService::saveToDefaultLocation(image, date, pixelScale, std::nullopt, &outcome.error);
        return outcome;
    };
    env.setHistorySavedPath = [](const QString& path, const QUuid& id) { CaptureHistoryStore::shared().setSavedPath(path, id); };
    return env;
}
