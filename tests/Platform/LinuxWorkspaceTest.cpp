/*
 * Checks how a desktop background setting, as printed with or without quotes and a newline,
 * becomes a local path: file URLs are percent-decoded, while empty values and web addresses give
 * nullopt.
 */
#include "Platform/Linux/LinuxWorkspace.h"

#include <gtest/gtest.h>

using Platform::Linux::LinuxWorkspace;

TEST(LinuxWorkspace, DesktopPictureFileFromTheSettingsValue)
{
    const struct {
        const char* printed;
        std::optional<QString> file;
    } cases[] = {
        {"'file:///usr/share/backgrounds/blue%20hills.jpg'\n", QStringLiteral("/usr/share/backgrounds/blue hills.jpg")},
        {"file:///home/me/w.png", QStringLiteral("/home/me/w.png")},
        {"''\n", std::nullopt},
        {"'https://example.org/w.png'", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxWorkspace::fileFromSettingValue(QString::fromUtf8(c.printed)), c.file) << c.printed;
}
