#pragma once

// Morvex's entry among the programs the desktop starts at login. Every change is announced
// with "com.morvex.loginItemChanged"; a failed one is logged and announced all the same.
// Main thread only.
class LaunchAtLogin {
public:
    LaunchAtLogin() = delete;

    static bool isEnabled();
    // A choice: remembered, so that enableUnlessChosen() leaves it alone from then on.
    static void set(bool enabled);
    // Turns the entry on for a user who has never chosen either way (the first run does);
    // whatever was chosen before, an "off" included, stays.
    static void enableUnlessChosen();
    static bool hasBeenChosen();
};
