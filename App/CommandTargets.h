#pragma once

#include "App/CommandEntry.h"
#include "Models/HotkeyAction.h"

#include <QList>

#include <functional>

// What the menu commands carry out, reached when an item is chosen. The composition root
// (CaptureStack) installs the product's targets; an unset one does nothing.
struct CommandTargets {
    // The work of a hot-key action: captures, reopening, the history strip.
    std::function<void(HotkeyAction)> perform;
    // Whether screen capture is allowed; only checks, never asks for access.
    std::function<bool()> canCapture;
    // Brings the home window forward, creating it on first use.
    std::function<void()> showHome;
    // A user-requested update check; empty until the update wrapper has started.
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
    // The open editor windows, one item each that brings its window forward (checked: the
    // active one); empty while none is open.
    std::function<QList<CommandEntry>()> openWindows;

    static CommandTargets& shared();
};
