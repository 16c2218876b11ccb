#pragma once

#include <cstdint>

namespace Platform {

// The desktop's own screenshot shortcuts, each named by a symbolic id (28 full screen, 30 area
// tool, 184 window). A desktop that keeps them nowhere we can change reports itself
// unavailable, and then nothing may be switched.
class SystemScreenshotKeys {
public:
    virtual ~SystemScreenshotKeys() = default;

    virtual bool available() const = 0;
    // 0 on success, else an error number.
    virtual int setEnabled(std::int32_t id, bool enabled) = 0;
    virtual bool isEnabled(std::int32_t id) = 0;
};

} // namespace Platform
