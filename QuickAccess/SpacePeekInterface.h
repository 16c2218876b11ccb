#pragma once

// What the capture road asks of the Space-bar peek: captures suspend it and keep its Space key
// released while they run.
class SpacePeekInterface {
public:
    virtual ~SpacePeekInterface() = default;
    virtual void setSuspended(bool suspended) = 0;
    virtual void dismiss() = 0;
    // A peek source is armed (a card is hovered).
    virtual bool isArmed() const = 0;
    virtual bool hasSpaceKey() const = 0;
    virtual void unregisterSpaceKey() = 0;
    // Registers Space (key code 49, id 49); false after logging a failure.
    virtual bool registerSpaceKey() = 0;
};
