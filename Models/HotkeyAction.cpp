#include "Models/HotkeyAction.h"

#include "Models/SystemScreenshotChord.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"

#include <algorithm>

QString hotkeyDefaultsKey(HotkeyAction action)
{
    QString name = rawValue(action);
    name[0] = name[0].toUpper();
    return QStringLiteral("hotkey") + name;
}

std::int64_t hotkeyDefaultStoredChord(HotkeyAction action)
{
    constexpr std::int64_t commandShift = 0x300;
    constexpr std::int64_t controlOption = 0x1800;
    const auto chord = [](std::int64_t keyCode, std::int64_t modifiers) { return keyCode + modifiers * 65536; };
    switch (action) {
    case HotkeyAction::area: return chord(21, commandShift);
    case HotkeyAction::fullScreen: return chord(20, commandShift);
    case HotkeyAction::window: return chord(23, commandShift);
    case HotkeyAction::lastArea: return chord(22, commandShift);
    case HotkeyAction::extractText: return chord(19, commandShift);
    case HotkeyAction::selfTimer: return chord(28, commandShift);
    case HotkeyAction::history: return chord(15, controlOption);
    case HotkeyAction::reopenClosedCapture: return chord(6, controlOption);
    }
    return 0;
}

QString hotkeyTitle(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::area: return QStringLiteral("Capture Area");
    case HotkeyAction::fullScreen: return QStringLiteral("Capture Full Screen");
    case HotkeyAction::window: return QStringLiteral("Capture Window");
    case HotkeyAction::lastArea: return QStringLiteral("Capture Last Area");
    case HotkeyAction::extractText: return QStringLiteral("Extract Text");
    case HotkeyAction::selfTimer: return QStringLiteral("Capture with Self-Timer");
    case HotkeyAction::history: return QStringLiteral("Recent Captures");
    case HotkeyAction::reopenClosedCapture: return QStringLiteral("Reopen Closed Capture");
    }
    return {};
}

std::optional<CaptureMode> hotkeyCaptureMode(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::area: return CaptureMode::area;
    case HotkeyAction::fullScreen: return CaptureMode::fullScreen;
    case HotkeyAction::window: return CaptureMode::window;
    case HotkeyAction::lastArea: return CaptureMode::lastArea;
    case HotkeyAction::extractText: return CaptureMode::ocrRegion;
    case HotkeyAction::selfTimer: return CaptureMode::timed;
    case HotkeyAction::history:
    case HotkeyAction::reopenClosedCapture: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<KeyCombo> hotkeyCombo(HotkeyAction action, const Platform::DefaultsStore& store)
{
    // A stored value that is no number at all means no chord; a number beyond the range of
    // the stored form reads as the registered chord.
    const QString key = hotkeyDefaultsKey(action);
    if (const auto stored = store.storedObject(key); stored && !Platform::DefaultsStore::readsAsNumber(*stored))
        return std::nullopt;
    return KeyCombo::fromStored(store.integer(key));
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
    return it == history.end() ? std::nullopt : it->second;
}

void revertHotkeyToPrevious(HotkeyAction action)
{
    auto& history = hotkeyRevertHistory();
    const auto it = history.find(action);
    if (it == history.end())
        return;
    const std::optional<KeyCombo> remembered = it->second;
    it->second = hotkeyCombo(action);
    setHotkeyCombo(action, remembered);
}

std::vector<KeyCombo> hotkeyNativeChordsInUse()
{
    const std::vector<SystemScreenshotChord> system = systemScreenshotChords();
    std::vector<KeyCombo> kept;
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        const auto combo = hotkeyCombo(action);
        if (!combo || std::ranges::find(kept, *combo) != kept.end())
            continue;
        if (std::ranges::any_of(system, [&](const auto& s) { return s.chord == *combo; }))
            kept.push_back(*combo);
    }
    std::ranges::stable_sort(kept, {}, [](const KeyCombo& c) { return c.displayLabel(); });
    return kept;
}

std::set<std::int32_t> hotkeyClaimedNativeHotKeyIds()
{
    const std::vector<SystemScreenshotChord> system = systemScreenshotChords();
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
