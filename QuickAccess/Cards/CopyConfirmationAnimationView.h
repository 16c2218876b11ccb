#pragma once

#include "QuickAccess/Cards/CardMaterial.h"

#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

// The "Copied" pop: a green check and the word in a small dark capsule that springs up over a
// card a quarter second after it comes on screen and fades away about a second later. One
// instance plays once; its owner makes a new one to play again.
class CopyConfirmationAnimationView {
public:
    static constexpr double startDelay = 0.25;
    static constexpr double exitDur = 0.45;
    static constexpr double hold = 0.85;
    static constexpr double reducedHold = 0.7;

    struct Frame {
        double scale = 0.6;
        double opacity = 0;
    };

    // The pop `t` seconds after it came on screen. `reduceMotionAtPlay` is the wish when it
    // came on screen (it shortens the hold), `reduceMotionAtEnter` the wish when it appears
    // (it shows at once instead of springing).
    static Frame at(double t, bool reduceMotionAtPlay, bool reduceMotionAtEnter);

    // Comes on screen: the timeline starts. Only the first call counts.
    void appear(double now, bool reduceMotion);
    bool hasStarted() const { return m_started.has_value(); }
    // The frame shown now; reads the wish once more when the pop appears.
    Frame frame(double now, const std::function<bool()>& reduceMotion);
    bool isRunning(double now) const;

    // The capsule's size in points.
    static QSizeF pillSize();
    // Centred in `area`.
    void paint(QPainter& painter, const QRectF& area, double now, const std::function<bool()>& reduceMotion,
               const CardMaterial::Fill& material);

private:
    std::optional<double> m_started;
    bool m_reduceAtPlay = false;
    std::optional<bool> m_reduceAtEnter;
};
