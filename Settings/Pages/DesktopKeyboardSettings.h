#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The desktop's own keyboard-shortcut settings: GNOME's, else Plasma's, started as a program
// with an argument list; when one does not start the next is tried. Unavailable when neither
// program is installed.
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

    // Every settings program found, in the order they are tried.
    std::vector<Launch> launches() const;
    bool isAvailable() const { return !launches().empty(); }
    // False when there is nothing to start or none of them started.
    bool open() const;

private:
    Finder m_find;
    Starter m_start;
};
