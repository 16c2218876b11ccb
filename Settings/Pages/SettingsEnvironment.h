#pragma once

#include "Models/CaptureSound.h"
#include "Settings/Pages/DesktopKeyboardSettings.h"

#include <QColor>
#include <QFuture>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

class CaptureHistoryStore;
class Confirmer;
class FolderChooser;
class QWidget;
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
    std::shared_ptr<FolderChooser> folderChooser;

    // Opens the history strip.
    std::function<void()> presentHistory;
    // Plays the sound's shutter cue once, whatever is stored.
    std::function<void(CaptureSound)> previewShutter;
    // A new feedback message in the user's mail application.
    std::function<void()> openFeedback;
    // Shows the folder selected in a file-manager window.
    std::function<void(const QString& path)> revealInFileManager;
    // The main display's wallpaper, its longer side at most the size; null when unreadable.
    std::function<QFuture<QImage>(int maxPixelSize)> mainWallpaper;
    // Asks for a colour (no alpha), starting from the given one; nothing when cancelled.
    std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooseColor;
    DesktopKeyboardSettings keyboardSettings{{}, {}};
    // Whether HEIC can be written here.
    bool heicAvailable = false;
    bool reduceMotion = false;

    static SettingsEnvironment system();
};
