#pragma once

#include "Platform/Rect.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>

// A QR code's marker over the live text: its tinted box and, when the box is large enough, a
// chip with the payload in short form and a copy button. Container points (y up).
struct QRChip {
    struct Layout {
        QString displayText;   // empty for an icon-only chip
        Platform::Rect chip;
        Platform::Rect textRect; // zero for an icon-only chip
        Platform::Rect copyButton;
        bool iconOnly = false;
    };

    std::int64_t lineIndex = 0;
    QString payload;
    Platform::Rect box;
    std::optional<Layout> layout; // none: the box is too small for a chip

    // The chips' text, shared by every overlay.
    static const QFont& chipFont();
};
