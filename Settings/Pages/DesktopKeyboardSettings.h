#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop's own keyboard-shortcut settings: GNOME's, else Plasma's, started as a program
// with an argument list. Unavailable when neither program is installed.
class DesktopKeyboardSettings {
public:
    struct Launch {
        QString program;
        QStringList arguments;
    };

    // Finds a program on the search path (empty: none); starts one detached.
    using Finder = std::function<QString(const QString& name)>;
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    DesktopKeyboardSettings(Finder find, Starter start);
    // Over the real search path and process start.
    static DesktopKeyboardSettings system();

    std::optional<Launch> launch() const;
    bool isAvailable() const { return launch().has_value(); }
    // False when there is nothing to start or it did not start.
    bool open() const;

private:
    Finder m_find;
    Starter m_start;
};
