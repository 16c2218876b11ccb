#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>

// One item of a menu the application builds, or a separator (an item without a title).
struct CommandEntry {
    QString title;
    QString symbol; // the system symbol name of its image, if any
    std::optional<QKeySequence> shortcut;
    bool enabled = true;
    std::optional<bool> checked; // none: not a checkable item
    std::function<void()> action;

    bool isSeparator() const { return title.isEmpty(); }
    static CommandEntry separator() { return {}; }
};
