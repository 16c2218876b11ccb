/*
 * Reads and writes each action's chord as one integer in the defaults store, and compares those
 * chords with the ones the desktop binds to its own screenshot shortcuts. The overloads without a
 * store argument take the registered one and pass it on, so both forms share a single reading and
 * writing path. A process-wide map holds an earlier chord per action. Reverting swaps existing
 * entries and adds none, so the code that changes a chord must put the old one into the map first.
 */
#include "Settings/HotkeyChords.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/SystemScreenshotKeys.h"

#include <algorithm>

std::vector<SystemScreenshotChord> systemScreenshotChords()
{
    const auto keys = Platform::services().find<Platform::SystemScreenshotKeys>();
    if (!keys || !keys->available())
        return {};
    std::vector<SystemScreenshotChord> out;
    for (const std::int32_t id : Platform::kSystemScreenshotIds) {
        // One shortcut id can carry several chords; a stored number that does not decode to a
        // chord is left out.
        for (const std::int64_t stored : keys->chords(id)) {
            if (const auto chord = KeyCombo::fromStored(stored))
                out.push_back({*chord, id});
        }
    }
    return out;
}

std::optional<KeyCombo> hotkeyCombo(HotkeyAction action, const Platform::DefaultsStore& store)
{
    // A stored value that is no number at all means no chord; a number beyond the range of
    // the stored form reads as the registered chord. Modifier bits wider than their 32-bit
    // field (only a hand-edited file holds such a value) are no chord either, rather than some
    // other chord made of what is left.
    const QString key = hotkeyDefaultsKey(action);
    if (const auto stored = store.storedObject(key); stored && !Platform::DefaultsStore::readsAsNumber(*stored))
        return std::nullopt;
    const qint64 value = store.integer(key);
    // The modifiers sit above the low 16 bits: 2^48 shifted right by 16 is 2^32, one past the
    // limit, so it is refused.
    if (value > 0 && (value >> 16) > qint64(0xFFFFFFFF))
        return std::nullopt;
    return KeyCombo::fromStored(value);
}

std::optional<KeyCombo> hotkeyCombo(HotkeyAction action)
{
    return hotkeyCombo(action, Platform::services().get<Platform::DefaultsStore>());
}

void setHotkeyCombo(HotkeyAction action, std::optional<KeyCombo> combo, Platform::DefaultsStore& store)
{
    store.set(hotkeyDefaultsKey(action), qint64(combo ? combo->stored() : 0));
}

void setHotkeyCombo(HotkeyAction action, std::optional<KeyCombo> combo)
{
    setHotkeyCombo(action, combo, Platform::services().get<Platform::DefaultsStore>());
}

std::map<HotkeyAction, std::optional<KeyCombo>>& hotkeyRevertHistory()
{
    static std::map<HotkeyAction, std::optional<KeyCombo>> history;
    return history;
}

bool hotkeyHasPrevious(HotkeyAction action)
{
    return hotkeyRevertHistory().contains(action);
}

std::optional<KeyCombo> hotkeyPreviousCombo(HotkeyAction action)
{
    const auto& history = hotkeyRevertHistory();
    const auto it = history.find(action);
    // No entry and an entry without a chord look the same here; hotkeyHasPrevious() tells them
    // apart.
    return it == history.end() ? std::nullopt : it->second;
}

void revertHotkeyToPrevious(HotkeyAction action)
{
    auto& history = hotkeyRevertHistory();
    const auto it = history.find(action);
    if (it == history.end())
        return;
    // Copied before the entry is overwritten. With A stored and B remembered, B becomes current
    // and A remembered, so a second revert undoes the first.
    const std::optional<KeyCombo> remembered = it->second;
    it->second = hotkeyCombo(action);
    setHotkeyCombo(action, remembered);
}

std::vector<KeyCombo> hotkeyNativeChordsInUse()
{
    return hotkeyNativeChordsInUse(systemScreenshotChords());
}

std::vector<KeyCombo> hotkeyNativeChordsInUse(const std::vector<SystemScreenshotChord>& system)
{
    std::vector<KeyCombo> kept;
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        const auto combo = hotkeyCombo(action);
        if (!combo || std::ranges::find(kept, *combo) != kept.end())
            continue;
        if (std::ranges::any_of(system, [&](const auto& s) { return s.chord == *combo; }))
            kept.push_back(*combo);
    }
    // Chords with equal labels stay in the order of their actions.
    std::ranges::stable_sort(kept, {}, [](const KeyCombo& c) { return c.displayLabel(); });
    return kept;
}

std::set<std::int32_t> hotkeyClaimedNativeHotKeyIds()
{
    const std::vector<SystemScreenshotChord> system = systemScreenshotChords();
    // A set, since two actions may hold the same chord and would report its id twice.
    std::set<std::int32_t> ids;
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        const auto combo = hotkeyCombo(action);
        if (!combo)
            continue;
        for (const SystemScreenshotChord& bound : system) {
            if (bound.chord == *combo)
                ids.insert(bound.symbolicId);
        }
    }
    return ids;
}
