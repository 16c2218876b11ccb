#pragma once

#include "Models/CaptureMode.h"
#include "Models/KeyCombo.h"
#include "Models/RawValue.h"

#include <cstdint>
#include <optional>

// The eight things a global shortcut can do, in the order chords are registered, listed and
// scanned everywhere.
enum class HotkeyAction { area, fullScreen, window, lastArea, extractText, selfTimer, history, reopenClosedCapture };

template <>
struct RawValues<HotkeyAction> {
    static constexpr std::array cases{
        std::pair{HotkeyAction::area, "area"},
        std::pair{HotkeyAction::fullScreen, "fullScreen"},
        std::pair{HotkeyAction::window, "window"},
        std::pair{HotkeyAction::lastArea, "lastArea"},
        std::pair{HotkeyAction::extractText, "extractText"},
        std::pair{HotkeyAction::selfTimer, "selfTimer"},
        std::pair{HotkeyAction::history, "history"},
        std::pair{HotkeyAction::reopenClosedCapture, "reopenClosedCapture"},
    };
};

// "hotkey" followed by the raw value with its first letter upper-cased.
QString hotkeyDefaultsKey(HotkeyAction action);

// The registered default chord in its stored form (key code + modifier bits << 16).
std::int64_t hotkeyDefaultStoredChord(HotkeyAction action);

QString hotkeyTitle(HotkeyAction action);

// The capture mode an action starts; nothing for the history strip and reopening.
std::optional<CaptureMode> hotkeyCaptureMode(HotkeyAction action);
