#pragma once

#include <functional>

// Which layers of a card show, and how: a pure function of the card's state, worked out
// anew at every redraw. The card view paints what this says and nothing else.
struct CardLayers {
    // What the bottom-right corner holds.
    enum class Corner {
        none,
        countdownIndicator, // the emptying ring; takes no clicks
        freezeWedge,        // a full ring that keeps the card on screen
        frozenBadge,        // a snowflake that resumes the countdown
        permanentBadge,     // a snowflake that is only a sign; takes no clicks
    };

    struct Input {
        bool hovered = false;
        bool dragged = false;
        bool copiedFlash = false;
        bool savedFlash = false;
        bool isEditing = false;
        bool isFrozen = false;
        bool hasDeadline = false;
        bool didCopyToClipboard = false;
        bool copyConfirmedInPlace = false;
        // Asked only when the answer matters: a hovered card that is not frozen or dragged.
        std::function<bool()> canFreeze;
    };

    bool dimmed = false;      // the face at 0.3: the capture is open in the editor
    bool hoverBlur = false;   // the face blurred and veiled under the chrome
    bool editingChip = false; // "Editing" in the top-left corner
    bool chrome = false;      // corner buttons, Copy and Save pills, QR pill
    Corner corner = Corner::none;
    bool copiedPop = false;   // the "Copied" pop is in place ...
    bool popHidden = false;   // ... but stood down while the chrome is wanted
    double opacity = 1;       // 0.45 while the card's file is dragged out

    static CardLayers decide(const Input& in);

    friend bool operator==(const CardLayers&, const CardLayers&) = default;
};
