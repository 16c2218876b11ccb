#pragma once

#include "Models/KeyCombo.h"

#include <array>
#include <cstdint>

// The desktop's own screenshot shortcuts that the application may take over while its chords
// use them: each chord with the symbolic id of the system shortcut. A chord matches only with
// exactly these modifier bits.
struct SystemScreenshotChord {
    KeyCombo chord;
    std::int32_t symbolicId;
};

inline constexpr std::array<SystemScreenshotChord, 3> kSystemScreenshotChords{{
    {KeyCombo{20, KeyCombo::command | KeyCombo::shift}, 28},
    {KeyCombo{21, KeyCombo::command | KeyCombo::shift}, 30},
    {KeyCombo{23, KeyCombo::command | KeyCombo::shift}, 184},
}};
