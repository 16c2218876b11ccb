#pragma once

#include "Models/HotkeyAction.h"
#include "Models/KeyCombo.h"
#include "Models/SystemScreenshotChord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Platform {
class DefaultsStore;
}

// The stored chord of an action: nothing for a stored 0, a negative, a non-number or modifier
// bits wider than 32. The store defaults to the one installed in the platform registry.
std::optional<KeyCombo> hotkeyCombo(HotkeyAction action);
std::optional<KeyCombo> hotkeyCombo(HotkeyAction action, const Platform::DefaultsStore& store);
// Writes the chord (0 for none; the key is never removed). Registers nothing by itself: the
// writer re-registers the hot keys afterwards.
void setHotkeyCombo(HotkeyAction action, std::optional<KeyCombo> combo);
void setHotkeyCombo(HotkeyAction action, std::optional<KeyCombo> combo, Platform::DefaultsStore& store);

// The chord each action had before its last change, for this run only (main thread only).
// An entry holding no chord is still an entry.
std::map<HotkeyAction, std::optional<KeyCombo>>& hotkeyRevertHistory();
bool hotkeyHasPrevious(HotkeyAction action);
std::optional<KeyCombo> hotkeyPreviousCombo(HotkeyAction action);
// Swaps the current chord with the remembered one; nothing without an entry.
void revertHotkeyToPrevious(HotkeyAction action);

// The chords the desktop's screenshot shortcuts are bound to as they stand (those we switched
// off count with the binding they had), read from the platform registry; none when the
// desktop offers no such shortcuts.
std::vector<SystemScreenshotChord> systemScreenshotChords();

// The stored chords that the desktop's screenshot shortcuts are bound to as they stand, once
// each, sorted by display label; none when the desktop offers no such shortcuts.
std::vector<KeyCombo> hotkeyNativeChordsInUse();
// The same against bindings already read (reading them asks the desktop each time).
std::vector<KeyCombo> hotkeyNativeChordsInUse(const std::vector<SystemScreenshotChord>& system);
// The symbolic ids of the desktop's screenshot shortcuts bound to a stored chord.
std::set<std::int32_t> hotkeyClaimedNativeHotKeyIds();
