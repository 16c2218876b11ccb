#pragma once

// Morvex's entry among the programs the desktop starts at login. Every change is announced
// with "com.morvex.loginItemChanged"; a failed one is logged and announced all the same.
// Main thread only.
class LaunchAtLogin {
public:
    LaunchAtLogin() = delete;

    static bool isEnabled();
    static void set(bool enabled);
};
