/*
 * Assembles the environment the settings pages work with in the running product. Stores and
 * managers are shared instances held by plain pointer, while the confirmer and the folder chooser
 * are created here and shared by all copies of the environment. Actions are wrapped in functions,
 * so a page can call them without knowing the services behind them.
 */
#include "Settings/Pages/SettingsEnvironment.h"

#include "App/Services/GlobalHotkeyManager.h"
#include "App/Services/HotkeyActionPerformer.h"
#include "App/Services/SystemShortcutManager.h"
#include "App/Services/UpdateManager.h"
#include "Capture/CaptureEffects.h"
#include "Capture/DisplayHelpers.h"
#include "Capture/Imaging/HeifCodec.h"
#include "Capture/WindowBackdropCompositor.h"
#include "DesignSystem/ReduceMotion.h"
#include "History/CaptureHistoryStore.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Settings/Pages/DirectoryDialogFolderChooser.h"
#include "Settings/Pages/MessageBoxConfirmer.h"
#include "Utilities/FeedbackComposer.h"

#include <QColorDialog>
#include <QtConcurrent>

SettingsEnvironment SettingsEnvironment::system()
{
    SettingsEnvironment env;
    env.defaults = &Platform::services().get<Platform::DefaultsStore>();
    env.updates = &UpdateManager::shared();
    env.hotkeys = &GlobalHotkeyManager::shared();
    env.systemShortcuts = &SystemShortcutManager::shared();
    env.history = &CaptureHistoryStore::shared();
    env.confirmer = std::make_shared<MessageBoxConfirmer>();
    env.presentHistory = [] { HotkeyActionPerformer::perform(HotkeyAction::history); };
    env.previewShutter = [](CaptureSound sound) { CaptureEffects::previewShutter(sound); };
    env.openFeedback = [] { FeedbackComposer::open(); };
    env.folderChooser = std::make_shared<DirectoryDialogFolderChooser>();
    env.revealInFileManager = [](const QString& path) { Platform::services().get<Platform::Workspace>().revealInFileManager(path); };
    env.mainWallpaper = [](int maxPixelSize) {
        // Without a main display the caller still gets a finished future, holding a null image,
        // and needs no separate case for it.
        if (const auto display = DisplayHelpers::mainScreen())
            return WindowBackdropCompositor::captureWallpaper(display->id, maxPixelSize);
        return QtFuture::makeReadyFuture(QImage());
    };
    env.chooseColor = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, parent, QStringLiteral("Background color"));
        // A cancelled dialog returns an invalid colour, which becomes an empty optional so that it
        // cannot be stored as a choice.
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    // These last values are read once; an environment already handed out does not follow later
    // changes.
    env.keyboardSettings = DesktopKeyboardSettings::system();
    env.heicAvailable = HeifCodec::encoderAvailable();
    env.reduceMotion = ReduceMotion::enabled();
    return env;
}
