#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// The on/off switch of a settings row: an accent track with the knob on the right when on, a
// grey track with the knob on the left when off. A click (or Space) flips it and emits
// clicked(bool); setChecked() from a binding moves it without emitting clicked. The knob
// slides with the design's quick motion unless reduce motion is on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    // 0 with the knob at the left, 1 at the right; between while it slides.
    double knobPosition() const { return m_position; }

    QSize sizeHint() const override { return {trackWidth, trackHeight}; }

    static constexpr int trackWidth = 34;
    static constexpr int trackHeight = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void slide(bool on);

    bool m_reduceMotion;
    double m_position = 0;
    QVariantAnimation* m_animation;
};
