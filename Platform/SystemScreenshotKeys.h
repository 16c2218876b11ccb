#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Platform {

// The symbolic ids of the desktop's screenshot shortcuts: full screen, area tool, window.
inline constexpr std::array<std::int32_t, 3> kSystemScreenshotIds{28, 30, 184};

// The desktop's own screenshot shortcuts, each named by a symbolic id. A desktop that keeps
// them nowhere we can change reports itself unavailable, and then nothing may be switched.
class SystemScreenshotKeys {
public:
    virtual ~SystemScreenshotKeys() = default;

    virtual bool available() const = 0;
    // 0 on success, else an error number.
    virtual int setEnabled(std::int32_t id, bool enabled) = 0;
    virtual bool isEnabled(std::int32_t id) = 0;
    // The chords the shortcut is bound to now, in the stored chord form (key code + modifier
    // bits << 16); while we keep it switched off, the chords it had when we did, so that what
    // we hold keeps matching. Keys without a key code are left out.
    virtual std::vector<std::int64_t> chords(std::int32_t id) = 0;
};

} // namespace Platform
