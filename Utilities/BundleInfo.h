#pragma once

#include <QString>

#include <optional>

// The version texts the build was made with: the short version is the project's version,
// the build number is set when the build is configured (MORVEX_BUILD_NUMBER).
class BundleInfo {
public:
    BundleInfo() = delete;

    // Nothing when the build carries none.
    static std::optional<QString> shortVersion();
    static std::optional<QString> buildNumber();
};
