#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>

// What a press on a card face means, in the card's own coordinates (top left, y down): which
// points are left to the corner controls, and what a click (a press released within 4 points)
// runs. The corner squares keep fixed point sizes; the pill zone and the QR band follow the
// chrome scale. Every comparison includes its boundary.
class CardPointerLayer {
public:
    CardPointerLayer() = delete;

    static constexpr double dragThreshold = 4;
    static constexpr double cornerZone = 36;
    static constexpr double countdownZone = 46;
    static constexpr double pillHalfWidth = 38;
    static constexpr double pillHalfHeight = 36;
    static constexpr double qrHalfWidth = 56;
    static constexpr double qrTop = 36;

    struct State {
        bool hovering = false;
        bool frozen = false;
        // Asked only for a hovered card that is not frozen.
        std::function<bool()> canFreeze;
        bool hasCopy = true;
        bool hasSave = true;
        bool hasQR = false;
        double chromeScale = 1;
    };

    // True where the press goes to the control drawn there: the countdown button's 46-point
    // square while it is live, and the other three 36-point corners while hovered.
    static bool passesThrough(QPointF point, QSizeF size, const State& state);

    enum class Click { edit, copy, save, qr };
    // What a click at the press point runs.
    static Click click(QPointF point, QSizeF size, const State& state);

    // A press becomes a drag once the pointer has moved this far from where it went down.
    static bool startsDrag(QPointF press, QPointF now);

    // Where the dragged picture starts: over the face, at most the image's own size, centred.
    static QRectF previewFrame(QSizeF image, QSizeF bounds);
};
