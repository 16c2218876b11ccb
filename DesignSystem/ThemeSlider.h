#pragma once

#include <QSlider>

// A horizontal slider in the design colours: a slim track filled with the accent up to a round
// white knob.
class ThemeSlider : public QSlider {
    Q_OBJECT
public:
    explicit ThemeSlider(QWidget* parent = nullptr);

    // The knob's centre for the current value.
    QPointF knobCentre() const;

    QSize sizeHint() const override { return {160, knobSize + 2}; }

    static constexpr int knobSize = 18;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int valueAt(double x) const;
};
