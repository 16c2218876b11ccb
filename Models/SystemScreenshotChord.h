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

// The chords the desktop's screenshot shortcuts are bound to as they stand (those we switched
// off count with the binding they had), read from the platform registry; none when the
// desktop offers no such shortcuts.
std::vector<SystemScreenshotChord> systemScreenshotChords();
