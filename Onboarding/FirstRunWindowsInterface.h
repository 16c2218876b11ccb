#pragma once

// The two windows that lead the user to screen access.
class FirstRunWindowsInterface {
public:
    virtual ~FirstRunWindowsInterface() = default;
    virtual void showOnboarding() = 0;
    virtual void showPermissionWindow() = 0;
};
