#include "Settings/Pages/SettingsEnvironment.h"

#include "App/Services/GlobalHotkeyManager.h"
#include "App/Services/HotkeyActionPerformer.h"
#include "App/Services/SystemShortcutManager.h"
#include "App/Services/UpdateManager.h"
#include "Capture/CaptureEffects.h"
#include "DesignSystem/ReduceMotion.h"
#include "History/CaptureHistoryStore.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Pages/MessageBoxConfirmer.h"
#include "Utilities/FeedbackComposer.h"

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
    env.reduceMotion = ReduceMotion::enabled();
    return env;
}
