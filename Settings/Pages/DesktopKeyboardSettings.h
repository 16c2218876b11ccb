#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The desktop's own keyboard-shortcut settings: GNOME's, else Plasma's, started as a program
// with an argument list. One that does not come up (it cannot be started, or ends with a
// failure at once, as GNOME's does outside GNOME) is passed over for the next. Unavailable
// when neither program is installed.
class DesktopKeyboardSettings {
public:
    struct Launch {
        QString program;
        QStringList arguments;
    };

    // Finds a program on the search path (empty: none).
    using Finder = std::function<QString(const QString& name)>;
    // Starts one and later says, once, whether it came up.
    using Starter = std::function<void(const QString& program, const QStringList& arguments, std::function<void(bool started)> outcome)>;

    DesktopKeyboardSettings(Finder find, Starter start);
    // Over the real search path and process start; a program that ends with a failure within
    // `settleMs` did not come up.
    static DesktopKeyboardSettings system(int settleMs = defaultSettleMs);
    static constexpr int defaultSettleMs = 1500;

    // Every settings program found, in the order they are tried.
    std::vector<Launch> launches() const;
    bool isAvailable() const { return !launches().empty(); }
    // Tries them in turn until one comes up; `done` says, once, whether one did (false when
    // there is nothing to start).
    void open(std::function<void(bool opened)> done) const;

private:
    Finder m_find;
    Starter m_start;
};
