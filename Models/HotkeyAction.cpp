#include "Models/HotkeyAction.h"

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
