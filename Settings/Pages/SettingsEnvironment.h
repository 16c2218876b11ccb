#pragma once

#include "Models/CaptureSound.h"

#include <functional>
#include <memory>

class CaptureHistoryStore;
class Confirmer;
class GlobalHotkeyManager;
class SystemShortcutManager;
class UpdateManager;

namespace Platform {
class DefaultsStore;
}

// What the settings pages read, write and call. The product takes the shared instances
// (system()); tests give their own over fakes. Everything it points to outlives the pages.
struct SettingsEnvironment {
    Platform::DefaultsStore* defaults = nullptr;
    UpdateManager* updates = nullptr;
    GlobalHotkeyManager* hotkeys = nullptr;
    SystemShortcutManager* systemShortcuts = nullptr;
    CaptureHistoryStore* history = nullptr;
    std::shared_ptr<Confirmer> confirmer;

    // Opens the history strip.
    std::function<void()> presentHistory;
    // Plays the sound's shutter cue once, whatever is stored.
    std::function<void(CaptureSound)> previewShutter;
    // A new feedback message in the user's mail application.
    std::function<void()> openFeedback;
    bool reduceMotion = false;

    static SettingsEnvironment system();
};
