#pragma once

#include "Models/KeyCombo.h"

#include <cstdint>
#include <vector>

// A chord the desktop's own screenshot shortcut of the symbolic id is bound to. A stored chord
// matches it only with exactly these modifier bits.
struct SystemScreenshotChord {
    KeyCombo chord;
    std::int32_t symbolicId;

    bool operator==(const SystemScreenshotChord&) const = default;
};
