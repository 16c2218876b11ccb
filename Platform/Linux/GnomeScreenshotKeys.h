#pragma once

#include "Platform/SystemScreenshotKeys.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Platform::Linux {

// GNOME keeps its screenshot shortcuts in gsettings (org.gnome.shell.keybindings): id 28 is
// "screenshot", 30 "show-screenshot-ui", 184 "screenshot-window". Switching one off clears its
// binding after saving it in our own config folder; switching it on writes the saved binding
// back (the desktop's default when none was saved). gsettings runs as a child process with an
// argument list. Elsewhere the service reports itself unavailable.
class GnomeScreenshotKeys : public SystemScreenshotKeys {
public:
    // `program` is the gsettings executable; `savedPath` the file of the bindings we cleared.
    GnomeScreenshotKeys(QString program, QString savedPath, bool onGnome);

    // On the running desktop, with "$XDG_CONFIG_HOME/morvex/screenshot-bindings.json".
    static std::unique_ptr<GnomeScreenshotKeys> forCurrentDesktop();

    bool available() const override { return m_available; }
    int setEnabled(std::int32_t id, bool enabled) override;
    bool isEnabled(std::int32_t id) override;
    // Parsed from the GNOME accelerators of the binding: <Primary>/<Control> is command, <Alt>
    // option, <Super> control, <Shift> shift.
    std::vector<std::int64_t> chords(std::int32_t id) override;

private:
    std::optional<QString> run(const QStringList& arguments) const;

    const QString m_program;
    const QString m_savedPath;
    bool m_available = false;
};

} // namespace Platform::Linux
