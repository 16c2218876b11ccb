/*
 * Collects the chords bound to the desktop's own screenshot shortcuts, in the order of
 * kSystemScreenshotIds. The list is empty when the key service is absent or unavailable.
 */
#include "Models/SystemScreenshotChord.h"

#include "Platform/Services.h"
#include "Platform/SystemScreenshotKeys.h"

std::vector<SystemScreenshotChord> systemScreenshotChords()
{
    const auto keys = Platform::services().find<Platform::SystemScreenshotKeys>();
    if (!keys || !keys->available())
        return {};
    std::vector<SystemScreenshotChord> out;
    for (const std::int32_t id : Platform::kSystemScreenshotIds) {
        for (const std::int64_t stored : keys->chords(id)) {
            // Values below 1 hold no chord and are skipped.
            if (const auto chord = KeyCombo::fromStored(stored))
                out.push_back({*chord, id});
        }
    }
    return out;
}
