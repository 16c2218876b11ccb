#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The desktop's reduce-motion wish. MORVEX_REDUCE_MOTION decides when set; otherwise GNOME's
// enable-animations = false means reduce motion. Read once per process.
class ReduceMotion {
public:
    ReduceMotion() = delete;

    static bool enabled();

    // "1", "true", "yes" or "on" (any case) turn it on, other text off; empty decides nothing.
    static std::optional<bool> fromEnvironment(const QByteArray& value);

    // The output of `gsettings get org.gnome.desktop.interface enable-animations`.
    static bool fromGnomeEnableAnimations(const QString& output);

private:
    static std::optional<QString> readGnomeEnableAnimations();
};
