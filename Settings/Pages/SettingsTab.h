#pragma once

#include "Models/RawValue.h"

#include <QString>

// The pages of the settings window, in sidebar order; the raw value is what
// "settingsSelectedTab" stores.
enum class SettingsTab { general, capture, appearance, shortcuts, history };

template <>
struct RawValues<SettingsTab> {
    static constexpr std::array cases{
        std::pair{SettingsTab::general, "general"},
        std::pair{SettingsTab::capture, "capture"},
        std::pair{SettingsTab::appearance, "appearance"},
        std::pair{SettingsTab::shortcuts, "shortcuts"},
        std::pair{SettingsTab::history, "history"},
    };
};

QString settingsTabTitle(SettingsTab tab);
// The project glyph the sidebar row shows.
QString settingsTabSymbol(SettingsTab tab);
