#pragma once

#include "Models/SystemScreenshotChord.h"
#include "Settings/HotkeyChords.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Platform {
class SystemScreenshotKeys;
}

class GlobalHotkeyManager;

// Switches the desktop's own screenshot shortcut off while a stored chord claims it and back on
// when none does, at quit, or on request. What it switched off is kept in the defaults so a
// later run can give back what an earlier one took; apart from forceEnableAllNative() it never
// touches a shortcut that was already off. Main thread only.
class SystemShortcutManager : public QObject {
    Q_OBJECT
public:
    enum class Status {
        holding, // every change succeeded, at least one shortcut stays off by us
        released, // every change succeeded, none stays off by us
        failed, // the desktop offers no switch, or a change failed
    };

    explicit SystemShortcutManager(QObject* parent = nullptr);

    // The one instance of the application, made on first use.
    static SystemShortcutManager& shared();

    // The chords the desktop's shortcuts are bound to now, each with its symbolic id.
    static std::vector<SystemScreenshotChord> manageableChords() { return systemScreenshotChords(); }

    // Whether the desktop's shortcut of the id is on; nothing when the desktop's shortcuts
    // cannot be read.
    std::optional<bool> isEnabled(std::int32_t id) const;

    // Takes the shortcuts the stored chords claim and gives back the others; gives back
    // everything before the first run is through without screen access.
    Status syncOwnership();
    // Makes the set of shortcuts switched off by us equal to the target.
    Status reconcile(const std::set<std::int32_t>& target);
    // Switches all three on, also those the user had switched off, and forgets what we held.
    Status forceEnableAllNative();

    // Re-registers the hot keys on wake from sleep and when the session becomes active again.
    void startMaintaining(GlobalHotkeyManager& manager);
    void startMaintaining();

    // Stand-in for the capture engine's screen-access check (always granted on X11) until the
    // capture pipeline provides one.
    void setScreenAccessCheck(std::function<bool()> check) { m_hasScreenAccess = std::move(check); }

private:
    std::set<std::int32_t> disabledByUs() const;
    void storeDisabledByUs(const std::set<std::int32_t>& held);

    std::shared_ptr<Platform::SystemScreenshotKeys> m_keys;
    std::function<bool()> m_hasScreenAccess;
    bool m_maintaining = false;
};
