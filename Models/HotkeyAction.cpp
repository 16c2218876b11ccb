/*
 * Supplies the fixed facts about each hotkey action: its preference key, default chord, title and
 * capture mode. The functions share no state, and each switch needs a case for a new action.
 */
#include "Models/HotkeyAction.h"

QString hotkeyDefaultsKey(HotkeyAction action)
{
    // The raw value must not be empty, as its first character is changed in place: "lastArea"
    // would become "hotkeyLastArea".
    QString name = rawValue(action);
    name[0] = name[0].toUpper();
    return QStringLiteral("hotkey") + name;
}

std::int64_t hotkeyDefaultStoredChord(HotkeyAction action)
{
    constexpr std::int64_t commandShift = 0x300;
    constexpr std::int64_t controlOption = 0x1800;
    // Packs the key code into the low 16 bits and the modifiers above them, so a key code must
    // stay below 65536. For area, 21 + 0x300 * 65536 is 50331669.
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

// Text extraction and the self-timer are capture modes of their own; the last two actions start no
// capture and give none.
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
