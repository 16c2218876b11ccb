#pragma once

// Something the Space-bar peek can show: the preview cards, the history strip. The peek asks
// its armed source to show an item when Space goes down, and tells the presenting source when
// its peek has closed.
class SpacePeekSource {
public:
    virtual ~SpacePeekSource() = default;
    // Space went down while this source is armed and no peek is open.
    virtual void spacePeekShow() = 0;
    // The peek this source presented has closed.
    virtual void spacePeekDismissed() = 0;
};
